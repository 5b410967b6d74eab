// The test's formulas with the worked examples: ventilation, load conversions, VO2 from the
// load, age, rounding and the guarded division.
#include "support_teste.h"
#include "testrun/formulas.h"
#include "testrun/idade.h"

#include <QTest>
#include <clocale>
#include <cmath>
#include <limits>

// Each private slot runs as one test case, and a slot named with a _data suffix supplies the rows
// that its namesake slot reads through QFETCH.
class TestFormulas : public QObject
{
    Q_OBJECT

private slots:
    void ventilacao_data()
    {
        QTest::addColumn<quint32>("pulsos");
        QTest::addColumn<int>("periodo");
        QTest::addColumn<double>("ic");
        QTest::addColumn<double>("ve");
        // 40 pulses × 0.5 l per pulse is 20 l in 15 s; scaled by 60 / 15 that gives 80 l/min. The
        // next row works the same way: 25 × 1 × 60 / 10 = 150.
        QTest::newRow("15 s, 40 pulses, IC 0.5") << 40u << 15 << 0.5 << 80.0;
        QTest::newRow("10 s, 25 pulses, IC 1") << 25u << 10 << 1.0 << 150.0;
        // 60/7 is not exact in binary, so 7 × 60/7 reaching exactly 60.0 shows the quotient is not
        // rounded before it is multiplied.
        QTest::newRow("7 s uses the exact quotient 60/7") << 7u << 7 << 1.0 << 60.0;
        // A period of zero must give 0 instead of a division by zero.
        QTest::newRow("a period of 0 gives 0") << 7u << 0 << 1.0 << 0.0;
    }
    void ventilacao()
    {
        QFETCH(quint32, pulsos);
        QFETCH(int, periodo);
        QFETCH(double, ic);
        QFETCH(double, ve);
        QCOMPARE(CalcularVE(pulsos, periodo, ic), ve);
    }

    void ve4DeVe()
    {
        // The same two fixed points are expected from the VE4 value that AplicarLinhaEditor stores
        // for VE 50 in linhaDoEditorNaAmostra.
        QCOMPARE(CalcularVE4(50), 0.625);
        QCOMPARE(CalcularVE4(100), 10.0);
    }

    void conversoesDeCarga_data()
    {
        QTest::addColumn<bool>("paraKgfm");
        QTest::addColumn<double>("valor");
        QTest::addColumn<int>("rpm");
        QTest::addColumn<double>("esperado");
        QTest::newRow("100 W at 60 rpm") << true << 100.0 << 60 << 100 / 0.98 / 60;
        QTest::newRow("98 W at 60 rpm") << true << 98.0 << 60 << 98 / 0.98 / 60;
        QTest::newRow("150 W at 50 rpm") << true << 150.0 << 50 << 150 / 0.98 / 50;
        QTest::newRow("300 W at 60 rpm") << true << 300.0 << 60 << 300 / 0.98 / 60;
        // At 0 rpm the division by rpm has no finite result, and the expected value is 0.
        QTest::newRow("watts at 0 rpm give 0 kgfm") << true << 100.0 << 0 << 0.0;
        QTest::newRow("2 kgfm at 50 rpm") << false << 2.0 << 50 << 98.0;
        // 2 × 0.98 × 60 must equal the literal 117.6 exactly, because the comparison below uses ==
        // and not a tolerance.
        QTest::newRow("2 kgfm at 60 rpm") << false << 2.0 << 60 << 117.6;
    }
    void conversoesDeCarga()
    {
        QFETCH(bool, paraKgfm);
        QFETCH(double, valor);
        QFETCH(int, rpm);
        QFETCH(double, esperado);
        const double r = paraKgfm ? KgfmDeWatts(valor, rpm) : WattsDeKgfm(valor, rpm);
        // Bit for bit: load / 0.98 / rpm and kgfm x 0.98 x rpm, in that order.
        QVERIFY2(r == esperado, qPrintable(QString::number(r, 'g', 17)));
    }

