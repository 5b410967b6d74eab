// Record clearing, small text and number helpers, date-time values and quantity codes.
#include "data/records.h"

#include <QDateTime>
#include <QTest>
#include <limits>
#include <memory>

// QtTest runs each private slot as a test; a slot ending in _data fills rows for the slot of the
// same name, and QFETCH reads that row's columns there.
class TstRecords : public QObject
{
    Q_OBJECT
private slots:
    void limparDadosCabecalho();
    void limparDadosAmostras_data();
    void limparDadosAmostras();
    void limparEstagios();
    void formatarZeros_data();
    void formatarZeros();
    void direitaStr();
    void versaoArquivo();
    void preencherWords();
    void montarWord();
    void soDigitos();
    void dataHora_data();
    void dataHora();
    void dataHoraForaDoAlcance_data();
    void dataHoraForaDoAlcance();
    void dataHoraNosLimites();
    void camposAmostra();
    void valorCampoIdaEVolta();
    void gravarCampoInteiro_data();
    void gravarCampoInteiro();
};

namespace
{
// TDados is large (the whole sample array): keep it off the stack.
std::unique_ptr<TDados> dadosPreenchidos()
{
    auto d = std::make_unique<TDados>();
    d->NumAmostras = 3;
    d->Avaliacao = 12;
    d->Avaliador = "ANA";
    d->Sexo = 'F';
    d->Peso = 70.5;
    d->FCLimiar = 160;
    d->VO2Maximo = 45.2;
    d->Obs = "x";
    // The loop runs from 0 to MaxAmostras inclusive, so the array has MaxAmostras + 1 entries.
    // Each sample is filled from its index (sample 2: VE 2.5, FC 102, TempoTotal 20), so a sample
    // left alone can be told apart from a cleared one, which reads 0; VE is never 0 here, so even
    // sample 0 is distinguishable.
    for (int i = 0; i <= MaxAmostras; ++i) {
        d->Amostras[i].SeqAmostra = i;
        d->Amostras[i].VE = i + 0.5;
        d->Amostras[i].FC = quint16(100 + i % 50);
        d->Amostras[i].TempoTotal = 10 * i;
    }
    return d;
}
} // namespace

void TstRecords::limparDadosCabecalho()
{
    auto d = dadosPreenchidos();
    // LimparDados stamps Data with the current time, so the test reads the clock before and after
    // the call and accepts any value in between.
    const double antes = deDataHora(QDateTime::currentDateTime());
    LimparDados(*d, 1, 0, MaxAmostras);
    const double depois = deDataHora(QDateTime::currentDateTime());
    QVERIFY(d->Data >= antes && d->Data <= depois);
    QCOMPARE(d->Sexo, QChar(' '));
    QCOMPARE(d->NumAmostras, 0);
    QCOMPARE(d->Avaliacao, 0);
    QCOMPARE(d->FCLimiar, quint16(0));
    QCOMPARE(d->VO2Maximo, 0.0);
    QVERIFY(d->Avaliador.isEmpty() && d->Obs.isEmpty());
    QCOMPARE(d->Amostras[2].VE, 2.5); // mode 1 leaves the samples alone
}

// Columns: the clearing mode, the first and last sample passed, the index range expected cleared,
// and whether the header is expected reset.
void TstRecords::limparDadosAmostras_data()
{
    QTest::addColumn<int>("modo");
    QTest::addColumn<int>("primeira");
    QTest::addColumn<int>("ultima");
    QTest::addColumn<int>("limpasDe"); // first cleared index, -1 for none
    QTest::addColumn<int>("limpasAte");
    QTest::addColumn<bool>("cabecalhoLimpo");
    QTest::newRow("mode 2 range") << 2 << 5 << 9 << 5 << 9 << false;
    // When the last index is below the first, no sample is cleared.
    QTest::newRow("mode 2 last below first") << 2 << 9 << 5 << -1 << -1 << false;
    QTest::newRow("mode 2 single") << 2 << 7 << 7 << 7 << 7 << false;
    // Indices past the array are clamped to MaxAmostras, so clearing runs from 1400 to the end;
    // this row holds only while MaxAmostras is at least 1400.
    QTest::newRow("mode 2 out of range clamped")
        << 2 << 1400 << 5000 << 1400 << MaxAmostras << false;
    // Mode 3 clears the samples and also resets the header.
    QTest::newRow("mode 3 all") << 3 << 0 << MaxAmostras << 0 << MaxAmostras << true;
    // An unknown mode changes neither the samples nor the header.
    QTest::newRow("unknown mode") << 4 << 0 << MaxAmostras << -1 << -1 << false;
}

