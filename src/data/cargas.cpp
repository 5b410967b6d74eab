/*
 * Converts cycle-ergometer loads between watts and kgfm at a cadence.
 */
#include "data/cargas.h"

double KgfmDeWatts(double watts, int rpm)
{
    return rpm != 0 ? watts / WattsPorKgfmRpm / rpm : 0.0;
}

double WattsDeKgfm(double kgfm, int rpm)
{
    return kgfm * WattsPorKgfmRpm * rpm;
}