    void exemplosArredondados()
    {
        // 100 / 0.98 / 60 = 1.70068…, which prints as 1.7007 with four decimals; 98 / 0.98 / 60 =
        // 1.66666…, which prints as 1.6667.
        QCOMPARE(QString::number(KgfmDeWatts(100, 60), 'f', 4), QStringLiteral("1.7007"));
        QCOMPARE(QString::number(KgfmDeWatts(98, 60), 'f', 4), QStringLiteral("1.6667"));
    }

    void vo2DaCarga_data()
    {
        QTest::addColumn<int>("ergometro");
        QTest::addColumn<QString>("individuo");
        QTest::addColumn<double>("carga");
        QTest::addColumn<double>("inclinacao");
        QTest::addColumn<int>("tempo");
        QTest::addColumn<double>("peso");
        QTest::addColumn<QString>("vo2");
        QTest::newRow("cycle ATIVO 100 W 70 kg")
            << 1 << "ATIVO" << 100.0 << 0.0 << 60 << 70.0 << "21.43";
        // The ATIVO and CICLISTA rows at 100 W differ by 4.29, the same value the ATIVO recovery
        // row gives at zero load.
        QTest::newRow("cycle CICLISTA 100 W 70 kg")
            << 1 << "CICLISTA" << 100.0 << 0.0 << 60 << 70.0 << "17.14";
        QTest::newRow("cycle in recovery") << 1 << "ATIVO" << 0.0 << 0.0 << 60 << 70.0 << "4.29";
        QTest::newRow("CICLISTA in recovery")
            << 1 << "CICLISTA" << 0.0 << 0.0 << 60 << 70.0 << "0.00";
        QTest::newRow("treadmill 10 km/h 2 % at 600 s")
            << 2 << "ATIVO" << 10.0 << 2.0 << 600 << 70.0 << "33.61";
        // A weight of zero must give 0 and not infinity or NaN.
        QTest::newRow("cycle, weight 0 stores 0")
            << 1 << "ATIVO" << 100.0 << 0.0 << 60 << 0.0 << "0.00";
    }
    void vo2DaCarga()
    {
        QFETCH(int, ergometro);
        QFETCH(QString, individuo);
        QFETCH(double, carga);
        QFETCH(double, inclinacao);
        QFETCH(int, tempo);
        QFETCH(double, peso);
        QFETCH(QString, vo2);
        TProtocolo p;
        p.TipoErgometro = ergometro;
        TDados d;
        d.Individuo = individuo;
        d.Peso = peso;
        TAmostra a;
        a.Carga = carga;
        a.Inclinacao = inclinacao;
        a.TempoTotal = tempo;
        // Only the two-decimal text is compared, so differences smaller than the rounding do not
        // fail the test.
        QCOMPARE(QString::number(CalcularVO2RelCarga(p, d, a), 'f', 2), vo2);
    }

