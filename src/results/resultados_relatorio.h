#pragma once
// What the results page of the evaluation report shows, computed from the stored evaluation row
// and its samples: the maximal and the estimated VO2, the deficits, the two ventilatory
// thresholds LV1 and LV2, the loads and the heart-rate zones; and the page's rows as the texts
// they print (label, value, unit, and the second value of a row).
//
// Every quotient goes through Dividir: a zero divisor (estimate 0, FCMaximaIdade 0) gives 0, so
// the page never shows an infinity or NaN.
#include "data/data_module.h"
#include "data/records.h"

#include <QList>
#include <QString>

// LV1 looks for this heart rate: FCLimiar x 0.85, halves rounded to the even neighbour.
int AlvoLV1(int fcLimiar);
// LV1: the last sample i, from 1 up to LV2 (up to the last sample when LV2 is 0 or beyond it),
// whose FC equals the target, or is below it while the FC of sample i + 1 is above it (after
// the last sample counts as 0). 0 when no sample matches.
int ProcurarLV1(const TDados &dados, int alvo, int lv2);

// Estimated maximal VO2 in ml.kg.min-1 of the subject category ("ATLETA", "ATIVO", any other),
// sex ("M" or not) and age in years.
double VO2MaximoEstimado(const QString &individuo, const QString &sexo, int idade);
// (estimate - VO2Maximo) x 100 / estimate, in %.
double DeficitAerobioFuncional(double estimado, double vo2Maximo);
// (FCMaximaIdade - FCMaxAtingida) x 100 / FCMaximaIdade, in %.
double DeficitCronotropico(int fcMaximaIdade, int fcMaxAtingida);

// Heart-rate zones from F, the heart rate at LV2; printed rounded to whole numbers.
struct LimitesFC {
    double Aerobio1 = 0;     // F x 0.8
    double Aerobio2 = 0;     // F
    double Anaerobio1 = 0;   // F x 0.97
    double Anaerobio2 = 0;   // FCMaxAtingida
    double Recuperacao1 = 0; // F x 0.7
    double Recuperacao2 = 0; // F x 0.8 - 1
};
LimitesFC CalcularLimitesFC(int fcLV2, int fcMaxAtingida);

// Sample i of the record, or the all-zero sample 0 when i is not a loaded sample.
const TAmostra &AmostraRelatorio(const TDados &dados, int i);

struct ResultadosAvaliacao {
    bool ciclo = false; // TipoErgometro is exactly "CICLO"
    int LV1 = 0;
    int LV2 = 0; // the stored FCLimiarAmostra
    double VO2MaximoRelativo = 0;
    double VO2MaximoAbsoluto = 0;
    double VO2EstimadoRelativo = 0;
    double VO2EstimadoAbsoluto = 0;
    int FCMaxAtingida = 0;
    int FCMaximaIdade = 0;
    double GastoVO2Maximo = 0;
    double METVO2Maximo = 0;
    double DeficitAerobio = 0;
    double DeficitCronotropico = 0;
    TAmostra amostraLV1;      // the sample at LV1 (all zero when LV1 is 0)
    TAmostra amostraLV2;      // the sample at LV2
    TAmostra amostraCargaMax; // the sample at CargaMaxAmostra
    double CargaMaxAtingida = 0;
    LimitesFC limites;
};

ResultadosAvaliacao CalcularResultados(const AvMestreLinha &linha, const TDados &dados);

// One row of the results page. A row whose texts are all empty keeps its place on the page.
struct LinhaResultado {
    QString rotulo;
    QString valor;
    QString unidade;
    QString rotulo2; // the second value's own label (heart-rate zones only)
    QString valor2;
    QString unidade2;
    bool regraDepois = false; // a thin rule closes the section after this row
};

// The 29 rows of the results page in their order, with the values formatted.
QList<LinhaResultado> LinhasResultados(const ResultadosAvaliacao &r);
