// ventrix-cli export: the browser's exports without the windows. One evaluation to a delimited
// text file (".txt" tab-separated, any other name semicolon-separated) or to a workbook
// (".xlsx"); or many evaluations (--all, narrowed by criteria written as for `list`) to one
// table, delimited text or a workbook (".xlsx").
#include "cli.h"
#include "data/data_module.h"
#include "results/exportacao_planilha.h"
#include "results/exportacao_texto.h"

#include <QDir>
#include <limits>
#include <memory>
#include <optional>

namespace
{
// Unlike the other commands, this text already holds the "uso:" prefix, because exportar prints it
// whole; the registration below carries its own text without the prefix.
const QString Uso = QStringLiteral(
    "uso: ventrix-cli [--data PASTA] export (--evaluation N | --all [--criterio CAMPO=TEXTO]...) "
    "--out ARQUIVO [--fields all|LISTA]");

bool nomePlanilha(const QString &arquivo)
{
    // Case-insensitive, so "Dados.XLSX" is a workbook; any other name, ".txt" included, goes to
    // delimited text.
    return arquivo.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

QString descreverSeparador(const QString &arquivo)
{
    // Only names the separator for the summary line. The character comes from separadorExportacao,
    // so the wording follows it: a tab prints "tabulação", and anything else prints "ponto e
    // vírgula".
    return separadorExportacao(arquivo) == QLatin1Char('\t') ? QStringLiteral("tabulação")
                                                             : QStringLiteral("ponto e vírgula");
}

int exportarUma(const CliContext &c, TfrmDM &dm, int numero, const ExportFlags &flags,
                const QString &saida)
{
    const std::optional<AvMestreLinha> linha = cliAvaliacaoGravada(dm, numero);
    if (!linha)
        return 1;
    // A failed read is seen through dm.ultimoErro(), not through the list, so an empty sample list
    // with no error still gets exported.
    const QList<TAmostra> amostras = dm.amostras(numero);
    if (!dm.ultimoErro().isEmpty()) {
        cliError(dm.ultimoErro());
        return 1;
    }
    const bool planilha = nomePlanilha(saida);
    // --fields defaults to "all" in exportar, so only an explicit option is refused here. This
    // check runs after the database is opened and the evaluation is read, so an unknown number
    // still exits 1 first.
    if (planilha && c.args.contains(QStringLiteral("--fields"))) {
        cliError(QStringLiteral("--fields: a planilha tem sempre todos os campos."));
        return 2;
    }
    // Both writers return an error text that is empty on success, and both receive the database
    // file's path.
    const QString erro = planilha
                             ? exportarPlanilha(*linha, amostras, saida, dm.arquivoBanco())
                             : exportarTexto(*linha, amostras, flags, saida, dm.arquivoBanco());
    if (!erro.isEmpty()) {
        cliError(erro);
        return 1;
    }
    // For example: "Avaliação 12: 340 amostras, gravado em C:\saida\a.txt (tabulação)".
    cliPrint(QStringLiteral("Avaliação %1: %2 amostras, gravado em %3 (%4)")
                 .arg(numero)
                 .arg(amostras.size())
                 .arg(QDir::toNativeSeparators(saida),
                      planilha ? QStringLiteral("planilha") : descreverSeparador(saida)));
    return 0;
}

// Every evaluation the browser would list for the criteria, in its order, to one table.
int exportarLoteCli(TfrmDM &dm, const ListaCriterios &criterios, const ExportFlags &flags,
                    const QString &saida)
{
    const std::optional<QList<AvMestreLinha>> avaliacoes = cliAvaliacoesFiltradas(dm, criterios);
    if (!avaliacoes)
        return 1;
    const bool planilha = nomePlanilha(saida);
    // The field list reaches the workbook batch as well, so --fields is honoured for a batch
    // .xlsx, unlike the single-evaluation workbook, which refuses it.
    const ResultadoLote r = planilha ? exportarLotePlanilha(dm, *avaliacoes, flags, saida)
                                     : exportarLote(dm, *avaliacoes, flags, saida);
    if (!r.ok) {
        cliError(r.mensagem);
        return 1;
    }
    // The evaluation and row counts come from ResultadoLote, not from the filtered list.
    cliPrint(QStringLiteral("%1 avaliações, %2 linhas, gravado em %3 (%4)")
                 .arg(r.avaliacoes)
                 .arg(r.linhas)
                 .arg(QDir::toNativeSeparators(saida),
                      planilha ? QStringLiteral("planilha") : descreverSeparador(saida)));
    return 0;
}

int exportar(const CliContext &c)
{
    const QStringList &a = c.args;
    const QString saida = cliOption(a, QStringLiteral("--out"));
    const bool todas = cliFlag(a, QStringLiteral("--all"));
    const bool uma = a.contains(QStringLiteral("--evaluation"));
    // todas == uma rejects both modes given together ("--all --evaluation 3") and neither given; a
    // missing or empty --out is refused the same way.
    if (saida.isEmpty() || todas == uma) {
        cliError(Uso);
        return 2;
    }
    QString erro;
    // An omitted --fields parses exactly like "all". The list is checked before the mode is
    // resolved, so a bad list exits 2 in either mode.
    const std::optional<ExportFlags> flags =
        lerListaCampos(cliOption(a, QStringLiteral("--fields"), QStringLiteral("all")), &erro);
    if (!flags) {
        cliError(QStringLiteral("--fields: ") + erro);
        return 2;
    }
    std::optional<int> numero;
    std::optional<ListaCriterios> criterios;
    if (uma) {
        // Criteria only narrow a batch, so combining them with one evaluation is a usage error
        // rather than being ignored.
        if (a.contains(QStringLiteral("--criterio"))) {
            cliError(QStringLiteral("--criterio: só com --all."));
            return 2;
        }
        numero =
            cliIntOption(a, QStringLiteral("--evaluation"), 0, 1, std::numeric_limits<int>::max());
        if (!numero)
            return 2;
    } else {
        criterios = cliCriterios(a);
        if (!criterios)
            return 2;
    }
    const std::unique_ptr<TfrmDM> dm = cliOpenExistingDatabase(c);
    if (!dm)
        return 1;
    // numero is set only when uma is true and criterios only when it is false, so each dereference
    // matches its branch.
    return uma ? exportarUma(c, *dm, *numero, *flags, saida)
               : exportarLoteCli(*dm, *criterios, *flags, saida);
}
} // namespace

// The true flag marks --criterio as the option usage writes with "...", the one that may be given
// more than once.
static CliCommandRegistration
    reg(QStringLiteral("export"),
        QStringLiteral("export (--evaluation N | --all [--criterio CAMPO=TEXTO]...) --out ARQUIVO "
                       "[--fields all|LISTA]"),
        QStringLiteral("exporta a avaliação N (.txt tabulado, .xlsx planilha, outro nome separado "
                       "por ';') ou todas as avaliações que atendem aos critérios numa só tabela "
                       "(texto ou .xlsx; tempo em segundos); "
                       "LISTA: números do escolhedor de campos (1,2,24,32,37)"),
        CliArgumentos{{{QStringLiteral("--evaluation"), QStringLiteral("N")},
                       {QStringLiteral("--all")},
                       {QStringLiteral("--criterio"), QStringLiteral("CAMPO=TEXTO"), true},
                       {QStringLiteral("--out"), QStringLiteral("ARQUIVO")},
                       {QStringLiteral("--fields"), QStringLiteral("all|LISTA")}}},
        exportar);
