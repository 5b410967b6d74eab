/*
 * Derives the report's results from an evaluation row and its test samples, then lays them out as
 * labelled report rows. CalcularResultados takes most values from the stored row, finds the LV1
 * sample by heart rate, and picks the LV2 and maximum-load samples by their stored sample numbers
 * through AmostraRelatorio, which maps any out-of-range number to entry 0. LinhasResultados turns
 * the results into rows in fixed groups: maximal values, LV1, LV2, loads, then heart-rate limits,
 * with a rule after the last row of each of the first four groups. Numbers print through
 * printfTrim with two decimals or none.
 */
#include "results/resultados_relatorio.h"

#include "core/format.h"
#include "testrun/formulas.h"

#include <algorithm>

int AlvoLV1(int fcLimiar)
{
    // Example: a threshold rate of 170 gives 170 × 0.85 = 144.5 before ArredondarPar makes it
    // whole.
    return ArredondarPar(fcLimiar * 0.85);
}

int ProcurarLV1(const TDados &dados, int alvo, int lv2)
{
    // NumAmostras is clamped to 0..MaxAmostras so the loop never reads past the array; samples are
    // numbered from 1.
    const int n = std::clamp(int(dados.NumAmostras), 0, MaxAmostras);
    // The search stops at the LV2 sample when that number is a valid sample, and otherwise runs
    // over all samples.
    const int ultimo = lv2 >= 1 && lv2 <= n ? lv2 : n;
    int lv1 = 0;
    for (int i = 1; i <= ultimo; ++i) {
        const int fc = dados.Amostras[size_t(i)].FC;
        // Only the last sample has no next one; 0 there means it can only match its rate exactly.
        const int seguinte = i < n ? dados.Amostras[size_t(i) + 1].FC : 0;
        // The last match wins: a rate equal to the target, or one below it whose next sample is
        // above it. Example with target 144 and rates 140, 146, 144: sample 1 matches (140, next
        // 146), then sample 3 (144), so LV1 is 3; no match leaves 0.
        if (fc == alvo || (fc < alvo && seguinte > alvo))
            lv1 = i;
    }
    return lv1;
}

double VO2MaximoEstimado(const QString &individuo, const QString &sexo, int idade)
{
    // Any sex other than exactly "M" takes the female formulas and any individual other than
    // ATLETA or ATIVO the last formula of its sex; ATLETA has one formula for both. Example: an
    // ATIVO man aged 30 gives 69.7 − 18.36 = 51.34.
    const bool masculino = sexo == QLatin1String("M");
    if (individuo == QLatin1String("ATLETA"))
        return 96.1 - 0.48 * idade;
    const bool ativo = individuo == QLatin1String("ATIVO");
    if (masculino)
        return ativo ? 69.7 - 0.612 * idade : 57.8 - 0.445 * idade;
    return ativo ? 42.9 - 0.312 * idade : 42.3 - 0.356 * idade;
}

double DeficitAerobioFuncional(double estimado, double vo2Maximo)
{
    // Percentage by which the measured maximum falls short of the estimate, negative when it
    // exceeds it. Example: estimate 50 and measured 40 give 20.
    return Dividir((estimado - vo2Maximo) * 100, estimado);
}

double DeficitCronotropico(int fcMaximaIdade, int fcMaxAtingida)
{
    // The difference times 100 is a whole number; only the division is not.
    return Dividir(double((fcMaximaIdade - fcMaxAtingida) * 100), fcMaximaIdade);
}

LimitesFC CalcularLimitesFC(int fcLV2, int fcMaxAtingida)
{
    const double f = fcLV2;
    // Six values in LimitesFC's field order: 80% of the LV2 rate, the rate itself, 97% of it, the
    // maximum reached, 70%, and one below 80%. Example: a rate of 160 gives 128, 160, 155.2, the
    // maximum, 112 and 127.
    return {f * 0.8, f, f * 0.97, double(fcMaxAtingida), f * 0.7, f * 0.8 - 1};
}

const TAmostra &AmostraRelatorio(const TDados &dados, int i)
{
    const int n = std::clamp(int(dados.NumAmostras), 0, MaxAmostras);
    // Any out-of-range number, including 0 when no LV1 was found, gives entry 0 of the array.
    return dados.Amostras[size_t(i >= 1 && i <= n ? i : 0)];
}

