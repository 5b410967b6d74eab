// The results page's computations and the texts its rows print: the LV1 search, the estimated
// VO2 max by category, sex and age, the deficits (a zero divisor prints 0,00), the heart-rate
// zones with their rounding, and the cycle-only and treadmill-only rows.
#include "core/format.h"
#include "results/resultados_relatorio.h"

#include <QTest>
#include <memory>

namespace
{
// A record whose samples have these heart rates (samples 1..n).
std::unique_ptr<TDados> comFC(const QList<int> &fcs)
{
    // Samples are filled from index 1. Index 0 and all fields other than SeqAmostra and FC keep
    // their defaults.
    auto d = std::make_unique<TDados>();
    d->NumAmostras = int(fcs.size());
    for (int i = 1; i <= d->NumAmostras; ++i) {
        d->Amostras[size_t(i)].SeqAmostra = i;
        d->Amostras[size_t(i)].FC = quint16(fcs[i - 1]);
    }
    return d;
}

// Returns the n-th row whose label matches, or nullptr if there are fewer. n is counted down only
// on matches. The pointer refers into linhas and is valid only while that list lives.
const LinhaResultado *linhaDe(const QList<LinhaResultado> &linhas, const QString &rotulo, int n = 1)
{
    for (const LinhaResultado &l : linhas)
        if (l.rotulo == rotulo && --n == 0)
            return &l;
    return nullptr;
}
} // namespace

class TstResultadosRelatorio : public QObject
{
    Q_OBJECT
private slots:
    void alvoLV1ArredondaAoPar_data()
    {
        QTest::addColumn<int>("fcLimiar");
        QTest::addColumn<int>("alvo");
        // In every row the target is 85% of the threshold, rounded half to even: 170 × 0,85 =
        // 144,5 → 144, and 150 × 0,85 = 127,5 → 128.
        QTest::newRow("170: 144,5 vai ao par 144") << 170 << 144;
        QTest::newRow("150: 127,5 vai ao par 128") << 150 << 128;
        QTest::newRow("160: 136") << 160 << 136;
        QTest::newRow("0") << 0 << 0;
    }
    void alvoLV1ArredondaAoPar()
    {
        QFETCH(int, fcLimiar);
        QFETCH(int, alvo);
        QCOMPARE(AlvoLV1(fcLimiar), alvo);
    }

    void procuraLV1_data()
    {
        QTest::addColumn<QList<int>>("fcs");
        QTest::addColumn<int>("lv2");
        QTest::addColumn<int>("lv1");
        // Target 144 throughout.
        QTest::newRow("143 seguida de 146: a primeira") << QList<int>{120, 143, 146, 150} << 4 << 2;
        QTest::newRow("igual ao alvo") << QList<int>{130, 144, 150} << 3 << 2;
        // Samples 1 and 3 both match, and the later one wins.
        QTest::newRow("a última que casa vale") << QList<int>{144, 140, 144, 150} << 4 << 3;
        // With LV2 = 2, only samples 1 and 2 are searched, so the crossing 143 → 146 gives 1.
        QTest::newRow("para depois de LV2")
            << QList<int>{143, 146, 140, 143, 146} << 2 << 1; // samples 4/5 are not looked at
        // LV2 limits the candidate to sample 2, yet its successor, sample 3, is still read to see
        // the crossing.
        QTest::newRow("LV2 olha a amostra seguinte") << QList<int>{120, 143, 146} << 2 << 2;
        // An LV2 of 0, or one past the last sample, searches every sample.
        QTest::newRow("LV2 0: todas") << QList<int>{120, 140, 143, 146} << 0 << 3;
        QTest::newRow("LV2 além da última: todas") << QList<int>{143, 146, 143, 146} << 9 << 3;
        // Sample 3 is 143 with no successor; the missing next value acts as 0, so nothing matches.
        QTest::newRow("depois da última conta como 0") << QList<int>{120, 130, 143} << 0 << 0;
        QTest::newRow("nenhuma") << QList<int>{150, 160} << 2 << 0;
        QTest::newRow("sem amostras") << QList<int>{} << 0 << 0;
    }
    void procuraLV1()
    {
        QFETCH(QList<int>, fcs);
        QFETCH(int, lv2);
        QFETCH(int, lv1);
        // The target is always AlvoLV1(170), which is 144.
        QCOMPARE(ProcurarLV1(*comFC(fcs), AlvoLV1(170), lv2), lv1);
    }

