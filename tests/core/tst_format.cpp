// Number, time and date texts with the decimal comma.
#include "core/format.h"
#include "data/records.h"

#include <QTest>

// Each check is a _data slot that fills rows, plus a slot of the same name that QTest runs once
// per row, reading it with QFETCH.
class TstFormat : public QObject
{
    Q_OBJECT
private slots:
    void printfDouble_data();
    void printfDouble();
    void printfInteiro_data();
    void printfInteiro();
    void mascara_data();
    void mascara();
    void numeroComMilhares_data();
    void numeroComMilhares();
    void geral_data();
    void geral();
    void minutosSegundos_data();
    void minutosSegundos();
    void datas();
    void lerData_data();
    void lerData();
    void lerNumero_data();
    void lerNumero();
    void lerInteiro_data();
    void lerInteiro();
};

// Rows of pattern, double and expected text. The decimal comma replaces the point, width pads on
// the left, and a value wider than the width is never cut.
void TstFormat::printfDouble_data()
{
    QTest::addColumn<QString>("padrao");
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("6.1f") << "%6.1f" << 12.34 << "  12,3";
    QTest::newRow("6.2f negative") << "%6.2f" << -3.456 << " -3,46";
    QTest::newRow("4.1f wider than width") << "%4.1f" << 12345.67 << "12345,7";
    QTest::newRow("10.4f") << "%10.4f" << 1.0 << "    1,0000";
    QTest::newRow("0.2f") << "%0.2f" << 0.5 << "0,50";
    QTest::newRow("6.0f") << "%6.0f" << 99.6 << "   100";
    QTest::newRow("no thousands separator") << "%6.1f" << 1234567.0 << "1234567,0";
    // 1.005 is stored slightly below 1.005 in binary, so %4.2f rounds it to 1,00, while the mask
    // test gives 1,01 for the same value.
    QTest::newRow("binary value rounds down") << "%4.2f" << 1.005 << "1,00";
    // -0.04 rounds to 0,0 and must lose its minus sign, leaving " 0,0" padded to width 4.
    QTest::newRow("negative rounding to zero has no sign") << "%4.1f" << -0.04 << " 0,0";
    QTest::newRow("text around") << "VE %5.1f l" << 7.25 << "VE   7,2 l";
    // A %d pattern given a double rounds it rather than truncating, so 6.5 becomes 7.
    QTest::newRow("d with a double rounds") << "%3d" << 6.5 << "  7";
    QTest::newRow("left aligned") << "%-6.1f|" << 1.0 << "1,0   |";
}

// printfTrim must equal printf with the blanks removed from both ends, checked on the same rows.
void TstFormat::printfDouble()
{
    QFETCH(QString, padrao);
    QFETCH(double, valor);
    QFETCH(QString, esperado);
    QCOMPARE(Formato::printf(padrao.toLatin1().constData(), valor), esperado);
    QCOMPARE(Formato::printfTrim(padrao.toLatin1().constData(), valor), esperado.trimmed());
}

void TstFormat::printfInteiro_data()
{
    QTest::addColumn<QString>("padrao");
    QTest::addColumn<int>("valor");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("3d") << "%3d" << 7 << "  7";
    QTest::newRow("4d") << "%4d" << 12345 << "12345";
    QTest::newRow("d") << "%d" << -42 << "-42";
    // A precision on %d sets the minimum number of digits, padded with zeros: 5 becomes 05, while
    // 100 keeps its three digits.
    QTest::newRow("2.2d pads zeros") << "%2.2d" << 5 << "05";
    QTest::newRow("2.2d wide") << "%2.2d" << 100 << "100";
    QTest::newRow("f with an int") << "%6.1f" << 3 << "   3,0";
    QTest::newRow("percent literal") << "%d%%" << 50 << "50%";
}

void TstFormat::printfInteiro()
{
    QFETCH(QString, padrao);
    QFETCH(int, valor);
    QFETCH(QString, esperado);
    QCOMPARE(Formato::printf(padrao.toLatin1().constData(), valor), esperado);
}

