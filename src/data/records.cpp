/*
 * Helpers for the evaluation and protocol records: clearing a TDados by section, clearing the
 * trailing stages of a protocol, fixed-width zero-padded text, the build's four-part version,
 * filling a word buffer and keeping only digits. The clearing functions reset fields in place and
 * clamp their array indices, so out-of-range limits are clipped instead of writing past
 * MaxAmostras or MaxEstagios.
 */
#include "data/records.h"

#include "core/format.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

void ZerarProjecao(TDados &d)
{
    d.AmostrasEstagio = 0;
    d.CargaIncrAmostra = 0;
    d.MediaDifFC3m = 0;
    d.AmostrasAcrescidas = 0;
    d.TotalAmostrasProjetadas = 0;
    d.EstagiosAcrescidos = 0;
    d.CargaAcrescida = 0;
    d.CargaMaxProjetada = 0;
    d.CargaKgfmMaxProjetada = 0;
    d.TempoAcrescidoSeg = 0;
    d.TempoTotalProjetadoMin = 0;
    d.TempoTotalProjetadoSeg = 0;
}

// modo 1 resets the header and results, modo 2 only the samples primeira..ultima inclusive, and
// modo 3 both; any other value changes nothing. The date is set to the current time, not zero.
void LimparDados(TDados &d, int modo, int primeira, int ultima)
{
    if (modo == 1 || modo == 3) {
        d.NumAmostras = 0;
        d.Avaliacao = 0;
        d.Data = deDataHora(QDateTime::currentDateTime());
        d.Avaliador.clear();
        d.Avaliado = 0;
        d.Grupo = 0;
        d.Idade = 0;
        d.Sexo = QLatin1Char(' ');
        d.Peso = 0;
        d.Altura = 0;
        d.Gordura = 0;
        d.Individuo.clear();
        d.Obs.clear();
        d.CargaMaxAtingida = 0;
        d.CargaMaxAmostra = 0;
        d.CargaMaxTempoMin = 0;
        d.CargaMaxTempoSeg = 0;
        d.FCLimiar = 0;
        d.FCLimiarAmostra = 0;
        d.FCRepouso = 0;
        d.FCMaxPrevistaCiclo = 0;
        d.FCMaxPrevistaEsteira = 0;
        d.FCMaxAtingida = 0;
        d.FCMaxAmostra = 0;
        d.FatorFCReservaEsteira = 0;
        d.FatorFCReservaCiclo = 0;
        d.FatorFCReservaTeste = 0;
        d.FatorReservaLV2 = 0;
        ZerarProjecao(d);
        d.VO2Maximo = 0;
    }
    if (modo == 2 || modo == 3) {
        // Indices outside the array are clamped: clearing must never write past the samples.
        const int de = std::max(primeira, 0);
        const int ate = std::min(ultima, MaxAmostras);
        for (int i = de; i <= ate; ++i)
            d.Amostras[i] = TAmostra{};
    }
}

void LimparEstagios(TProtocolo &p, int primeiro)
{
    // Stages from primeiro through MaxEstagios inclusive are reset, so index MaxEstagios itself is
    // written.
    for (int i = std::max(primeiro, 0); i <= MaxEstagios; ++i)
        p.Estagios[i] = TEstagio{};
}

QString FormatarZeros(int n, int d, double valor)
{
    if (n <= 0)
        return {};
    // Pads with n zeros, then keeps the last n characters. For example, with n 4, if the number
    // formats as "2.5", "00002.5" is cut to "02.5"; a number longer than n loses digits on the
    // left.
    return DireitaStr(QString(n, QLatin1Char('0')) + Formato::numero(valor, d), n);
}

QString DireitaStr(const QString &texto, int n)
{
    if (n <= 0)
        return {};
    return texto.right(n);
}

QString VersaoArquivo()
{
#ifdef VENTRIX_VERSION
    QStringList partes = QStringLiteral(VENTRIX_VERSION).split(QLatin1Char('.'));
    if (partes.isEmpty() || partes.first().isEmpty())
        return {};
    QStringList numeros;
    for (int i = 0; i < 4; ++i)
        numeros << QString::number(i < partes.size() ? partes[i].toUInt() : 0u);
    return numeros.join(QLatin1Char('.'));
#else
    return {};
#endif
}

void PreencherWords(quint16 *primeiro, int n, quint16 valor)
{
    // A null pointer or a count of zero or less leaves memory untouched.
    if (!primeiro || n <= 0)
        return;
    std::fill(primeiro, primeiro + n, valor);
}

QString SoDigitos(const QString &texto)
{
    QString r;
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r += c;
    return r;
}
