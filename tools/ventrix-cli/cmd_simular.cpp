// ventrix-cli simular: a whole test on the in-process simulator, run as fast as the code allows
// with automatic heart rate and the sampling period and calibration index of the settings, then
// analysed and stored as a new evaluation (testrun/simulacao.h). Prints the new evaluation's
// number (one line per test with --vezes N: N tests one after the other); the analysis's warnings
// go to the error output.
#include "cli.h"
#include "core/settings.h"
#include "data/data_module.h"
#include "testrun/aquisicao.h"
#include "testrun/simulacao.h"

#include <limits>
#include <memory>
#include <optional>

namespace
{
const QString Uso =
    QStringLiteral("simular --avaliado A --protocolo P [--minutos M] [--tipo maximo|submaximo] "
                   "[--fc-limiar BPM] [--quebra SEG] [--quebra1 SEG] [--ruido 0..3] [--peso KG] "
                   "[--fc-repouso BPM] [--gordura PCT] "
                   "[--individuo ATIVO|ATLETA|SEDENTÁRIO|CICLISTA] [--ritmo N] [--vezes N]");

int simular(const CliContext &c)
{
    const QStringList &a = c.args;
    if (!a.contains(QStringLiteral("--avaliado")) || !a.contains(QStringLiteral("--protocolo"))) {
        cliError(QStringLiteral("uso: ventrix-cli [--data PASTA] ") + Uso);
        return 2;
    }
    constexpr int Maior = std::numeric_limits<int>::max();
    const auto avaliado = cliIntOption(a, QStringLiteral("--avaliado"), 0, 1, Maior);
    const auto protocolo = cliIntOption(a, QStringLiteral("--protocolo"), 0, 1, Maior);
    const auto minutos = cliIntOption(a, QStringLiteral("--minutos"), 0, 1, MaxAmostras);
    const auto fcLimiar = cliIntOption(a, QStringLiteral("--fc-limiar"), 0, 1, FCManualMaxima);
    const auto fcRepouso = cliIntOption(a, QStringLiteral("--fc-repouso"), 60, 1, 200);
    const auto maximo = cliTestType(a, true);
    const SimPhysiology padrao;
    const auto quebra = cliIntOption(a, QStringLiteral("--quebra"), padrao.breakSecond,
                                     SimMinBreakSecond, SimMaxBreakSecond);
    // The realistic person: the first break given, before the second.
    const auto quebra1 =
        cliIntOption(a, QStringLiteral("--quebra1"), 0, SimMinBreakSecond, SimMaxBreakSecond);
    const auto ruido =
        cliIntOption(a, QStringLiteral("--ruido"), padrao.noiseLevel, 0, SimMaxNoiseLevel);
    // Device packets per second; 0 (absent): as fast as the simulator sends.
    const auto ritmo = cliIntOption(a, QStringLiteral("--ritmo"), 0, 1, 1000);
    const auto vezes = cliIntOption(a, QStringLiteral("--vezes"), 1, 1, 10000);
    if (!avaliado || !protocolo || !minutos || !fcLimiar || !fcRepouso || !maximo || !quebra ||
        !ruido || !ritmo || !vezes || !quebra1)
        return 2;
    if (*quebra1 > 0 && *quebra1 >= *quebra) {
        cliError(QStringLiteral("--quebra1 deve ser menor que --quebra (%1 s).").arg(*quebra));
        return 2;
    }

    PedidoSimulacao pedido;
    pedido.avaliado = *avaliado;
    pedido.protocolo = *protocolo;
    pedido.minutos = *minutos;
    pedido.fcLimiar = *fcLimiar;
    pedido.fcRepouso = *fcRepouso;
    pedido.maximo = *maximo;
    pedido.ritmo = *ritmo;
    pedido.pessoa.breakSecond = *quebra;
    pedido.pessoa.noiseLevel = *ruido;
    pedido.pessoa.realistic = *quebra1 > 0;
    pedido.pessoa.firstBreakSecond = *quebra1;
    pedido.peso = cliOption(a, QStringLiteral("--peso"), pedido.peso);
    pedido.gordura = cliOption(a, QStringLiteral("--gordura"), pedido.gordura);
    pedido.individuo = cliOption(a, QStringLiteral("--individuo"), pedido.individuo);
    pedido.avaliador = Settings::lerAvaliador();

    // The person and the protocol must exist, so an empty folder gets no new database.
    const std::unique_ptr<TfrmDM> dm = cliOpenExistingDatabase(c);
    if (!dm)
        return 1;

    auto dados = std::make_unique<TDados>();
    auto registro = std::make_unique<TProtocolo>();
    const ParametrosTeste parametros = LerParametrosTeste();
    for (int i = 0; i < *vezes; ++i) {
        if (!cliResultadoSimulacao(SimularAvaliacao(*dm, pedido, parametros, *dados, *registro)))
            return 1;
    }
    return 0;
}
} // namespace

static CliCommandRegistration
    reg(QStringLiteral("simular"), Uso,
        QStringLiteral("executa um teste completo no simulador interno e grava a avaliação"),
        CliArgumentos{
            {{QStringLiteral("--avaliado"), QStringLiteral("A")},
             {QStringLiteral("--protocolo"), QStringLiteral("P")},
             {QStringLiteral("--minutos"), QStringLiteral("M")},
             {QStringLiteral("--tipo"), QStringLiteral("maximo|submaximo")},
             {QStringLiteral("--fc-limiar"), QStringLiteral("BPM")},
             {QStringLiteral("--quebra"), QStringLiteral("SEG")},
             {QStringLiteral("--quebra1"), QStringLiteral("SEG")},
             {QStringLiteral("--ruido"), QStringLiteral("0..3")},
             {QStringLiteral("--peso"), QStringLiteral("KG")},
             {QStringLiteral("--fc-repouso"), QStringLiteral("BPM")},
             {QStringLiteral("--gordura"), QStringLiteral("PCT")},
             {QStringLiteral("--individuo"), QStringLiteral("ATIVO|ATLETA|SEDENTÁRIO|CICLISTA")},
             {QStringLiteral("--ritmo"), QStringLiteral("N")},
             {QStringLiteral("--vezes"), QStringLiteral("N")}}},
        simular);
