// ventrix-cli history: a person's evaluations in date order (same date: by number), one line
// each with the values that track fitness, as the progress window and the evaluation report
// compute them. A person without evaluations prints nothing.
#include "cli.h"
#include "data/data_module.h"
#include "results/evolucao.h"

#include <limits>
#include <memory>

namespace
{
int historico(const CliContext &c)
{
    const auto avaliado =
        cliIntOption(c.args, QStringLiteral("--avaliado"), 0, 1, std::numeric_limits<int>::max());
    if (!avaliado)
        return 2;
    if (*avaliado == 0) {
        cliError(QStringLiteral("uso: ventrix-cli [--data PASTA] history --avaliado A"));
        return 2;
    }
    const std::unique_ptr<TfrmDM> dm = cliOpenExistingDatabase(c);
    if (!dm)
        return 1;
    auto dados = std::make_unique<TDados>();
    QString erro;
    const std::optional<EvolucaoAvaliado> e = CarregarEvolucao(*dm, *avaliado, *dados, erro);
    if (!e) {
        cliError(QString(erro).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return 1;
    }
    for (const AvaliacaoEvolucao &a : e->avaliacoes)
        cliPrint(LinhaHistorico(a));
    return 0;
}
} // namespace

static CliCommandRegistration
    reg(QStringLiteral("history"), QStringLiteral("history --avaliado A"),
        QStringLiteral("lista as avaliações do avaliado A em ordem de data: Avaliação, Data, "
                       "Ergômetro, Tipo do Teste, VO2 Máximo, FC Limiar, Carga em LV1, Carga em "
                       "LV2 e FC Máxima Atingida"),
        CliArgumentos{{{QStringLiteral("--avaliado"), QStringLiteral("A")}}}, historico);
