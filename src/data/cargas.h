#pragma once
// Cycle-ergometer load conversions, shared by the protocol editor, the acquisition, the analysis
// and the threshold editor: watts = kgfm x 0.98 x rpm.
constexpr double WattsPorKgfmRpm = 0.98;

// kgfm = watts / 0.98 / rpm, divided in that order (the stored values always were); 0 when rpm
// is 0, never an infinite load.
double KgfmDeWatts(double watts, int rpm);
double WattsDeKgfm(double kgfm, int rpm);
