#pragma once
// The two program-wide value records: one evaluation (TDados) with its samples, and one test
// protocol (TProtocolo) with its stages. Both are fixed-size; only their texts own memory. The
// sample entry (TAmostra) and its quantities are in data/amostra_campos.h.
#include "core/data_hora.h"
#include "data/amostra_campos.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <cmath>
#include <limits>

constexpr int MaxAmostras = 1440;
constexpr int MaxEstagios = 120;

struct TDados {
    qint32 NumAmostras = 0;
    qint32 Avaliacao = 0;
    double Data = 0; // days since 1899-12-30, time of day as fraction
    QString Avaliador;
    qint32 Avaliado = 0;
    qint32 Grupo = 0;
    qint32 Idade = 0;
    QChar Sexo = QLatin1Char(' ');
    double Peso = 0;
    double Altura = 0;
    double Gordura = 0;
    QString Individuo;
    QString Obs;
    double CargaMaxAtingida = 0;
    qint32 CargaMaxAmostra = 0;
    double CargaMaxTempoMin = 0;
    double CargaMaxTempoSeg = 0;
    quint16 FCLimiar = 0;
    qint32 FCLimiarAmostra = 0;
    quint16 FCRepouso = 0;
    quint16 FCMaxPrevistaCiclo = 0;
    quint16 FCMaxPrevistaEsteira = 0;
    quint16 FCMaxAtingida = 0;
    qint32 FCMaxAmostra = 0;
    qint32 FatorFCReservaEsteira = 0;
    qint32 FatorFCReservaCiclo = 0;
    qint32 FatorFCReservaTeste = 0;
    double FatorReservaLV2 = 0;
    qint32 AmostrasEstagio = 0;
    double CargaIncrAmostra = 0;
    double MediaDifFC3m = 0;
    qint32 AmostrasAcrescidas = 0;
    qint32 TotalAmostrasProjetadas = 0;
    qint32 EstagiosAcrescidos = 0;
    double CargaAcrescida = 0;
    double CargaMaxProjetada = 0;
    double CargaKgfmMaxProjetada = 0;
    qint32 TempoAcrescidoSeg = 0;
    double TempoTotalProjetadoMin = 0;
    qint32 TempoTotalProjetadoSeg = 0;
    double VO2Maximo = 0;
    std::array<TAmostra, MaxAmostras + 1> Amostras{}; // entry 0 stays zero
};

struct TEstagio {
    qint32 Duracao = 0;
    qint32 DuracaoFim = 0;
    double Carga = 0;
    double CargaKgfm = 0;
    double CargaIncr = 0;
    double Inclinacao = 0;
    double InclinacaoIncr = 0;
};

struct TProtocolo {
    qint32 Protocolo = 0;
    QString Nome;
    qint32 TipoErgometro = 0; // 1 = CICLO, 2 = ESTEIRA
    qint32 TipoEstagio = 0;   // 1 = Regular, 2 = Irregular
    qint32 NumEstagios = 0;
    QString UnidCarga;       // "kgfm", "watts" or "km/h"
    qint32 DuracaoTotal = 0; // minutes
    qint32 Rpm = 0;
    std::array<TEstagio, MaxEstagios + 1> Estagios{}; // index 0 unused; 1..120
};

// ---------------------------------------------------------------------------------------------
// Helpers over the records.

class QDate;
class QDateTime;

// Clears an evaluation. Mode 1: the header (numbers 0, texts empty, Data = now, Sexo blank).
// Mode 2: sample entries primeira..ultima (inclusive, clamped to 0..MaxAmostras); nothing when
// ultima < primeira. Mode 3: both.
void LimparDados(TDados &dados, int modo, int primeira, int ultima);
// Zeroes the submaximal projection fields (AmostrasEstagio .. TempoTotalProjetadoSeg).
void ZerarProjecao(TDados &dados);
// Zeroes Estagios[primeiro..MaxEstagios]; nothing when primeiro > MaxEstagios.
void LimparEstagios(TProtocolo &protocolo, int primeiro);

// Fixed notation with thousands separators and `d` decimals (15 significant digits), n zeros in
// front, then the right-most n characters: FormatarZeros(2, 0, 7) == "07", (2, 0, 123) == "23".
QString FormatarZeros(int n, int d, double valor);
// The right-most n characters of the text (all of it when shorter, empty when n <= 0).
QString DireitaStr(const QString &texto, int n);
// The program's version as four numbers joined by "." ("6.1.0.0"); empty when unknown.
QString VersaoArquivo();
// Stores `valor` into n consecutive 16-bit cells starting at `primeiro`; nothing when n <= 0.
void PreencherWords(quint16 *primeiro, int n, quint16 valor);
// hi * 256 + lo: two-byte big-endian values of device replies.
constexpr quint16 MontarWord(quint8 hi, quint8 lo)
{
    return quint16(hi * 256 + lo);
}
// Saturar (a number into an integer field): data/amostra_campos.h.
// The characters '0'..'9' of the text, in order.
QString SoDigitos(const QString &texto);