void TstRecords::limparDadosAmostras()
{
    QFETCH(int, modo);
    QFETCH(int, primeira);
    QFETCH(int, ultima);
    QFETCH(int, limpasDe);
    QFETCH(int, limpasAte);
    QFETCH(bool, cabecalhoLimpo);
    auto d = dadosPreenchidos();
    LimparDados(*d, modo, primeira, ultima);
    for (int i = 0; i <= MaxAmostras; ++i) {
        // Combines the expected range with the -1 marker: when limpasDe is negative, no index
        // counts as cleared.
        const bool limpa = limpasDe >= 0 && i >= limpasDe && i <= limpasAte;
        const TAmostra &a = d->Amostras[i];
        if (limpa) {
            QVERIFY2(a.SeqAmostra == 0 && a.VE == 0 && a.FC == 0 && a.TempoTotal == 0,
                     qPrintable(QString("sample %1 not cleared").arg(i)));
        } else {
            QVERIFY2(a.SeqAmostra == i && a.VE == i + 0.5 && a.TempoTotal == 10 * i,
                     qPrintable(QString("sample %1 changed").arg(i)));
        }
    }
    // NumAmostras starts at 3 and Avaliador at a non-empty name, so each is empty or zero only
    // when the header was cleared.
    QCOMPARE(d->NumAmostras == 0, cabecalhoLimpo);
    QCOMPARE(d->Avaliador.isEmpty(), cabecalhoLimpo);
}

void TstRecords::limparEstagios()
{
    TProtocolo p;
    // Stages are indexed from 1 to MaxEstagios inclusive, and stage i gets load 25 * i.
    for (int i = 1; i <= MaxEstagios; ++i) {
        p.Estagios[i].Duracao = 2;
        p.Estagios[i].Carga = 25.0 * i;
        p.Estagios[i].InclinacaoIncr = 1;
    }
    // Clearing from stage 4 keeps stages 1 to 3; stage 3 keeps its load of 25 * 3 = 75.
    LimparEstagios(p, 4);
    QCOMPARE(p.Estagios[3].Carga, 75.0);
    for (int i = 4; i <= MaxEstagios; ++i)
        QVERIFY(p.Estagios[i].Duracao == 0 && p.Estagios[i].Carga == 0 &&
                p.Estagios[i].InclinacaoIncr == 0);
    // A start above MaxEstagios clears nothing and must not write outside the array.
    LimparEstagios(p, MaxEstagios + 1); // nothing to clear
    QCOMPARE(p.Estagios[3].Carga, 75.0);
}

void TstRecords::formatarZeros_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("d");
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("5") << 2 << 0 << 5.0 << "05";
    QTest::newRow("7") << 2 << 0 << 7.0 << "07";
    QTest::newRow("12") << 2 << 0 << 12.0 << "12";
    // n is the output width: 123 in width 2 gives "23", because the rightmost n characters are
    // kept.
    QTest::newRow("123 keeps the right") << 2 << 0 << 123.0 << "23";
    // The thousands dot counts toward the width: 1234 becomes "1.234", which is padded to 6 as
    // "01.234".
    QTest::newRow("thousands separator") << 6 << 0 << 1234.0 << "01.234";
    // d is the number of decimals, and the separator is a comma: 3.25 with one decimal gives
    // "3,3", which is padded to 5 as "003,3".
    QTest::newRow("decimals") << 5 << 1 << 3.25 << "003,3";
    QTest::newRow("width 0") << 0 << 0 << 5.0 << "";
}

void TstRecords::formatarZeros()
{
    QFETCH(int, n);
    QFETCH(int, d);
    QFETCH(double, valor);
    QFETCH(QString, esperado);
    QCOMPARE(FormatarZeros(n, d, valor), esperado);
}

void TstRecords::direitaStr()
{
    // Returns the rightmost k characters. A k longer than the string returns the whole string, and
    // a k of zero or below returns an empty string.
    QCOMPARE(DireitaStr("COM12", 2), QString("12"));
    QCOMPARE(DireitaStr("ab", 5), QString("ab"));
    QCOMPARE(DireitaStr("ab", 0), QString());
    QCOMPARE(DireitaStr("ab", -1), QString());
}