// In masks, # is an optional digit and 0 a forced one, a comma asks for thousands grouping shown
// as points, quoted text is literal, and semicolons split the positive, negative and zero
// sections.
void TstFormat::mascara_data()
{
    QTest::addColumn<QString>("mascara");
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("##0.0") << "##0.0" << 12.34 << "12,3";
    QTest::newRow("##0.0 zero") << "##0.0" << 0.0 << "0,0";
    // Halves round away from zero: 0.25 gives 0,3 and -0.25 gives -0,3. Below, 1.005 gives 1,01,
    // unlike printf.
    QTest::newRow("##0.0 half away from zero") << "##0.0" << 0.25 << "0,3";
    QTest::newRow("##0.0 negative half") << "##0.0" << -0.25 << "-0,3";
    QTest::newRow("##0.00 decimal half") << "##0.00" << 1.005 << "1,01";
    QTest::newRow("#00") << "#00" << 5.0 << "05";
    QTest::newRow("#00 three digits") << "#00" << 185.0 << "185";
    QTest::newRow("#00 negative") << "#00" << -7.0 << "-07";
    QTest::newRow("0.00") << "0.00" << 1.756 << "1,76";
    QTest::newRow("#0.000") << "#0.000" << 0.0123 << "0,012";
    QTest::newRow("####0") << "####0" << 123456.0 << "123456";
    QTest::newRow("#,##0.00") << "#,##0.00" << 1234567.891 << "1.234.567,89";
    QTest::newRow("#,##0.00 small") << "#,##0.00" << 12.0 << "12,00";
    QTest::newRow("###0.0000") << "###0.0000" << 0.5 << "0,5000";
    QTest::newRow("optional decimals") << "0.0#" << 2.5 << "2,5";
    // Without a 0 before the point the integer part may vanish, so 0.5 prints as ,50.
    QTest::newRow("no forced integer") << "#.00" << 0.5 << ",50";
    // -0.01 rounds to zero at one decimal, and the result carries no sign.
    QTest::newRow("rounds to zero without sign") << "##0.0" << -0.01 << "0,0";
    QTest::newRow("literal suffix") << "##0.0' kg'" << 70.0 << "70,0 kg";
    QTest::newRow("negative section") << "0.0;(0.0)" << -1.5 << "(1,5)";
    // With three sections a zero value takes the third, which here is only literal text.
    QTest::newRow("zero section") << "0.0;-0.0;'zero'" << 0.0 << "zero";
}

void TstFormat::mascara()
{
    QFETCH(QString, mascara);
    QFETCH(double, valor);
    QFETCH(QString, esperado);
    QCOMPARE(Formato::mascara(mascara, valor), esperado);
}

// numero always groups thousands with points and keeps exactly the given number of decimals.
void TstFormat::numeroComMilhares_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<int>("decimais");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("thousands") << 1234.5 << 2 << "1.234,50";
    QTest::newRow("millions") << -1234567.0 << 0 << "-1.234.567";
    QTest::newRow("below one") << 0.126 << 2 << "0,13";
    // 999.96 at one decimal rounds to 1000,0, and the carry adds a thousands group.
    QTest::newRow("carry into a new digit") << 999.96 << 1 << "1.000,0";
    // 0.1 + 0.2 is 0.30000000000000004 in binary; the expected text requires the value to be cut
    // to 15 significant digits before it is padded to 17 decimals.
    QTest::newRow("15 significant digits") << 0.1 + 0.2 << 17 << "0,30000000000000000";
}

void TstFormat::numeroComMilhares()
{
    QFETCH(double, valor);
    QFETCH(int, decimais);
    QFETCH(QString, esperado);
    QCOMPARE(Formato::numero(valor, decimais), esperado);
}

// geral writes the shortest text. Whole numbers get no decimals, and very small or large values
// get an exponent with an uppercase E and no leading zeros.
void TstFormat::geral_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("integer") << 42.0 << "42";
    QTest::newRow("fraction") << 12.5 << "12,5";
    QTest::newRow("15 digits") << 0.1 + 0.2 << "0,3";
    QTest::newRow("negative small") << -0.00125 << "-0,00125";
    QTest::newRow("tiny") << 1.5e-7 << "1,5E-7";
    QTest::newRow("huge") << 1e20 << "1E20";
    QTest::newRow("zero") << 0.0 << "0";
}

void TstFormat::geral()
{
    QFETCH(double, valor);
    QFETCH(QString, esperado);
    QCOMPARE(Formato::geral(valor), esperado);
}

void TstFormat::minutosSegundos_data()
{
    QTest::addColumn<int>("segundos");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("59") << 59 << "00:59";
    QTest::newRow("75") << 75 << "01:15";
    QTest::newRow("3600") << 3600 << "60:00";
    // Minutes are not wrapped into hours: 6000 seconds is 100:00, and each field has at least two
    // digits.
    QTest::newRow("6000") << 6000 << "100:00";
}

