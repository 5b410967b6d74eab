#pragma once
// The two program-wide value records: one evaluation (TDados) with its samples, and one test
// protocol (TProtocolo) with its stages. Both are fixed-size; only their texts own memory.
#include <QString>
#include <QtGlobal>
#include <array>

constexpr int MaxAmostras = 1440;
constexpr int MaxEstagios = 120;

// One sample entry; fields in their stored order. The field order after SeqAmostra defines
// the quantity codes (code 1 = Carga ... code 32 = TempoTotal) used by charts and exports.
struct TAmostra {
    qint32 SeqAmostra = 0;
    double Carga = 0;
    double CargaKgfm = 0;
    double Inclinacao = 0;
    double DistanciaPerAmostra = 0;
    double DistanciaPerEsteira = 0;
    double Velocidade = 0;
    double TempoKm = 0;
    double VE = 0;
    double DifVE = 0;
    double VEMed = 0;
    double VE4 = 0;
    double DifVE4 = 0;
    quint16 FC = 0;
    qint16 DifFC = 0;
    double PFCMaxima = 0;
    double VO2RelCarga = 0;
    double PVO2FC = 0;
    double VO2RelFC = 0;
    double VO2Absoluto = 0;
    double GastoEnergetico = 0;
    double VO2MassaMagra = 0;
    double VEVO2 = 0;
    double VE4VO2 = 0;
    double R = 0;
    double MET = 0;
    double PGlicogenio = 0;
    double PGordura = 0;
    double PFCReservaTeste = 0;
    double PFCMaxIdade = 0;
    double PFCReservaIdade = 0;
    double PFCLimiar = 0;
    qint32 TempoTotal = 0;
};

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
    QString UnidCarga;        // "kgfm", "watts" or "km/h"
    qint32 DuracaoTotal = 0;  // minutes
    qint32 Rpm = 0;
    std::array<TEstagio, MaxEstagios + 1> Estagios{}; // index 0 unused; 1..120
};
