// Reading the test's settings lives apart from the pure preparation so that the logic and its
// tests do not need the settings store.
#include "chart/chart_settings.h"
#include "core/settings.h"
#include "testrun/estado_teste.h"

ParametrosTeste LerParametrosTeste()
{
    ParametrosTeste p;
    p.TempoAmostragem = Settings::lerTempoAmostragem();
    p.TempoRegressivo = Settings::lerTempoRegressivo();
    p.AquisicaoFC = Settings::lerAquisicaoFC(Settings::AquisicaoFCTeste);
    p.IC = Settings::lerIC();
    p.Grafico = LerOpcoesGrafico();
    return p;
}
