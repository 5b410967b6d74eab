#include "core/data_hora.h"

#include <cmath>

namespace
{
const QDate &dataBase()
{
    static const QDate base(1899, 12, 30);
    return base;
}
constexpr qint64 MsPorDia = 86400000;
// Values of the days from 0001-01-01 to 9999-12-31; any other number (an enormous one would not
// even convert to a day count) is no date.
constexpr double PrimeiroDia = -693593;
constexpr double DepoisDoUltimoDia = 2958466;
bool noAlcance(double valor)
{
    return valor >= PrimeiroDia && valor < DepoisDoUltimoDia;
}
} // namespace

QDateTime paraDataHora(double valor)
{
    if (!noAlcance(valor))
        return {};
    double dias = std::trunc(valor);
    qint64 ms = std::llround(std::fabs(valor - dias) * MsPorDia);
    if (ms >= MsPorDia) { // rounding reached the next midnight
        ms -= MsPorDia;
        dias += valor < 0 ? -1 : 1;
    }
    return QDateTime(dataBase().addDays(qint64(dias)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

double deDataHora(const QDateTime &dataHora)
{
    if (!dataHora.isValid())
        return 0;
    const double dias = double(dataBase().daysTo(dataHora.date()));
    const double fracao = double(dataHora.time().msecsSinceStartOfDay()) / MsPorDia;
    return dias < 0 ? dias - fracao : dias + fracao;
}

QDate paraData(double valor)
{
    if (!noAlcance(valor))
        return {};
    return dataBase().addDays(qint64(std::trunc(valor)));
}

double deData(const QDate &data)
{
    return data.isValid() ? double(dataBase().daysTo(data)) : 0;
}
