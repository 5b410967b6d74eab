// Reading the test's settings lives apart from the pure preparation so that the logic and its
// tests do not need the settings store.
#include "core/settings.h"
#include "testrun/estado_teste.h"

ParametrosTeste LerParametrosTeste()
{
    const QString &s = Settings::Secao;
    ParametrosTeste p;
    p.TempoAmostragem = Settings::lerInteiro(s, QStringLiteral("TempoAmostragem"), 10);
    p.TempoRegressivo = Settings::lerInteiro(s, QStringLiteral("TempoRegressivo"), 0);
    p.AquisicaoFC = Settings::lerBooleano(s, QStringLiteral("AquisicaoFC"), false);
    p.IC = Settings::lerIC(1.0);
    p.GraficoVE = Settings::lerBooleano(s, QStringLiteral("GraficoVE"), true);
    p.GraficoVEMed = Settings::lerBooleano(s, QStringLiteral("GraficoVEMed"), true);
    p.GraficoVE4 = Settings::lerBooleano(s, QStringLiteral("GraficoVE4"), false);
    p.GraficoFC = Settings::lerBooleano(s, QStringLiteral("GraficoFC"), true);
    p.GraficoVO2 = Settings::lerBooleano(s, QStringLiteral("GraficoVO2"), false);
    return p;
}
