// ventrix-cli list: the evaluations the browser shows for the given criteria, in the browser's
// order, one line each: number, name, date and maximal VO2, separated by tabs. The criteria are
// written as the browser stores them (CAMPO=TEXTO, TEXTO = kind digit then value: NomeAval=2SILVA
// is "NomeAval contains SILVA"). A criterion whose value does not suit its field is dropped by
// the filter, as in the browser; a warning says so.
#include "cli.h"
#include "data/data_module.h"
#include "results/criterios_consulta.h"
#include "results/modelo_avaliacoes.h"

#include <memory>

namespace
{
const QString Uso = QStringLiteral("list [--criterio CAMPO=TEXTO]...");

// The criteria of the arguments; nothing (after a message) when an argument is refused.
std::optional<ListaCriterios> lerCriterios(const QStringList &args)
{
    ListaCriterios criterios;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] != QStringLiteral("--criterio") || i + 1 >= args.size()) {
            cliError(QStringLiteral("uso: ventrix-cli [--data PASTA] ") + Uso);
            return std::nullopt;
        }
        QString erro;
        const std::optional<ParCriterio> par = LerCriterioTexto(args[++i], &erro);
        if (!par) {
            cliError(erro);
            return std::nullopt;
        }
        criterios.setValue(par->nome, par->valor);
    }
    return criterios;
}

int listar(const CliContext &c)
{
    std::optional<ListaCriterios> criterios = lerCriterios(c.args);
    if (!criterios)
        return 2;
    const std::unique_ptr<TfrmDM> dm = cliOpenExistingDatabase(c);
    if (!dm)
        return 1;
    dm->SelectionCriteria = *criterios;
    ModeloAvaliacoes avaliacoes(dm->SelectionCriteria);
    if (!avaliacoes.carregar(*dm)) {
        cliError(dm->ultimoErro());
        return 1;
    }
    for (const auto &[nome, valor] : criterios->itens())
        if (!dm->SelectionCriteria.contains(nome))
            cliWarning(QStringLiteral("o critério %1=%2 não serve para o campo e foi descartado.")
                           .arg(nome.mid(QStringLiteral("avMestre").size()), valor));
    for (int i = 0; i < avaliacoes.rowCount(); ++i) {
        const AvMestreLinha &a = *avaliacoes.avaliacao(i);
        cliPrint(QStringLiteral("%1\t%2\t%3\t%4")
                     .arg(a.Avaliacao)
                     .arg(a.NomeAval, a.textoExibicao(QStringLiteral("Data")),
                          QString::asprintf("%.2f", a.VO2Maximo)));
    }
    return 0;
}
} // namespace

static CliCommandRegistration
    reg(QStringLiteral("list"),
        Uso + QStringLiteral("   lista as avaliações que passam pelos critérios (como a Consulta): "
                             "Avaliação, Avaliado, Data e VO2 Máximo"),
        listar);
