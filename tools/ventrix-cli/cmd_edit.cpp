// ventrix-cli edit: changes header fields of a stored evaluation as the "Editar Avaliação" dialog
// does (same leave-field rules, checks and messages), analyses it again with its stored test
// type and threshold, replaces its rows and prints its new maximal VO2. The evaluator keeps its
// stored value unless --avaliador is given.
#include "cli.h"
#include "core/format.h"
#include "data/data_module.h"
#include "results/edicao.h"

#include <limits>
#include <memory>

namespace
{
// The registered usage text; when --evaluation is missing it is printed after the common "uso:
// ventrix-cli [--data PASTA] " prefix, and the four --individuo choices match the placeholder in
// the registration below.
const QString Uso = QStringLiteral(
    "edit --evaluation N [--peso KG] [--fc-repouso BPM] [--gordura PCT] "
    "[--individuo ATIVO|ATLETA|SEDENTÁRIO|CICLISTA] [--avaliador TEXTO] [--obs TEXTO]");

// An absent option yields nullopt, so PedidoEdicao can tell a field the user left alone from one
// given with any text, empty text included.
std::optional<QString> texto(const QStringList &args, const QString &nome)
{
    if (!args.contains(nome))
        return std::nullopt;
    return cliOption(args, nome);
}

int editar(const CliContext &c)
{
    const QStringList &a = c.args;
    // Presence is tested first, so a missing --evaluation is a usage error (2) rather than a run
    // with cliIntOption's default 0.
    if (!a.contains(QStringLiteral("--evaluation"))) {
        cliError(QStringLiteral("uso: ventrix-cli [--data PASTA] ") + Uso);
        return 2;
    }
    const auto avaliacao =
        cliIntOption(a, QStringLiteral("--evaluation"), 0, 1, std::numeric_limits<int>::max());
    if (!avaliacao)
        return 2;
    PedidoEdicao pedido;
    pedido.avaliacao = *avaliacao;
    pedido.peso = texto(a, QStringLiteral("--peso"));
    pedido.gordura = texto(a, QStringLiteral("--gordura"));
    pedido.individuo = texto(a, QStringLiteral("--individuo"));
    pedido.avaliador = texto(a, QStringLiteral("--avaliador"));
    pedido.obs = texto(a, QStringLiteral("--obs"));
    // Only the resting heart rate is parsed here. A value such as "6x" is refused with exit 2
    // before the database is opened, while peso and gordura go on as text for EditarAvaliacao to
    // check.
    if (const std::optional<QString> fc = texto(a, QStringLiteral("--fc-repouso"))) {
        pedido.fcRepouso = Formato::lerInteiro(*fc);
        if (!pedido.fcRepouso) {
            cliError(QStringLiteral("--fc-repouso: informe um número inteiro."));
            return 2;
        }
    }

    // The database is opened only after every argument has parsed, so bad arguments never touch
    // the file.
    const std::unique_ptr<TfrmDM> dm = cliOpenExistingDatabase(c);
    if (!dm)
        return 1;
    const ResultadoEdicao r = EditarAvaliacao(*dm, pedido);
    // Warnings are printed whatever the outcome, ahead of the value or the error.
    for (const QString &aviso : r.avisos)
        cliWarning(aviso);
    // Gravada exits 0, Recusada exits 2 (the values were refused, as with bad arguments), and Erro
    // falls through to exit 1 below.
    switch (r.estado) {
    case ResultadoEdicao::Estado::Gravada:
        // Uses up to 15 significant digits and drops trailing zeros, so 42.50 prints as "42.5".
        cliPrint(QString::number(r.VO2Maximo, 'g', 15));
        return 0;
    case ResultadoEdicao::Estado::Recusada:
        cliError(r.mensagem);
        return 2;
    case ResultadoEdicao::Estado::Erro:
        break;
    }
    // Reached by Erro and by any estado the switch does not return from.
    cliError(r.mensagem);
    return 1;
}
} // namespace

static CliCommandRegistration
    reg(QStringLiteral("edit"), Uso,
        QStringLiteral("altera o cabeçalho de uma avaliação como a Edição de Avaliação, refaz a "
                       "análise e mostra o novo VO2Maximo"),
        CliArgumentos{
            {{QStringLiteral("--evaluation"), QStringLiteral("N")},
             {QStringLiteral("--peso"), QStringLiteral("KG")},
             {QStringLiteral("--fc-repouso"), QStringLiteral("BPM")},
             {QStringLiteral("--gordura"), QStringLiteral("PCT")},
             {QStringLiteral("--individuo"), QStringLiteral("ATIVO|ATLETA|SEDENTÁRIO|CICLISTA")},
             {QStringLiteral("--avaliador"), QStringLiteral("TEXTO")},
             {QStringLiteral("--obs"), QStringLiteral("TEXTO")}}},
        editar);
