#include "chart/chart_settings.h"

#include "core/settings.h"

OpcoesGrafico LerOpcoesGrafico()
{
    using namespace Settings;
    OpcoesGrafico o;
    o.VE = lerBooleano(Secao, Nome::GraficoVE, Padrao::GraficoVE);
    o.VEMed = lerBooleano(Secao, Nome::GraficoVEMed, Padrao::GraficoVEMed);
    o.VE4 = lerBooleano(Secao, Nome::GraficoVE4, Padrao::GraficoVE4);
    o.FC = lerBooleano(Secao, Nome::GraficoFC, Padrao::GraficoFC);
    o.VO2 = lerBooleano(Secao, Nome::GraficoVO2, Padrao::GraficoVO2);
    return o;
}

void GravarOpcoesGrafico(const OpcoesGrafico &o)
{
    using namespace Settings;
    gravarBooleano(Secao, Nome::GraficoVE, o.VE);
    gravarBooleano(Secao, Nome::GraficoVEMed, o.VEMed);
    gravarBooleano(Secao, Nome::GraficoVE4, o.VE4);
    gravarBooleano(Secao, Nome::GraficoFC, o.FC);
    gravarBooleano(Secao, Nome::GraficoVO2, o.VO2);
}