ResultadosAvaliacao CalcularResultados(const AvMestreLinha &linha, const TDados &dados)
{
    ResultadosAvaliacao r;
    // Exact, case-sensitive comparison; every other value is treated as a treadmill.
    r.ciclo = linha.TipoErgometro == QLatin1String("CICLO");
    r.LV2 = linha.FCLimiarAmostra;
    // LV1 is searched at 85% of the stored threshold rate, no further than the stored LV2 sample.
    r.LV1 = ProcurarLV1(dados, AlvoLV1(linha.FCLimiar), r.LV2);

    r.VO2MaximoRelativo = linha.VO2Maximo;
    // Weight in kg times ml/kg/min over 1000 gives l/min. Example: 70 kg at 50 gives 3.5.
    r.VO2MaximoAbsoluto = linha.Peso * linha.VO2Maximo / 1000;
    r.VO2EstimadoRelativo = VO2MaximoEstimado(linha.Individuo, linha.Sexo, linha.Idade);
    r.VO2EstimadoAbsoluto = linha.Peso * r.VO2EstimadoRelativo / 1000;
    r.FCMaxAtingida = linha.FCMaxAtingida;
    r.FCMaximaIdade = linha.FCMaximaIdade;
    // Five kcal per litre of oxygen: 3.5 l/min gives 17.5 kcal/min.
    r.GastoVO2Maximo = r.VO2MaximoAbsoluto * 5;
    // Dividing by 3.5 ml/kg/min per MET: 35 gives 10.
    r.METVO2Maximo = linha.VO2Maximo / 3.5;
    r.DeficitAerobio = DeficitAerobioFuncional(r.VO2EstimadoRelativo, linha.VO2Maximo);
    r.DeficitCronotropico = DeficitCronotropico(linha.FCMaximaIdade, linha.FCMaxAtingida);

    r.amostraLV1 = AmostraRelatorio(dados, r.LV1);
    r.amostraLV2 = AmostraRelatorio(dados, r.LV2);
    r.amostraCargaMax = AmostraRelatorio(dados, linha.CargaMaxAmostra);
    r.CargaMaxAtingida = linha.CargaMaxAtingida;
    // The limits use the LV2 sample's own heart rate, not the stored FCLimiar.
    r.limites = CalcularLimitesFC(r.amostraLV2.FC, linha.FCMaxAtingida);
    return r;
}

namespace
{
QString decimais(double v)
{
    return Formato::printfTrim("%6.2f", v);
}

QString inteiro(double v)
{
    return Formato::printfTrim("%6.0f", v);
}

const QString MlKgMin = QStringLiteral("ml.kg.min-1");
const QString LMin = QStringLiteral("l.min-1");
const QString Bpm = QStringLiteral("bpm");
const QString KcalMin = QStringLiteral("kcal.min-1");
const QString Met = QStringLiteral("MET");
const QString Porcento = QStringLiteral("%");

LinhaResultado linha(const QString &rotulo, const QString &valor, const QString &unidade,
                     const QString &valor2 = {}, const QString &unidade2 = {})
{
    // The fourth member stays empty and regraDepois false; linhaLimites fills the former
    // afterwards.
    return {rotulo, valor, unidade, {}, valor2, unidade2, false};
}

// The six rows of one threshold (LV1 or LV2).
void linhasLimiar(QList<LinhaResultado> &linhas, const QString &lv, const TAmostra &a)
{
    linhas << linha(QStringLiteral("VO2 em ") + lv, decimais(a.VO2RelCarga), MlKgMin,
                    decimais(a.VO2Absoluto), LMin)
           << linha(QStringLiteral("FC em ") + lv, inteiro(a.FC), Bpm)
           << linha(QStringLiteral("% FC Máxima em ") + lv, decimais(a.PFCMaxima), Porcento)
           << linha(QStringLiteral("% VO2 Máximo em ") + lv, decimais(a.PVO2FC), Porcento)
           << linha(QStringLiteral("Gasto Energético em ") + lv, decimais(a.GastoEnergetico),
                    KcalMin)
           << linha(QStringLiteral("MET em ") + lv, decimais(a.MET), Met);
    // The rule goes under the sixth row, closing this threshold's group.
    linhas.last().regraDepois = true;
}

// A load row: the load in the test's unit and, on a treadmill only, the incline.
LinhaResultado linhaCarga(const QString &rotulo, double carga, double inclinacao, bool ciclo)
{
    const QString unidade = ciclo ? QStringLiteral("watts") : QStringLiteral("km/h");
    if (ciclo)
        return linha(rotulo, decimais(carga), unidade);
    return linha(rotulo, decimais(carga), unidade, decimais(inclinacao),
                 QStringLiteral("% Inclinação"));
}

// A cycle-only kgfm row; on a treadmill its place stays empty.
LinhaResultado linhaKgfm(const QString &rotulo, double kgfm, bool ciclo)
{
    // A default-built row keeps the count of rows the same for both ergometers.
    if (!ciclo)
        return {};
    return linha(rotulo, decimais(kgfm), QStringLiteral("kgfm"));
}

LinhaResultado linhaLimites(const QString &rotulo1, double valor1, const QString &rotulo2,
                            double valor2)
{
    // Both limits of a pair share one row, each in bpm with its own label.
    LinhaResultado l = linha(rotulo1, inteiro(valor1), Bpm, inteiro(valor2), Bpm);
    l.rotulo2 = rotulo2;
    return l;
}
} // namespace

