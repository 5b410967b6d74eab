#include "testrun/idade.h"

#include "testrun/formulas.h"

#include <QString>

int CalcularIdadeDias(double dias)
{
    // A birth date after today (stored before such dates were refused, or a clock set back)
    // is no age at all: 0, never a negative age.
    if (!(dias > 0))
        return 0;
    constexpr double DiasPorAno = 365.6;
    constexpr double DiasPorMes = 30.47;
    // The years are written with two decimals; the whole part and the hundredths are then
    // read back from that text, so the rounding is that of the two-decimal figure. The text is
    // always written with a decimal point, whatever the C library's numeric locale says (a
    // Brazilian locale would give a comma and break the reading back).
    const QString s = QString::number(dias / DiasPorAno, 'f', 2);
    const qsizetype ponto = s.indexOf(QLatin1Char('.'));
    const int inteiro = s.left(ponto).toInt();
    const int centesimos = s.mid(ponto + 1, 2).toInt();
    const int meses = ArredondarPar(centesimos * DiasPorAno / 100 / DiasPorMes);
    return inteiro + (meses == 12 ? 1 : 0);
}

int CalcularIdade(const QDate &nascimento, const QDate &hoje)
{
    if (!nascimento.isValid() || !hoje.isValid())
        return 0;
    return CalcularIdadeDias(double(nascimento.daysTo(hoje)));
}