void TstRecords::versaoArquivo()
{
    // The version must have four dot-separated parts, each a valid unsigned integer, and its first
    // two parts must begin VENTRIX_VERSION.
    const QStringList partes = VersaoArquivo().split('.');
    QCOMPARE(partes.size(), 4);
    for (const QString &p : partes) {
        bool ok = false;
        p.toUInt(&ok);
        QVERIFY2(ok, qPrintable(VersaoArquivo()));
    }
    QVERIFY(QString(VENTRIX_VERSION).startsWith(partes[0] + '.' + partes[1]));
}

void TstRecords::preencherWords()
{
    quint16 cells[6] = {1, 1, 1, 1, 1, 1};
    // Writes exactly the given count of words starting at the pointer. Starting at cells + 1 with
    // a count of 3 fills indices 1 to 3, and the neighbours stay 1.
    PreencherWords(cells + 1, 3, 0xABCD);
    const quint16 esperado[6] = {1, 0xABCD, 0xABCD, 0xABCD, 1, 1};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(cells[i], esperado[i]);
    // A count of zero or below writes nothing.
    PreencherWords(cells, 0, 9);
    PreencherWords(cells, -2, 9);
    QCOMPARE(cells[0], quint16(1));
}

void TstRecords::montarWord()
{
    // The first argument is the high byte and the second the low byte: 1 * 256 + 44 = 300.
    QCOMPARE(MontarWord(1, 44), quint16(300));
    QCOMPARE(MontarWord(0xFF, 0xFF), quint16(65535));
    QCOMPARE(MontarWord(0, 7), quint16(7));
}

void TstRecords::soDigitos()
{
    // Keeps only the digits, in their original order.
    QCOMPARE(SoDigitos("COM12 "), QString("12"));
    QCOMPARE(SoDigitos("/dev/ttyUSB0"), QString("0"));
    QCOMPARE(SoDigitos("abc"), QString());
}

void TstRecords::dataHora_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QDateTime>("dataHora");
    // A value counts days from 1899-12-30, with the fraction as the time of day: 1.5 is the next
    // day plus half a day, so 12:00 on 1899-12-31.
    QTest::newRow("origin") << 0.0 << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    QTest::newRow("noon next day") << 1.5 << QDateTime(QDate(1899, 12, 31), QTime(12, 0));
    QTest::newRow("modern") << 39512.75 << QDateTime(QDate(2008, 3, 5), QTime(18, 0));
    // For negative values, the whole part moves back in days and the fraction's magnitude gives
    // the time: -1.25 is 1899-12-29 plus 0.25 of a day, so 06:00.
    QTest::newRow("before origin") << -1.25 << QDateTime(QDate(1899, 12, 29), QTime(6, 0));
}

void TstRecords::dataHora()
{
    QFETCH(double, valor);
    QFETCH(QDateTime, dataHora);
    QCOMPARE(paraDataHora(valor), dataHora);
    // Converting back must give exactly the same double, so the time of day must survive the round
    // trip without drift.
    QCOMPARE(deDataHora(dataHora), valor);
    QCOMPARE(paraData(valor), dataHora.date());
    // deData gives the whole-day count from the origin, with no fraction.
    QCOMPARE(deData(dataHora.date()), double(QDate(1899, 12, 30).daysTo(dataHora.date())));
}

void TstRecords::dataHoraForaDoAlcance_data()
{
    QTest::addColumn<double>("valor");
    // Each row lies just past, or far past, the limits checked in dataHoraNosLimites, or is not
    // finite. The conversions must return invalid values instead of wrapping around.
    QTest::newRow("after 9999-12-31") << 2958466.0;
    QTest::newRow("far future") << 1e11;
    QTest::newRow("before 0001-01-01") << -693594.0;
    QTest::newRow("far past") << -1e11;
    QTest::newRow("beyond any day count") << 1e300;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
}

void TstRecords::dataHoraForaDoAlcance()
{
    QFETCH(double, valor);
    QVERIFY(!paraData(valor).isValid());
    QVERIFY(!paraDataHora(valor).isValid());
}

