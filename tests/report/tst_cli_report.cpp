// ventrix-cli report: one evaluation to a PDF file, every evaluation (or those the browser's
// criteria let through) to a folder as Ventrix-Avaliação<N>.pdf, and the refused inputs.
#include "fixture_relatorio.h"
#include "report/relatorio_avaliacao.h"
#include "support/destino_especial.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace fixture;

class TstCliReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void umaAvaliacao();
    void todasNaPasta();
    void soAsQuePassamPelosCriterios();
    void entradaRecusada_data();
    void entradaRecusada();
    void destinoQueNaoEArquivoComumRecusado();

private:
    int rodarCli(const QStringList &args, QString *saida = nullptr);
    // Pages of a PDF by pdfinfo; -1 when pdfinfo is not installed.
    int paginas(const QString &arquivo);

    std::unique_ptr<BancoRelatorio> m_banco;
    QTemporaryDir m_saida;
};

// Every run gets "--data" and the fixture's data folder first, so the tool opens the test
// database. It returns the exit code, or -1 when the tool has not ended within 120 s. When asked,
// standard output and standard error are joined into one text, so a test finds a message wherever
// the tool printed it.
int TstCliReport::rodarCli(const QStringList &args, QString *saida)
{
    QProcess p;
    p.start(QStringLiteral(VENTRIX_CLI),
            QStringList{QStringLiteral("--data"), m_banco->dados.path()} + args);
    if (!p.waitForFinished(120000))
        return -1;
    if (saida)
        *saida = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode();
}