void TstFormat::minutosSegundos()
{
    QFETCH(int, segundos);
    QFETCH(QString, esperado);
    QCOMPARE(Formato::minutosSegundos(segundos), esperado);
}

// Dates are day counts from 30/12/1899, so 0 is that day. A fraction of a day does not change the
// text, and an invalid QDate gives an empty text.
void TstFormat::datas()
{
    QCOMPARE(Formato::data(0.0), QString("30/12/1899"));
    QCOMPARE(Formato::data(deData(QDate(2008, 3, 5)) + 0.75), QString("05/03/2008"));
    QCOMPARE(Formato::data(QDate()), QString());
}

// Texts are read day first as dd/mm/yyyy. Surrounding blanks and one-digit fields are accepted;
// impossible days and a blank mask are not.
void TstFormat::lerData_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QDate>("esperado"); // invalid: does not convert
    QTest::newRow("dd/mm/yyyy") << "05/03/2008" << QDate(2008, 3, 5);
    QTest::newRow("short fields") << " 5/3/2008 " << QDate(2008, 3, 5);
    QTest::newRow("no such day") << "31/02/2008" << QDate();
    // 25 is no month, so a month-first text fails instead of being read the other way round.
    QTest::newRow("month first is not a date") << "03/25/2008" << QDate();
    QTest::newRow("empty mask") << "  /  /    " << QDate();
}

void TstFormat::lerData()
{
    QFETCH(QString, texto);
    QFETCH(QDate, esperado);
    const auto d = Formato::lerData(texto);
    QCOMPARE(d.has_value(), esperado.isValid());
    if (d)
        QCOMPARE(*d, esperado);
}

// Either a comma or a point is accepted as the single decimal separator, and the whole trimmed
// text must be a finite number.
void TstFormat::lerNumero_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("converte");
    QTest::addColumn<double>("valor");
    QTest::newRow("comma") << "0,5000" << true << 0.5;
    QTest::newRow("point") << "1.25" << true << 1.25;
    QTest::newRow("blanks around") << "  70,5 " << true << 70.5;
    QTest::newRow("negative") << "-3,5" << true << -3.5;
    // A separator may stand at either end, as long as there is at least one digit.
    QTest::newRow("trailing comma") << "12," << true << 12.0;
    QTest::newRow("leading comma") << ",5" << true << 0.5;
    QTest::newRow("exponent") << "1,5E3" << true << 1500.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blank") << "   " << false << 0.0;
    QTest::newRow("trailing garbage") << "12,5kg" << false << 0.0;
    QTest::newRow("two separators") << "1,2,3" << false << 0.0;
    // A point together with a comma counts as two separators and is refused, so grouped thousands
    // do not read.
    QTest::newRow("thousands separator") << "1.234,5" << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("sign only") << "-" << false << 0.0;
    QTest::newRow("comma only") << "," << false << 0.0;
    QTest::newRow("blank inside") << "1 2" << false << 0.0;
    // 1E400 overflows a double and is refused, as is the text nan.
    QTest::newRow("overflow") << "1E400" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
}

void TstFormat::lerNumero()
{
    QFETCH(QString, texto);
    QFETCH(bool, converte);
    QFETCH(double, valor);
    const auto v = Formato::lerNumero(texto);
    QCOMPARE(v.has_value(), converte);
    if (v)
        QCOMPARE(*v, valor);
}

// Only a trimmed whole integer that fits in an int converts; a decimal comma or a value past the
// int range does not.
void TstFormat::lerInteiro_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("converte");
    QTest::addColumn<int>("valor");
    QTest::newRow("plain") << "10" << true << 10;
    QTest::newRow("leading zero") << "05" << true << 5;
    QTest::newRow("signed") << "-12" << true << -12;
    QTest::newRow("blanks around") << " 3 " << true << 3;
    QTest::newRow("letter") << "x" << false << 0;
    QTest::newRow("decimal") << "1,5" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("too big") << "99999999999" << false << 0;
}

void TstFormat::lerInteiro()
{
    QFETCH(QString, texto);
    QFETCH(bool, converte);
    QFETCH(int, valor);
    const auto v = Formato::lerInteiro(texto);
    QCOMPARE(v.has_value(), converte);
    if (v)
        QCOMPARE(*v, valor);
}

// No application object is created, so these formatting calls must work without one.
QTEST_APPLESS_MAIN(TstFormat)
#include "tst_format.moc"
