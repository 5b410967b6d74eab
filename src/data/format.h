#pragma once
// Number and text formats of the program, all with the decimal comma. One function per pattern
// family so every caller shows a quantity the same way.
#include <QString>
#include <optional>

namespace Formato {
// printf-like patterns with the decimal comma: "%6.1f" -> "  12,3", "%3d" -> "  7",
// "%10.4f", "%4.1f", "%6.2f". Only %[width][.prec]f and %[width]d (and %2.2d) are supported.
QString printf(const char *pattern, double value);
QString printf(const char *pattern, int value);
// The same, trimmed of leading and trailing blanks.
QString printfTrim(const char *pattern, double value);

// Display masks: "##0.0", "#00", "0.00", "#,##0.00" (thousands separator "." in the output).
QString mascara(const QString &mask, double value);

// "mm:ss" from seconds, two digits each, minutes not truncated past 99 ("%2.2d:%2.2d").
QString minutosSegundos(int segundos);

// Dates: "dd/mm/yyyy" from a day count since 1899-12-30 and back.
QString data(double diasDesde1899);

// Parses a number typed with a decimal comma (a point is also accepted); nullopt when the text
// does not convert (empty, letters, two separators...).
std::optional<double> lerNumero(const QString &texto);
std::optional<int> lerInteiro(const QString &texto);
} // namespace Formato