QList<LinhaResultado> LinhasResultados(const ResultadosAvaliacao &r)
{
    QList<LinhaResultado> linhas;
    linhas << linha(QStringLiteral("VO2 Máximo predito no Teste"), decimais(r.VO2MaximoRelativo),
                    MlKgMin, decimais(r.VO2MaximoAbsoluto), LMin)
           << linha(QStringLiteral("VO2 Máximo estimado"), decimais(r.VO2EstimadoRelativo), MlKgMin,
                    decimais(r.VO2EstimadoAbsoluto), LMin)
           << linha(QStringLiteral("FC Máxima obtida no Teste"), inteiro(r.FCMaxAtingida), Bpm)
           << linha(QStringLiteral("FC Máxima estima pela Idade"), inteiro(r.FCMaximaIdade), Bpm)
           << linha(QStringLiteral("Gasto Energético no VO2 Máximo"), decimais(r.GastoVO2Maximo),
                    KcalMin)
           << linha(QStringLiteral("MET no VO2 Máximo"), decimais(r.METVO2Maximo), Met)
           << linha(QStringLiteral("Deficit Aeróbio Funcional"), decimais(r.DeficitAerobio),
                    Porcento)
           << linha(QStringLiteral("Deficit Cronotrópico"), decimais(r.DeficitCronotropico),
                    Porcento);
    linhas.last().regraDepois = true;

    linhasLimiar(linhas, QStringLiteral("LV1"), r.amostraLV1);
    linhasLimiar(linhas, QStringLiteral("LV2"), r.amostraLV2);

    // The maximum load comes from the stored CargaMaxAtingida, while its incline and kgfm come
    // from the sample at CargaMaxAmostra.
    linhas << linhaCarga(QStringLiteral("Carga em LV1"), r.amostraLV1.Carga,
                         r.amostraLV1.Inclinacao, r.ciclo)
           << linhaCarga(QStringLiteral("Carga em LV2"), r.amostraLV2.Carga,
                         r.amostraLV2.Inclinacao, r.ciclo)
           << linhaCarga(QStringLiteral("Carga Máxima Atingida"), r.CargaMaxAtingida,
                         r.amostraCargaMax.Inclinacao, r.ciclo)
           << linhaKgfm(QStringLiteral("Carga em LV1"), r.amostraLV1.CargaKgfm, r.ciclo)
           << linhaKgfm(QStringLiteral("Carga em LV2"), r.amostraLV2.CargaKgfm, r.ciclo)
           << linhaKgfm(QStringLiteral("Carga Máxima Atingida"), r.amostraCargaMax.CargaKgfm,
                        r.ciclo);
    // On a treadmill this rule falls on the default-built kgfm row, which is the group's last.
    linhas.last().regraDepois = true;

    const LimitesFC &l = r.limites;
    linhas << linhaLimites(QStringLiteral("Limite Aeróbio 1"), l.Aerobio1,
                           QStringLiteral("Limite Aeróbio 2"), l.Aerobio2)
           << linhaLimites(QStringLiteral("Limite Anaeróbio 1"), l.Anaerobio1,
                           QStringLiteral("Limite Anaeróbio 2"), l.Anaerobio2)
           << linhaLimites(QStringLiteral("Recuperação Ativa 1"), l.Recuperacao1,
                           QStringLiteral("Recuperação Ativa 2"), l.Recuperacao2);
    return linhas;
}