    // Samples are addressed 1..MaxAmostras, so the last slot is MaxAmostras. A 143 there has
    // nothing after it and finds nothing, while an exact 144 matches at the very end.
    void lv1NoRegistroCheioNaoPassaDoFim()
    {
        auto d = std::make_unique<TDados>();
        d->NumAmostras = MaxAmostras;
        for (int i = 1; i <= MaxAmostras; ++i)
            d->Amostras[size_t(i)].FC = 100;
        d->Amostras[MaxAmostras].FC = 143; // nothing after it: no match
        QCOMPARE(ProcurarLV1(*d, 144, 0), 0);
        d->Amostras[MaxAmostras].FC = 144;
        QCOMPARE(ProcurarLV1(*d, 144, 0), MaxAmostras);
    }

    void vo2Estimado_data()
    {
        QTest::addColumn<QString>("individuo");
        QTest::addColumn<QString>("sexo");
        QTest::addColumn<int>("idade");
        QTest::addColumn<QString>("texto");
        // Both sexes give 81,70 for an athlete of 30, while the other rows differ by category, sex
        // and age. Values print with a comma decimal.
        QTest::newRow("atleta de 30 anos") << "ATLETA"
                                           << "F" << 30 << "81,70";
        QTest::newRow("atleta homem") << "ATLETA"
                                      << "M" << 30 << "81,70";
        QTest::newRow("homem ativo de 30") << "ATIVO"
                                           << "M" << 30 << "51,34";
        QTest::newRow("homem sedentário de 40") << "SEDENTÁRIO"
                                                << "M" << 40 << "40,00";
        QTest::newRow("mulher ativa de 50") << "ATIVO"
                                            << "F" << 50 << "27,30";
        QTest::newRow("ciclista mulher de 20") << "CICLISTA"
                                               << "F" << 20 << "35,18";
    }
    void vo2Estimado()
    {
        QFETCH(QString, individuo);
        QFETCH(QString, sexo);
        QFETCH(int, idade);
        QFETCH(QString, texto);
        AvMestreLinha linha;
        linha.Individuo = individuo;
        linha.Sexo = sexo;
        linha.Idade = idade;
        linha.Peso = 80;
        // An empty record is passed, so the estimate depends only on the row's category, sex and
        // age.
        const QList<LinhaResultado> linhas = LinhasResultados(CalcularResultados(linha, TDados()));
        const LinhaResultado *l = linhaDe(linhas, QStringLiteral("VO2 Máximo estimado"));
        QVERIFY(l);
        QCOMPARE(l->valor, texto);
        QCOMPARE(l->unidade, QStringLiteral("ml.kg.min-1"));
        // Each VO2 row prints a relative value and a second value in litres per minute.
        QCOMPARE(l->unidade2, QStringLiteral("l.min-1"));
    }

    void divisaoPorZeroMostraZero()
    {
        // No whole age gives an estimate of exactly 0, so the deficit is checked directly; the
        // row has FCMaximaIdade 0.
        AvMestreLinha linha;
        linha.Individuo = QStringLiteral("ATIVO");
        linha.Sexo = QStringLiteral("F");
        linha.Idade = 0;
        linha.VO2Maximo = 40;
        linha.FCMaxAtingida = 180;
        // A zero first argument makes both deficits return 0 instead of dividing by zero.
        QVERIFY(DeficitAerobioFuncional(0, 40) == 0);
        QVERIFY(DeficitCronotropico(0, 180) == 0);
        // With FCMaximaIdade 0, the cronotropic deficit row prints 0,00. The loop then checks that
        // no value in any row prints an infinity or NaN.
        const QList<LinhaResultado> linhas = LinhasResultados(CalcularResultados(linha, TDados()));
        QCOMPARE(linhaDe(linhas, QStringLiteral("Deficit Cronotrópico"))->valor,
                 QStringLiteral("0,00"));
        for (const LinhaResultado &l : linhas)
            for (const QString &t : {l.valor, l.valor2})
                QVERIFY2(!t.contains(QLatin1String("inf")) && !t.contains(QLatin1String("nan")),
                         qPrintable(l.rotulo + QLatin1String(": ") + t));
    }

    void deficits()
    {
        // (50 − 40) × 100 / 50 = 20. printfTrim formats with %6.2f, trims the padding and prints a
        // comma decimal.
        QCOMPARE(Formato::printfTrim("%6.2f", DeficitAerobioFuncional(50, 40)),
                 QStringLiteral("20,00"));
        // (190 - 171) x 100 / 190
        QCOMPARE(Formato::printfTrim("%6.2f", DeficitCronotropico(190, 171)),
                 QStringLiteral("10,00"));
        // A reached rate above the expected one gives a negative deficit: (180 − 190) × 100 / 180
        // = −5,555… → −5,56.
        QCOMPARE(Formato::printfTrim("%6.2f", DeficitCronotropico(180, 190)),
                 QStringLiteral("-5,56"));
    }

