// ventrix-cli list: the evaluations the browser shows for the given criteria, in the browser's
// order, one line each: number, name, date and maximal VO2, separated by tabs. The criteria are
// written as the browser stores them (CAMPO=TEXTO, TEXTO = kind digit then value: NomeAval=2SILVA
// is "NomeAval contains SILVA"). A criterion whose value does not suit its field is dropped by
// the filter, as in the browser; a warning says so.
#include "cli.h"
#include "data/data_module.h"

#include <memory>

namespace
{
const QString Uso = QStringLiteral("list [--criterio CAMPO=TEXTO]...");

int listar(const CliContext &c)
{
    const std::optional<ListaCriterios> criterios = cliCriterios(c.args);
    if (!criterios)
        return 2;
    const std::unique_ptr<TfrmDM> dm = cliOpenExistingDatabase(c);
    if (!dm)
        return 1;
    const std::optional<QList<AvMestreLinha>> avaliacoes = cliAvaliacoesFiltradas(*dm, *criterios);
    if (!avaliacoes)
        return 1;
    for (const AvMestreLinha &a : *avaliacoes)
        cliPrint(QStringLiteral("%1\t%2\t%3\t%4")
                     .arg(a.Avaliacao)
                     .arg(a.NomeAval, a.textoExibicao(QStringLiteral("Data")),
                          QString::asprintf("%.2f", a.VO2Maximo)));
    return 0;
}
} // namespace

static CliCommandRegistration
    reg(QStringLiteral("list"), Uso,
        QStringLiteral("lista as avaliações que passam pelos critérios (como a Consulta): "
                       "Avaliação, Avaliado, Data e VO2 Máximo"),
        CliArgumentos{{{QStringLiteral("--criterio"), QStringLiteral("CAMPO=TEXTO"), true}}},
        listar);
