/*
 * Reads and writes the five live-chart curve switches through the settings store, each
 * OpcoesGrafico field paired with its own Settings getter and setter.
 */
#include "chart/chart_settings.h"

#include "core/settings.h"

OpcoesGrafico LerOpcoesGrafico()
{
    OpcoesGrafico o;
    o.VE = Settings::lerGraficoVE();
    o.VEMed = Settings::lerGraficoVEMed();
    o.VE4 = Settings::lerGraficoVE4();
    o.FC = Settings::lerGraficoFC();
    o.VO2 = Settings::lerGraficoVO2();
    return o;
}

void GravarOpcoesGrafico(const OpcoesGrafico &o)
{
    Settings::gravarGraficoVE(o.VE);
    Settings::gravarGraficoVEMed(o.VEMed);
    Settings::gravarGraficoVE4(o.VE4);
    Settings::gravarGraficoFC(o.FC);
    Settings::gravarGraficoVO2(o.VO2);
}