    void arredondarPar_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<int>("esperado");
        // Halves round to the even neighbour (2.5 → 2, 3.5 → 4, -0.5 → 0), while 2.51 is above the
        // half and rounds up.
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("3.5") << 3.5 << 4;
        QTest::newRow("2.51") << 2.51 << 3;
        QTest::newRow("-0.5") << -0.5 << 0;
    }
    void arredondarPar()
    {
        QFETCH(double, valor);
        QFETCH(int, esperado);
        QCOMPARE(ArredondarPar(valor), esperado);
    }

    void dividirNuncaDaInfinitoNemNaN()
    {
        QCOMPARE(Dividir(1, 0), 0.0);
        QCOMPARE(Dividir(0, 0), 0.0);
        // The quotient overflows to infinity, and it must also come back as 0, like a zero divisor
        // does.
        QCOMPARE(Dividir(std::numeric_limits<double>::max(), 1e-300), 0.0);
        QCOMPARE(Dividir(6, 3), 2.0);
    }

    void idade_data()
    {
        QTest::addColumn<double>("anos");
        QTest::addColumn<int>("idade");
        QTest::newRow("30.00") << 30.0 << 30;
        QTest::newRow("30.95") << 30.95 << 30;
        // 30.95 × 365.6 rounds to 11315 days and gives 30; 30.96 × 365.6 rounds to 11319 days and
        // gives 31. The age therefore steps up between these two day counts, not at the half year
        // (0.50 still gives 0).
        QTest::newRow("30.96") << 30.96 << 31;
        QTest::newRow("34.95") << 34.95 << 34;
        QTest::newRow("34.96") << 34.96 << 35;
        QTest::newRow("0.50") << 0.5 << 0;
        // A birth date after today gives no negative age.
        QTest::newRow("-1.50 (future birth date)") << -1.5 << 0;
        QTest::newRow("-30.96 (future birth date)") << -30.96 << 0;
    }
    void idade()
    {
        QFETCH(double, anos);
        QFETCH(int, idade);
        // Whole days, as between two dates.
        const qint64 dias = qint64(std::llround(anos * 365.6));
        // The day-count function and the date-based one must agree for the same interval.
        QCOMPARE(CalcularIdadeDias(double(dias)), idade);
        const QDate hoje(2024, 6, 15);
        QCOMPARE(CalcularIdade(hoje.addDays(-dias), hoje), idade);
    }

    void idadeComLocaleDeVirgula()
    {
        // Qt programs on Unix take the user's C locale; a Brazilian one writes numbers with a
        // decimal comma. The age must not change with it.
        const std::string anterior = std::setlocale(LC_NUMERIC, nullptr);
        bool virgula = false;
        // Locale names differ between systems, so the loop tries several spellings and stops at
        // the first one that is installed and uses a comma.
        for (const char *nome : {"pt_BR.UTF-8", "pt_BR.utf8", "de_DE.UTF-8", "de_DE.utf8"})
            if (std::setlocale(LC_NUMERIC, nome) && *std::localeconv()->decimal_point == ',') {
                virgula = true;
                break;
            }
        if (!virgula) {
            std::setlocale(LC_NUMERIC, anterior.c_str());
            QSKIP("no locale with a decimal comma is installed");
        }
        const int idade31 = CalcularIdadeDias(11319); // 30.96 years
        const int idade30 = CalcularIdadeDias(11315); // 30.95 years
        // The locale is restored before the comparisons, because a failing QCOMPARE returns from
        // the slot and would otherwise leave the comma locale set for later tests.
        std::setlocale(LC_NUMERIC, anterior.c_str());
        QCOMPARE(idade31, 31);
        QCOMPARE(idade30, 30);
    }

    // The rows come from the shared helper TabelaLinhaEditor, which provides the ergometro,
    // unidade, carga, watts and kgfm columns read below.
    void linhaDoEditorNaAmostra_data() { TabelaLinhaEditor(); }
    void linhaDoEditorNaAmostra()
    {
        QFETCH(int, ergometro);
        QFETCH(QString, unidade);
        QFETCH(double, carga);
        QFETCH(double, watts);
        QFETCH(double, kgfm);
        TProtocolo p;
        p.TipoErgometro = ergometro;
        p.UnidCarga = unidade;
        // Only ergometer type 1 gets 60 rpm; the others get 0.
        p.Rpm = ergometro == 1 ? 60 : 0;
        TAmostra a;
        AplicarLinhaEditor(a, p, carga, 1.5, 50, 140);
        QVERIFY(std::abs(a.Carga - watts) < 1e-9);
        QVERIFY(std::abs(a.CargaKgfm - kgfm) < 1e-9);
        QCOMPARE(a.Inclinacao, 1.5);
        QCOMPARE(a.VE, 50.0);
        QCOMPARE(a.VE4, 0.625);
        QCOMPARE(a.FC, quint16(140));
        // The load read back in the protocol's unit must equal the value that was entered, so the
        // conversion to watts and kgfm must round-trip.
        QCOMPARE(CargaNaUnidade(a, p), carga);
    }
};

// The test runs without a GUI application object, so it needs no display.
QTEST_GUILESS_MAIN(TestFormulas)
#include "tst_formulas.moc"