    void limitesDaFCEmLV2()
    {
        // F = 160 at LV2, 185 the maximum reached.
        auto d = comFC({120, 160, 185});
        AvMestreLinha linha;
        // LV2 is sample 2, where FC is 160. Each row pairs two limits, and all of them print as
        // whole bpm.
        linha.FCLimiarAmostra = 2;
        linha.FCMaxAtingida = 185;
        const QList<LinhaResultado> linhas = LinhasResultados(CalcularResultados(linha, *d));
        const QList<QStringList> esperado = {
            {"Limite Aeróbio 1", "128", "Limite Aeróbio 2", "160"},
            {"Limite Anaeróbio 1", "155", "Limite Anaeróbio 2", "185"},
            {"Recuperação Ativa 1", "112", "Recuperação Ativa 2", "127"}};
        for (const QStringList &e : esperado) {
            const LinhaResultado *l = linhaDe(linhas, e[0]);
            QVERIFY2(l, qPrintable(e[0]));
            QCOMPARE(QStringList({l->rotulo, l->valor, l->rotulo2, l->valor2}), e);
            QCOMPARE(l->unidade, QStringLiteral("bpm"));
            QCOMPARE(l->unidade2, QStringLiteral("bpm"));
        }
    }

    void linhasDaPagina_data()
    {
        QTest::addColumn<QString>("ergometro");
        QTest::newRow("ciclo") << "CICLO";
        QTest::newRow("esteira") << "ESTEIRA";
        // Only the exact text "CICLO" selects the cycle rows, so the lowercase "ciclo" is treated
        // as treadmill.
        QTest::newRow("outro valor conta como esteira") << "ciclo";
    }
    void linhasDaPagina()
    {
        QFETCH(QString, ergometro);
        const bool ciclo = ergometro == QLatin1String("CICLO");
        auto d = std::make_unique<TDados>();
        d->NumAmostras = 3;
        for (int i = 1; i <= 3; ++i) {
            TAmostra &a = d->Amostras[size_t(i)];
            // The target for FCLimiar 170 is 144. Sample 2 equals it, so LV1 is 2; LV2 comes from
            // FCLimiarAmostra 3.
            a.FC = quint16(130 + 7 * i); // 137, 144, 151: LV1 = 2 for FCLimiar 170
            a.Carga = 50.0 * i;
            a.CargaKgfm = 0.85 * i;
            a.Inclinacao = 1.5 * i;
            a.VO2RelCarga = 10.0 * i;
            a.VO2Absoluto = 0.7 * i;
            a.PFCMaxima = 20.0 * i;
            a.PVO2FC = 25.0 * i;
            a.GastoEnergetico = 3.5 * i;
            a.MET = 2.0 * i;
        }
        AvMestreLinha linha;
        linha.TipoErgometro = ergometro;
        linha.FCLimiar = 170;
        linha.FCLimiarAmostra = 3;
        linha.CargaMaxAmostra = 3;
        linha.CargaMaxAtingida = 150;
        linha.Peso = 70;
        linha.VO2Maximo = 35;
        linha.FCMaxAtingida = 151;
        linha.FCMaximaIdade = 190;
        const ResultadosAvaliacao r = CalcularResultados(linha, *d);
        QCOMPARE(r.LV1, 2);
        QCOMPARE(r.LV2, 3);
        const QList<LinhaResultado> linhas = LinhasResultados(r);
        // Both ergometers give 29 rows. On the treadmill the kgfm rows become blank rows instead
        // of being removed.
        QCOMPARE(linhas.size(), 29);

        QStringList regras;
        for (const LinhaResultado &l : linhas)
            if (l.regraDepois)
                regras << l.rotulo;
        // Four rows draw a rule after them. The fourth is row 25, which is checked by index
        // because its label may be empty.
        QCOMPARE(regras.size(), 4);
        QCOMPARE(regras.mid(0, 3),
                 QStringList({"Deficit Cronotrópico", "MET em LV1", "MET em LV2"}));
        QVERIFY(linhas[25].regraDepois); // the last load row, empty or not

        auto confere = [&](const QString &rotulo, const QStringList &textos, int n = 1) {
            const LinhaResultado *l = linhaDe(linhas, rotulo, n);
            QVERIFY2(l, qPrintable(rotulo));
            QCOMPARE(QStringList({l->valor, l->unidade, l->valor2, l->unidade2}), textos);
        };
        // The litre value is VO2 × weight / 1000: 35 × 70 / 1000 = 2,45. Other expected values are
        // read from samples 2 (LV1) and 3 (LV2), e.g. VO2 in LV1 is 10 × 2 = 20,00 and 20 × 70 /
        // 1000 = 1,40.
        confere("VO2 Máximo predito no Teste", {"35,00", "ml.kg.min-1", "2,45", "l.min-1"});
        confere("FC Máxima obtida no Teste", {"151", "bpm", "", ""});
        confere("FC Máxima estima pela Idade", {"190", "bpm", "", ""});
        confere("Gasto Energético no VO2 Máximo", {"12,25", "kcal.min-1", "", ""});
        confere("MET no VO2 Máximo", {"10,00", "MET", "", ""});
        confere("VO2 em LV1", {"20,00", "ml.kg.min-1", "1,40", "l.min-1"});
        confere("FC em LV1", {"144", "bpm", "", ""});
        confere("% FC Máxima em LV2", {"60,00", "%", "", ""});
        confere("% VO2 Máximo em LV2", {"75,00", "%", "", ""});
        confere("Gasto Energético em LV2", {"10,50", "kcal.min-1", "", ""});
        confere("MET em LV2", {"6,00", "MET", "", ""});
        const QString unidade = ciclo ? QStringLiteral("watts") : QStringLiteral("km/h");
        if (ciclo) {
            confere("Carga em LV1", {"100,00", unidade, "", ""});
            confere("Carga Máxima Atingida", {"150,00", unidade, "", ""});
            // On a cycle, the second row with the same label carries the load in kgfm: 0,85 × 2 =
            // 1,70 for LV1 and 0,85 × 3 = 2,55 for LV2 and the maximum.
            confere("Carga em LV1", {"1,70", "kgfm", "", ""}, 2);
            confere("Carga em LV2", {"2,55", "kgfm", "", ""}, 2);
            confere("Carga Máxima Atingida", {"2,55", "kgfm", "", ""}, 2);
        } else {
            // On the treadmill, the second column shows the incline of the same sample: 1,5 × 2 =
            // 3,00 and 1,5 × 3 = 4,50.
            confere("Carga em LV1", {"100,00", unidade, "3,00", "% Inclinação"});
            confere("Carga em LV2", {"150,00", unidade, "4,50", "% Inclinação"});
            confere("Carga Máxima Atingida", {"150,00", unidade, "4,50", "% Inclinação"});
            // No kgfm row: label, value and unit gone, the places kept empty.
            QVERIFY(!linhaDe(linhas, QStringLiteral("Carga em LV1"), 2));
            // Rows 23 to 25 are the kgfm places, left with empty label, value and unit.
            for (int i = 23; i <= 25; ++i)
                QVERIFY(linhas[i].rotulo.isEmpty() && linhas[i].valor.isEmpty() &&
                        linhas[i].unidade.isEmpty());
            for (const LinhaResultado &l : linhas)
                QVERIFY(l.unidade != QLatin1String("kgfm"));
        }
    }

