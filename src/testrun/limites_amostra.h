#pragma once
// How far each value of a sample can plausibly go, stated once: the threshold editor refuses a
// typed cell beyond these limits, and a sample read back from a test journal is checked
// against the same limits before it can reach the analysis and the database (a journal is
// outside input: a forged load of 1e300 must never become a stored VO2).
#include "data/records.h"

#include <QString>
#include <limits>

namespace LimitesAmostra
{
// The load in the protocol's unit (watts, kgfm or km/h) and the ventilation (l/min): what the
// editor's five integer digits and two decimals hold.
constexpr double CargaMaxima = 99999.99;
constexpr double VEMaxima = 99999.99;
// Incline of the treadmill, percent.
constexpr double InclinacaoMaxima = 100;
// Heart rate: what the stored 16-bit field holds.
constexpr double FCMaxima = std::numeric_limits<quint16>::max();
} // namespace LimitesAmostra

// The reason sample `a` of a test on `protocolo` is not plausible ("a Carga de 1E300 está fora
// do limite de 0 a 99999,99 watts"), or an empty text when every value it carries is within the
// limits: the load in the protocol's unit, the other unit's load (the conversion of the limit at
// the protocol's RPM on a cycle), the incline, VE, VEMed, VE4 and FC. A value read from outside
// must first be checked to fit its field (a 16-bit heart rate would clip 1e300 to 65535).
QString ForaDosLimitesAmostra(const TAmostra &a, const TProtocolo &protocolo);
