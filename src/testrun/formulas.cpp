/*
 * Implements the shared test formulas: safe division, rounding, ergometer and unit checks,
 * ventilation, VO2 and heart-rate predictions, and writing an editor row back into a sample. Most
 * derived values go through Dividir, so a zero divisor or a non-finite quotient becomes 0.
 * CalcularVO2RelCarga and AplicarLinhaEditor first branch on the treadmill check, then on the load
 * unit.
 */
#include "testrun/formulas.h"

#include <QString>
#include <algorithm>
#include <cmath>

double Dividir(double numerador, double denominador)
{
    // A zero divisor returns 0 before dividing. A nonzero divisor can still overflow (1e308 /
    // 1e-10 gives infinity), which the finiteness test below turns into 0.
    if (denominador == 0)
        return 0;
    const double q = numerador / denominador;
    return std::isfinite(q) ? q : 0;
}

int ArredondarPar(double valor)
{
    // std::nearbyint rounds in the current mode, which is round-to-nearest-even by default.
    return int(std::nearbyint(valor));
}

bool ProtocoloEsteira(const TProtocolo &protocolo)
{
    return protocolo.TipoErgometro == 2;
}

bool UnidadeKgfm(const TProtocolo &protocolo)
{
    return protocolo.UnidCarga.compare(QLatin1String("kgfm"), Qt::CaseInsensitive) == 0;
}

bool UnidadeWatts(const TProtocolo &protocolo)
{
    return protocolo.UnidCarga.compare(QLatin1String("watts"), Qt::CaseInsensitive) == 0;
}

double CalcularVE(quint32 pulsos, int tempoAmostragem, double ic)
{
    // Example: 10 pulses in a 15 s period at 0.5 l per pulse give 60 / 15 × 10 × 0.5 = 20 l/min. A
    // period of 0 gives 0 through Dividir.
    return Dividir(60.0, tempoAmostragem) * pulsos * ic;
}

double CalcularVE4(double ve)
{
    // Example: VE 100 gives 1e8 / 1e7 = 10.
    return ve * ve * ve * ve / 10000000.0;
}

bool FechaMinuto(qint32 tempoTotal)
{
    return tempoTotal % 60 == 0;
}

double MediaVEMinuto(const TDados &dados, int i, int amostrasMinuto)
{
    if (amostrasMinuto <= 0)
        return 0;
    double soma = 0;
    // For i = 5 and 3 samples, k runs from 3 to 5. Near the start k begins at 1, but the sum is
    // still divided by the full count, so the absent entries act as zeros.
    for (int k = std::max(i - amostrasMinuto + 1, 1); k <= std::min(i, MaxAmostras); ++k)
        soma += dados.Amostras[k].VE;
    return soma / amostrasMinuto;
}

double VO2Esteira(double velocidade, double inclinacao, double minutos)
{
    const double v = velocidade;
    return ((v * v * v * 0.000525542 + v * 3.163 + 2.209) * 0.85 + inclinacao * 1.4) *
           (minutos * 0.005 + 1);
}

double CalcularVO2RelCarga(const TProtocolo &protocolo, const TDados &dados,
                           const TAmostra &amostra)
{
    if (ProtocoloEsteira(protocolo))
        return VO2Esteira(amostra.Carga, amostra.Inclinacao, amostra.TempoTotal / 60.0);
    if (dados.Individuo == QLatin1String("CICLISTA"))
        return Dividir(12 * amostra.Carga, dados.Peso);
    return Dividir(12 * amostra.Carga + 300, dados.Peso);
}

quint16 FCMaxPrevistaCicloDaIdade(int idade)
{
    // The clamp keeps the result within quint16, so age 230 gives 0 instead of wrapping.
    return quint16(std::clamp(210 - idade, 0, 65535));
}

quint16 FCMaxPrevistaEsteiraDaIdade(int idade)
{
    return quint16(std::clamp(220 - idade, 0, 65535));
}

quint16 FCMaxPrevista(const TDados &dados, const TProtocolo &protocolo)
{
    return ProtocoloEsteira(protocolo) ? dados.FCMaxPrevistaEsteira : dados.FCMaxPrevistaCiclo;
}

double PercentualFCMaxPrevista(int fc, const TDados &dados, const TProtocolo &protocolo)
{
    return Dividir(fc * 100.0, FCMaxPrevista(dados, protocolo));
}

double CargaNaUnidade(const TAmostra &amostra, const TProtocolo &protocolo)
{
    return UnidadeKgfm(protocolo) ? amostra.CargaKgfm : amostra.Carga;
}

void AplicarLinhaEditor(TAmostra &amostra, const TProtocolo &protocolo, double carga,
                        double inclinacao, double ve, quint16 fc)
{
    if (ProtocoloEsteira(protocolo)) {
        amostra.Carga = carga;
        amostra.CargaKgfm = 0;
    } else if (!UnidadeKgfm(protocolo)) {
        amostra.Carga = carga;
        amostra.CargaKgfm = KgfmDeWatts(carga, protocolo.Rpm);
    } else {
        amostra.CargaKgfm = carga;
        amostra.Carga = WattsDeKgfm(carga, protocolo.Rpm);
    }
    amostra.Inclinacao = inclinacao;
    amostra.VE = ve;
    amostra.VE4 = CalcularVE4(ve);
    amostra.FC = fc;
}