    void semLimiarUsaAmostraZero()
    {
        auto d = comFC({120, 143, 146});
        // Sample 3 is given a VO2 so the test can show that LV2 does not fall back to the last
        // sample.
        d->Amostras[3].VO2RelCarga = 30;
        AvMestreLinha linha;
        linha.FCLimiar = 170;
        // An LV2 sample of 0 reads the all-zero sample 0 for the LV2 values. The LV1 search treats
        // 0 as "all samples", so 143 → 146 gives 2.
        linha.FCLimiarAmostra = 0;
        const ResultadosAvaliacao r = CalcularResultados(linha, *d);
        QCOMPARE(r.LV1, 2); // searched over all samples
        QCOMPARE(r.amostraLV2.FC, quint16(0));
        QCOMPARE(r.amostraLV2.VO2RelCarga, 0.0);
        QCOMPARE(r.limites.Aerobio2, 0.0);
        // A stored sample number beyond the record reads the zero sample as well.
        QCOMPARE(AmostraRelatorio(*d, 5000).FC, quint16(0));
        // A negative sample number also falls back to the zero sample.
        QCOMPARE(AmostraRelatorio(*d, -1).FC, quint16(0));
    }
};

QTEST_GUILESS_MAIN(TstResultadosRelatorio)
#include "tst_resultados_relatorio.moc"
