// ventrix-cli report: writes the evaluation report (results page, chart page, sample table) as
// the browser's print button prints it, as one PDF per evaluation. The database must exist; it
// is not created.
#include "cli.h"
#include "core/settings.h"
#include "data/data_module.h"
#include "report/relatorio_avaliacao.h"

#include <QDir>
#include <QElapsedTimer>
#include <limits>
#include <memory>

// The progress report (report --avaliado A --evolucao), in cmd_report_evolucao.cpp.
int cliRelatorioEvolucao(const CliContext &c);

namespace
{
// All three forms, printed whole with their prefix whenever exportar-style argument checks in
// gerarRelatorio fail.
const QString Uso = QStringLiteral(
    "uso: ventrix-cli [--data PASTA] report --evaluation N --out ARQUIVO.pdf\n"
    "     ventrix-cli [--data PASTA] report --all [--criterio CAMPO=TEXTO]... --out PASTA\n"
    "     ventrix-cli [--data PASTA] report --avaliado A --evolucao --out ARQUIVO.pdf");

// Writes the report of one evaluation; false after a message.
bool gravarUm(TfrmDM &dm, TDados &dados, int avaliacao, const QString &arquivo)
{
    // The timer spans both building the report and writing the PDF, and is shown in milliseconds.
    QElapsedTimer relogio;
    relogio.start();
    PedidoRelatorio pedido;
    pedido.avaliacao = avaliacao;
    // The laboratory setting is read again for every report in a batch.
    pedido.laboratorio = Settings::lerLaboratorio();
    QString erro;
    // dados is the caller's object, so in a batch each call reuses the same TDados.
    const std::optional<RelatorioAvaliacao> relatorio = GerarRelatorio(dm, pedido, dados, {}, erro);
    if (!relatorio) {
        // Newlines in the error are flattened so it stays on one output line.
        cliError(QString(erro).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return false;
    }
    erro = GravarPdfRelatorio(*relatorio, arquivo, dm);
    if (!erro.isEmpty()) {
        cliError(erro);
        return false;
    }
    // For example: "Avaliação 7: 3 páginas, 420 amostras, 850 ms, gravado em relatorios/a.pdf".
    cliPrint(QStringLiteral("Avaliação %1: %2 páginas, %3 amostras, %4 ms, gravado em %5")
                 .arg(avaliacao)
                 .arg(relatorio->impressao.pageCount())
                 .arg(relatorio->dados->amostras.size())
                 .arg(relogio.elapsed())
                 .arg(QDir::toNativeSeparators(arquivo)));
    return true;
}

int gerarRelatorio(const CliContext &c)
{
    const QStringList &a = c.args;
    // --evolucao is tested first and handed over whole, so none of the checks below apply to the
    // progress report.
    if (cliFlag(a, QStringLiteral("--evolucao")))
        return cliRelatorioEvolucao(c);
    const QString saida = cliOption(a, QStringLiteral("--out"));
    const bool todas = cliFlag(a, QStringLiteral("--all"));
    // Refused: no --out, both or neither of --all and --evaluation, or --criterio without --all.
    if (saida.isEmpty() || todas == a.contains(QStringLiteral("--evaluation")) ||
        (!todas && a.contains(QStringLiteral("--criterio")))) {
        cliError(Uso);
        return 2;
    }
    auto dados = std::make_unique<TDados>();

    if (!todas) {
        const auto avaliacao =
            cliIntOption(a, QStringLiteral("--evaluation"), 0, 1, std::numeric_limits<int>::max());
        // A single report's file name must pass the .pdf check before the database is opened.
        if (!avaliacao || !cliExtensaoSaida(saida, QStringLiteral(".pdf")))
            return 2;
        const std::unique_ptr<TfrmDM> dm = cliOpenExistingDatabase(c);
        if (!dm)
            return 1;
        return gravarUm(*dm, *dados, *avaliacao, saida) ? 0 : 1;
    }

    const std::optional<ListaCriterios> criterios = cliCriterios(a);
    if (!criterios)
        return 2;
    const std::unique_ptr<TfrmDM> dm = cliOpenExistingDatabase(c);
    if (!dm)
        return 1;
    // The evaluations the browser lists for the criteria, in its order.
    const std::optional<QList<AvMestreLinha>> avaliacoes = cliAvaliacoesFiltradas(*dm, *criterios);
    if (!avaliacoes)
        return 1;
    // mkpath also succeeds when the folder already exists. It runs after filtering, so a filter
    // that matches nothing still creates the folder and reports 0 reports.
    if (!QDir().mkpath(saida)) {
        cliError(QStringLiteral("Não foi possível criar a pasta %1.")
                     .arg(QDir::toNativeSeparators(saida)));
        return 1;
    }
    // Stops at the first failure with exit 1; PDFs already written stay in the folder.
    for (const AvMestreLinha &linha : *avaliacoes) {
        // Each file is named by NomeArquivoRelatorio from the evaluation number, inside the --out
        // folder.
        const QString arquivo = QDir(saida).filePath(NomeArquivoRelatorio(linha.Avaliacao));
        if (!gravarUm(*dm, *dados, linha.Avaliacao, arquivo))
            return 1;
    }
    cliPrint(QStringLiteral("%1 relatórios gravados em %2")
                 .arg(avaliacoes->size())
                 .arg(QDir::toNativeSeparators(saida)));
    return 0;
}
} // namespace

// The --out placeholder covers both a PDF file name and a folder, since which one it means depends
// on --all.
static CliCommandRegistration
    reg(QStringLiteral("report"),
        QStringLiteral("report (--evaluation N --out ARQUIVO.pdf | --all [--criterio "
                       "CAMPO=TEXTO]... --out PASTA | --avaliado A --evolucao --out ARQUIVO.pdf)"),
        QStringLiteral("grava o relatório da avaliação N (ou um por avaliação que passa pelos "
                       "critérios, Ventrix-Avaliação<N>.pdf) em PDF; com --evolucao, a página "
                       "de evolução do avaliado A"),
        CliArgumentos{{{QStringLiteral("--evaluation"), QStringLiteral("N")},
                       {QStringLiteral("--all")},
                       {QStringLiteral("--criterio"), QStringLiteral("CAMPO=TEXTO"), true},
                       {QStringLiteral("--avaliado"), QStringLiteral("A")},
                       {QStringLiteral("--evolucao")},
                       {QStringLiteral("--out"), QStringLiteral("ARQUIVO.pdf|PASTA")}}},
        gerarRelatorio);
