// ventrix-cli delete: deletes an evaluation as the browser does (its samples and its row in one
// transaction, then the file compacted), without asking.
#include "cli.h"
#include "data/data_module.h"
#include "results/consulta.h"

#include <limits>
#include <memory>
#include <optional>

namespace
{
const QString Uso = QStringLiteral("delete --evaluation N");

int excluir(const CliContext &c)
{
    if (!c.args.contains(QStringLiteral("--evaluation"))) {
        cliError(QStringLiteral("uso: ventrix-cli [--data PASTA] ") + Uso);
        return 2;
    }
    const auto avaliacao =
        cliIntOption(c.args, QStringLiteral("--evaluation"), 0, 1, std::numeric_limits<int>::max());
    if (!avaliacao)
        return 2;
    const std::unique_ptr<TfrmDM> dm = cliOpenExistingDatabase(c);
    if (!dm)
        return 1;
    const std::optional<AvMestreLinha> lida = cliAvaliacaoGravada(*dm, *avaliacao);
    if (!lida)
        return 1;
    QString erro;
    const ResultadoExclusao r = ExcluirAvaliacao(*dm, *lida, &erro);
    if (r == ResultadoExclusao::Excluido)
        cliPrint(QStringLiteral("Avaliação %1 excluída.").arg(*avaliacao));
    if (!erro.isEmpty())
        cliError(erro);
    return r == ResultadoExclusao::Excluido && erro.isEmpty() ? 0 : 1;
}
} // namespace

static CliCommandRegistration reg(QStringLiteral("delete"), Uso,
                                  QStringLiteral("exclui uma avaliação e suas amostras"), excluir);
