#pragma once
// Number and text formats of the program, all with the decimal comma. One function per pattern
// family so every caller shows a quantity the same way.
#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

namespace Formato
{
// printf-like patterns with the decimal comma: "%6.1f" -> "  12,3", "%3d" -> "  7",
// "%10.4f", "%4.1f", "%6.2f". Only %[width][.prec]f and %[width]d (and %2.2d) are supported.
QString printf(const char *pattern, double value);
QString printf(const char *pattern, int value);
// The same, trimmed of leading and trailing blanks.
QString printfTrim(const char *pattern, double value);

// Display masks: "##0.0", "#00", "0.00", "#,##0.00" (thousands separator "." in the output).
QString mascara(const QString &mask, double value);

// Rounding. Patterns (printf, printfTrim) round the exact binary value of the double to the
// nearest, as C printf does. Masks, `numero` and `geral` first take the value to 15 significant
// decimal digits and then round that decimal text half away from zero, as the platform's
// display formats do (so 0.25 with one decimal gives "0,3" there). A value that rounds to zero
// never shows a minus sign.

// Fixed notation with thousands separators and `decimais` decimals: numero(1234.5, 2) ==
// "1.234,50".
QString numero(double value, int decimais);
// Shortest decimal text with up to 15 significant digits, no thousands separator, no trailing
// zeros, decimal comma; an exponent ("1,5E-7", "1E20") only below 1E-5 or from 1E15 on.
QString geral(double value);

// "mm:ss" from seconds, two digits each, minutes not truncated past 99 ("%2.2d:%2.2d").
QString minutosSegundos(int segundos);

// Dates: "dd/mm/yyyy" from a day count since 1899-12-30 and back.
QString data(double diasDesde1899);
QString data(const QDate &data);
// Parses "dd/mm/yyyy" (also d/m/yyyy; a two-digit year is taken in the current century);
// nullopt when it is not a valid date.
std::optional<QDate> lerData(const QString &texto);

// Parses a number typed with a decimal comma (a point is also accepted); nullopt when the text
// does not convert (empty, letters, two separators...). Blanks around it are ignored; an
// exponent ("1,5E3") is accepted.
inline std::optional<double> lerNumero(const QString &texto);
// Decimal integer with optional sign, blanks around it ignored; nullopt when it does not convert
// or does not fit an int.
inline std::optional<int> lerInteiro(const QString &texto);
} // namespace Formato

// The two parsers are inline so that the settings store (which sits below the data library)
// reads numbers by the same rule.
namespace Formato::detalhe
{
inline bool digito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
// Consumes digits from position i; returns how many.
inline int digitos(const QString &t, qsizetype &i)
{
    int n = 0;
    while (i < t.size() && digito(t[i])) {
        ++i;
        ++n;
    }
    return n;
}
inline void sinal(const QString &t, qsizetype &i)
{
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
}
} // namespace Formato::detalhe

inline std::optional<double> Formato::lerNumero(const QString &texto)
{
    using namespace detalhe;
    QString t = texto.trimmed();
    qsizetype i = 0;
    sinal(t, i);
    int n = digitos(t, i);
    if (i < t.size() && (t[i] == QLatin1Char(',') || t[i] == QLatin1Char('.'))) {
        t[i] = QLatin1Char('.');
        ++i;
        n += digitos(t, i);
    }
    if (n == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        sinal(t, i);
        if (digitos(t, i) == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || v - v != 0) // rejects overflow to infinity
        return std::nullopt;
    return v;
}

inline std::optional<int> Formato::lerInteiro(const QString &texto)
{
    using namespace detalhe;
    const QString t = texto.trimmed();
    qsizetype i = 0;
    sinal(t, i);
    if (digitos(t, i) == 0 || i != t.size())
        return std::nullopt;
    bool ok = false;
    const int v = QLocale::c().toInt(t, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}
