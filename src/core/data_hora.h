#pragma once
// Date-time values as the records store them: days since 1899-12-30, the time of day as the
// fraction (for days before that date the fraction still counts forward from midnight, so
// -1.25 is 1899-12-29 06:00). Local time. Values outside 0001-01-01 .. 9999-12-31 (and values
// that are not finite) read as no date.
#include <QDate>
#include <QDateTime>

QDateTime paraDataHora(double valor);
double deDataHora(const QDateTime &dataHora);
QDate paraData(double valor);     // the day only
double deData(const QDate &data); // midnight of that day