// A missing pdfinfo gives -1, and callers then skip the page check. A failed pdfinfo run, or
// output without a "Pages:" line, gives 0, which still fails the callers' comparison.
int TstCliReport::paginas(const QString &arquivo)
{
    const QString pdfinfo = ferramentaPoppler("pdfinfo");
    if (pdfinfo.isEmpty())
        return -1;
    const QString info = QString::fromUtf8(rodar(pdfinfo, {arquivo}).value_or(QByteArray()));
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// gravar takes the row by value, so the defaults it fills for evaluation 3 (cycle type and
// protocol) do not carry over. The second call therefore starts with Protocolo 0 and "ESTEIRA",
// and gravar chooses ProtocoloEsteira for evaluation 8. Evaluation 3 gets 100 samples and
// evaluation 8 gets 10.
void TstCliReport::initTestCase()
{
    m_banco = std::make_unique<BancoRelatorio>();
    AvMestreLinha linha;
    linha.Avaliacao = 3;
    QVERIFY(m_banco->gravar(linha, 100));
    linha.Avaliacao = 8;
    linha.TipoErgometro = QStringLiteral("ESTEIRA");
    QVERIFY(m_banco->gravar(linha, 10));
    // The tables are the tool's from here on.
    m_banco->dm.reset();
}

void TstCliReport::umaAvaliacao()
{
    const QString arquivo = m_saida.filePath(QStringLiteral("aval3.pdf"));
    QString saida;
    // 100 samples give 5 pages: results, charts and three table pages holding 36 + 36 + 28 lines,
    // as counted in the report tests.
    QCOMPARE(rodarCli({"report", "--evaluation", "3", "--out", arquivo}, &saida), 0);
    QVERIFY2(saida.contains(QStringLiteral("Avaliação 3: 5 páginas, 100 amostras")),
             qPrintable(saida));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // This check runs even without poppler, so the test always proves that a PDF and not some
    // other file was written.
    QVERIFY(f.read(5) == "%PDF-");
    const int n = paginas(arquivo);
    if (n >= 0)
        QCOMPARE(n, 5);
}

void TstCliReport::todasNaPasta()
{
    // Neither "lote" nor "novo" exists yet, so --all must create the whole folder path.
    const QString pasta = m_saida.filePath(QStringLiteral("lote/novo"));
    QString saida;
    QCOMPARE(rodarCli({"report", "--all", "--out", pasta}, &saida), 0);
    QVERIFY2(saida.contains(QStringLiteral("2 relatórios")), qPrintable(saida));
    // Sorting by name puts 3 before 8. The names follow Ventrix-Avaliação<N>.pdf.
    QCOMPARE(QDir(pasta).entryList(QDir::Files, QDir::Name),
             QStringList({QStringLiteral("Ventrix-Avaliação3.pdf"),
                          QStringLiteral("Ventrix-Avaliação8.pdf")}));
    // Ten samples fill one table page, which after the results and chart pages makes 3.
    const int n = paginas(QDir(pasta).filePath(QStringLiteral("Ventrix-Avaliação8.pdf")));
    if (n >= 0)
        QCOMPARE(n, 3);
}

void TstCliReport::soAsQuePassamPelosCriterios()
{
    const QString pasta = m_saida.filePath(QStringLiteral("esteira"));
    QString saida;
    // Only evaluation 8 was written with the treadmill type, so this criterion keeps one report
    // out of the two.
    QCOMPARE(rodarCli({"report", "--all", "--criterio", "TipoErgometro=0ESTEIRA", "--out", pasta},
                      &saida),
             0);
    QVERIFY2(saida.contains(QStringLiteral("1 relatórios")), qPrintable(saida));
    QCOMPARE(QDir(pasta).entryList(QDir::Files),
             QStringList{QStringLiteral("Ventrix-Avaliação8.pdf")});
    // As in the browser, a value that does not suit its field drops that criterion.
    const QString todas = m_saida.filePath(QStringLiteral("descartado"));
    // The dropped criterion leaves no filter, so exit code 0 and both reports are expected,
    // together with a message naming the drop.
    QCOMPARE(rodarCli({"report", "--all", "--criterio", "Avaliacao=3X", "--out", todas}, &saida),
             0);
    QVERIFY2(saida.contains(QStringLiteral("descartado")), qPrintable(saida));
    QCOMPARE(QDir(todas).entryList(QDir::Files).size(), 2);
}

void TstCliReport::entradaRecusada_data()
{
    // Each row holds the arguments, the expected exit code and a text the output must contain.
    // Usage and argument errors give 2, while an evaluation that is not found gives 1.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("sem --out") << QStringList{"report", "--evaluation", "3"} << 2 << "uso:";
    QTest::newRow("sem avaliação nem --all")
        << QStringList{"report", "--out", "x.pdf"} << 2 << "uso:";
    QTest::newRow("as duas") << QStringList{"report", "--all", "--evaluation", "3", "--out", "x"}
                             << 2 << "uso:";
    QTest::newRow("critério sem --all")
        << QStringList{"report", "--evaluation", "3", "--criterio", "Sexo=0M", "--out", "x.pdf"}
        << 2 << "uso:";
    // An unknown criterion field is refused, and the message names the field.
    QTest::newRow("campo desconhecido")
        << QStringList{"report", "--all", "--criterio", "Cor=0AZUL", "--out", "x"} << 2 << "Cor";
    QTest::newRow("número inválido")
        << QStringList{"report", "--evaluation", "abc", "--out", "x.pdf"} << 2
        << "--evaluation: informe um número inteiro";
    QTest::newRow("avaliação inexistente")
        << QStringList{"report", "--evaluation", "9", "--out", "x.pdf"} << 1
        << "Avaliação 9 não encontrada.";
    // "@banco" is replaced in the test by the database file's path. The refusal comes from the
    // extension check, and the test then proves that the file's size did not change.
    QTest::newRow("o banco como saída: não é um PDF")
        << QStringList{"report", "--evaluation", "3", "--out", "@banco"} << 2
        << "deve ter extensão .pdf";
    QTest::newRow("nome de outro formato")
        << QStringList{"report", "--evaluation", "3", "--out", "x.png"} << 2
        << "deve ter extensão .pdf";
}

void TstCliReport::entradaRecusada()
{
    QFETCH(QStringList, args);
    QFETCH(int, codigo);
    QFETCH(QString, mensagem);
    // The database size is taken before the run and compared after it, so any refused command that
    // wrote into the file fails the row.
    const QString banco = QDir(m_banco->dados.path()).filePath(QStringLiteral("ventrix.db"));
    const qint64 tamanho = QFileInfo(banco).size();
    args.replaceInStrings(QStringLiteral("@banco"), banco);
    QString saida;
    QCOMPARE(rodarCli(args, &saida), codigo);
    QVERIFY2(saida.contains(mensagem), qPrintable(saida));
    QCOMPARE(QFileInfo(banco).size(), tamanho);
    // The rows use the relative names "x.pdf" and "x", so these checks look in the test's working
    // directory.
    QVERIFY(!QFile::exists(QStringLiteral("x.pdf")));
    QVERIFY(!QFile::exists(QStringLiteral("x")));
}

// A report name linked to a FIFO (as to a device), or a FIFO under a report's name in the
// folder of --all, is refused and left as it was.
void TstCliReport::destinoQueNaoEArquivoComumRecusado()
{
    const QString pasta = m_saida.filePath(QStringLiteral("especiais"));
    QVERIFY(QDir().mkpath(pasta));
    const QString fila = QDir(pasta).filePath(QStringLiteral("fila"));
    // The FIFO is made first and the report name is then linked to it. The --out argument thus
    // names a symbolic link, not the FIFO itself.
    QVERIFY(DestinoEspecial::criarFila(fila));
    const QString ligacao = QDir(pasta).filePath(QStringLiteral("relatorio.pdf"));
    QVERIFY(QFile::link(fila, ligacao));
    QString saida;
    // Exit code 1, not 2: the arguments are valid, and the refusal comes from the kind of file the
    // destination is.
    QCOMPARE(rodarCli({"report", "--evaluation", "3", "--out", ligacao}, &saida), 1);
    QVERIFY2(saida.contains(QStringLiteral("não é um arquivo comum")), qPrintable(saida));
    QVERIFY(DestinoEspecial::eFila(fila));
    // The link itself is still a symbolic link, so the tool neither replaced nor removed it.
    QCOMPARE(DestinoEspecial::tipo(ligacao), mode_t(S_IFLNK));

    const QString lote = QDir(pasta).filePath(QStringLiteral("lote"));
    QVERIFY(QDir().mkpath(lote));
    // The FIFO takes evaluation 3's report name inside the batch folder, so --all meets it while
    // writing its reports.
    const QString filaNoLote = QDir(lote).filePath(NomeArquivoRelatorio(3));
    QVERIFY(DestinoEspecial::criarFila(filaNoLote));
    QCOMPARE(rodarCli({"report", "--all", "--out", lote}, &saida), 1);
    QVERIFY2(saida.contains(QStringLiteral("não é um arquivo comum")), qPrintable(saida));
    QVERIFY(DestinoEspecial::eFila(filaNoLote));
    // Only "fila" and "relatorio.pdf" remain in the folder ("lote" is a folder and is not
    // counted), so no other file was left beside them.
    QCOMPARE(QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

// No GUI is needed, because every check runs the tool as a child process.
QTEST_GUILESS_MAIN(TstCliReport)
#include "tst_cli_report.moc"
