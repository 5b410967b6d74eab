// ventrix-cli delete: deletes an evaluation as the browser does (its samples and its row in one
// transaction, then the file compacted), without asking.
#include "cli.h"
#include "data/data_module.h"
#include "results/consulta.h"

#include <limits>
#include <memory>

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
    if (!cliAvaliacaoGravada(*dm, *avaliacao))
        return 1;
    QString erro;
    bool excluida = false;
    const bool ok = ExcluirAvaliacao(*dm, *avaliacao, &erro, &excluida);
    if (excluida)
        cliPrint(QStringLiteral("Avaliação %1 excluída.").arg(*avaliacao));
    if (!ok) {
        cliError(erro);
        return 1;
    }
    return 0;
}
} // namespace

static CliCommandRegistration reg(QStringLiteral("delete"), Uso,
                                  QStringLiteral("exclui uma avaliação e suas amostras"), excluir);
