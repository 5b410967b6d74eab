#pragma once
// Age in whole years as the program counts it: years of 365.6 days, and a remaining fraction of
// a year of 11.5 months or more (0.96 year and up) counts as the next birthday.
#include <QDate>

// Age on `hoje` of a person born on `nascimento`; 0 for a birth date after `hoje`.
int CalcularIdade(const QDate &nascimento, const QDate &hoje);
// The same from the number of days lived (0 when not positive).
int CalcularIdadeDias(double dias);
