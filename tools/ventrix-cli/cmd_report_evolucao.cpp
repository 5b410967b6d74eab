// ventrix-cli report --avaliado A --evolucao: writes the one-page progress report of a person
// (the evaluations, the VO2 max and threshold heart-rate charts, the comparison of the last two)
// as a PDF, the page the progress window prints.
#include "cli.h"
#include "core/settings.h"
#include "data/data_module.h"
#include "report/relatorio_evolucao.h"

#include <QDir>
#include <limits>
#include <memory>

int cliRelatorioEvolucao(const CliContext &c)
{
    const QStringList &a = c.args;
    const QString saida = cliOption(a, QStringLiteral("--out"));
    if (saida.isEmpty() || !a.contains(QStringLiteral("--avaliado")) ||
        a.contains(QStringLiteral("--evaluation")) || a.contains(QStringLiteral("--all")) ||
        a.contains(QStringLiteral("--criterio"))) {
        cliError(QStringLiteral(
            "uso: ventrix-cli [--data PASTA] report --avaliado A --evolucao --out ARQUIVO.pdf"));
        return 2;
    }
    const auto avaliado =
        cliIntOption(a, QStringLiteral("--avaliado"), 0, 1, std::numeric_limits<int>::max());
    if (!avaliado || !cliExtensaoSaida(saida, QStringLiteral(".pdf")))
        return 2;
    const std::unique_ptr<TfrmDM> dm = cliOpenExistingDatabase(c);
    if (!dm)
        return 1;
    auto dados = std::make_unique<TDados>();
    QString erro;
    std::optional<EvolucaoAvaliado> e = CarregarEvolucao(*dm, *avaliado, *dados, erro);
    if (!e) {
        cliError(erro.replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return 1;
    }
    const int avaliacoes = int(e->avaliacoes.size());
    const RelatorioEvolucao r = MontarRelatorioEvolucao(std::move(*e), Settings::lerLaboratorio());
    erro = GravarPdfRelatorioEvolucao(r, saida, *dm);
    if (!erro.isEmpty()) {
        cliError(erro);
        return 1;
    }
    cliPrint(QStringLiteral("Evolução do avaliado %1: %2 avaliações, gravado em %3")
                 .arg(*avaliado)
                 .arg(avaliacoes)
                 .arg(QDir::toNativeSeparators(saida)));
    return 0;
}