void TstRecords::dataHoraNosLimites()
{
    // -693593 is the earliest valid day count and 2958465.5 falls within the last valid day, so
    // one whole day beyond either limit is invalid.
    QCOMPARE(paraData(-693593.0), QDate(1, 1, 1));
    QCOMPARE(paraDataHora(2958465.5), QDateTime(QDate(9999, 12, 31), QTime(12, 0)));
}

void TstRecords::camposAmostra()
{
    QCOMPARE(NomeCampoAmostra(0), QString("SeqAmostra"));
    QCOMPARE(NomeCampoAmostra(1), QString("Carga"));
    QCOMPARE(NomeCampoAmostra(9), QString("DifVE"));
    QCOMPARE(NomeCampoAmostra(13), QString("FC"));
    QCOMPARE(NomeCampoAmostra(31), QString("PFCLimiar"));
    QCOMPARE(NomeCampoAmostra(32), QString("TempoTotal"));
    // Codes run from 0 to NumCamposAmostra - 1; any other code has no name.
    QCOMPARE(NomeCampoAmostra(33), QString());
    QCOMPARE(NomeCampoAmostra(-1), QString());
    for (int c = 0; c < NumCamposAmostra; ++c)
        QCOMPARE(CodigoCampoAmostra(NomeCampoAmostra(c)), c);
    // Name lookup is case-sensitive, and an unknown name gives -1.
    QCOMPARE(CodigoCampoAmostra("fc"), -1);
    // Codes 0, 13, 14 and 32 are integer fields; 1 and 31 are not, and an out-of-range code
    // reports false.
    QVERIFY(CampoInteiro(0) && CampoInteiro(13) && CampoInteiro(14) && CampoInteiro(32));
    QVERIFY(!CampoInteiro(1) && !CampoInteiro(31) && !CampoInteiro(33));
}

void TstRecords::valorCampoIdaEVolta()
{
    // Writing a distinct value through every code and reading the struct member directly
    // proves each code reaches the field of that name.
    TAmostra a;
    for (int c = 0; c < NumCamposAmostra; ++c)
        GravarCampo(a, c, 10 + c + (CampoInteiro(c) ? 0 : 0.5));
    QCOMPARE(a.SeqAmostra, 10);
    QCOMPARE(a.Carga, 11.5);
    QCOMPARE(a.DifVE4, 22.5);
    QCOMPARE(a.FC, quint16(23));
    QCOMPARE(a.DifFC, qint16(24));
    QCOMPARE(a.PFCMaxima, 25.5);
    QCOMPARE(a.R, 34.5);
    QCOMPARE(a.PFCLimiar, 41.5);
    QCOMPARE(a.TempoTotal, 42);
    for (int c = 0; c < NumCamposAmostra; ++c)
        QCOMPARE(ValorCampo(a, c), 10 + c + (CampoInteiro(c) ? 0 : 0.5));
    // Reading an unknown code gives 0, and writing one leaves every member unchanged.
    QCOMPARE(ValorCampo(a, 33), 0.0);
    GravarCampo(a, 33, 5); // ignored
    GravarCampo(a, -1, 5);
    QCOMPARE(a.SeqAmostra, 10);
}

void TstRecords::gravarCampoInteiro_data()
{
    QTest::addColumn<int>("codigo");
    QTest::addColumn<double>("valor");
    QTest::addColumn<double>("lido");
    // Integer fields round half away from zero (150.5 to 151, -2.5 to -3) and saturate at their
    // type's range instead of wrapping.
    QTest::newRow("FC rounds half up") << 13 << 150.5 << 151.0;
    QTest::newRow("FC saturates high") << 13 << 70000.0 << 65535.0;
    QTest::newRow("FC saturates at zero") << 13 << -3.0 << 0.0;
    QTest::newRow("DifFC negative half away") << 14 << -2.5 << -3.0;
    QTest::newRow("DifFC saturates low") << 14 << -40000.0 << -32768.0;
    QTest::newRow("TempoTotal") << 32 << 59.4 << 59.0;
}

void TstRecords::gravarCampoInteiro()
{
    QFETCH(int, codigo);
    QFETCH(double, valor);
    QFETCH(double, lido);
    TAmostra a;
    GravarCampo(a, codigo, valor);
    QCOMPARE(ValorCampo(a, codigo), lido);
}

// No QApplication is created, because these tests need no event loop.
QTEST_APPLESS_MAIN(TstRecords)
#include "tst_records.moc"
