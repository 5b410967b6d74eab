// ventrix-cli delete: deletes an evaluation as the browser does (its samples and its row in one
// transaction, then the file compacted), without asking.
// Exit codes: 0 deleted (a compaction that failed afterwards is a warning on the error output;
// the deletion stands), 1 not deleted (unknown number, changed meanwhile or the deletion failed),
// 2 bad arguments.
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
    const Exclusao e = ExcluirAvaliacao(*dm, *lida);
    if (!e.excluida()) {
        cliError(e.erro);
        return 1;
    }
    cliPrint(QStringLiteral("Avaliação %1 excluída.").arg(*avaliacao));
    if (!e.aviso.isEmpty())
        cliWarning(e.aviso);
    return 0;
}
} // namespace

static CliCommandRegistration
    reg(QStringLiteral("delete"), Uso, QStringLiteral("exclui uma avaliação e suas amostras"),
        CliArgumentos{{{QStringLiteral("--evaluation"), QStringLiteral("N")}}}, excluir);
