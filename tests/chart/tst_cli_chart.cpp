// ventrix-cli chart: the picture it writes is the chart the viewer or the report draws. An
// evaluation with more samples than a record holds is refused by every command that loads one
// into a record (chart, suggest, report, edit, reanalyze), as the browser refuses it.
#include "chart_fixtures.h"
#include "data/data_module.h"
#include "support/destino_especial.h"
#include "support/limite_gravacao.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Each test starts the command-line program as its own process against the "dados" folder in
// m_dir. initTestCase fills that folder once with evaluations 7 and 9, and all later tests read
// them.
class TstCliChart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void desenhaComoOVisualizadorEORelatorio_data();
    void desenhaComoOVisualizadorEORelatorio();
    void entradaInvalida_data();
    void entradaInvalida();
    void naoGravaSobreOBanco_data();
    void naoGravaSobreOBanco();
    void discoCheioNaoDeixaArquivoNemDizGravado_data();
    void discoCheioNaoDeixaArquivoNemDizGravado();
    void destinoQueNaoEArquivoComumRecusado();
    void maisDe1440AmostrasRecusadas_data();
    void maisDe1440AmostrasRecusadas();

private:
    int rodar(const QStringList &args, QString *saida = nullptr,
              const std::function<void()> &noFilho = {});
    // This is the same folder passed to every run with --data.
    QString pasta() const { return m_dir.filePath(QStringLiteral("dados")); }
    QTemporaryDir m_dir;
    Avaliacao m_avaliacao;
};

// The caller's arguments follow "--data <folder>". A run longer than 60 s returns -1, so any
// exit-code comparison fails. Output is stdout followed by stderr, so the interleaving of the two
// streams is lost. noFilho runs in the child after fork and before exec, which limits only the
// child.
int TstCliChart::rodar(const QStringList &args, QString *saida,
                       const std::function<void()> &noFilho)
{
    QProcess p;
    if (noFilho)
        p.setChildProcessModifier(noFilho);
    p.start(QStringLiteral(VENTRIX_CLI),
            QStringList{QStringLiteral("--data"), m_dir.filePath(QStringLiteral("dados"))} + args);
    if (!p.waitForFinished(60000))
        return -1;
    if (saida)
        *saida = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode();
}

void TstCliChart::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Forty-two samples 10 s apart. Code 1 uses integer division: i=1..5 give 0, i=6..11 give 25,
    // and i=42 gives 25·7 = 175. Codes 8 and 13 rise steadily, 13..54 and 92..174.
    for (int i = 1; i <= 42; ++i)
        m_avaliacao.adicionar(10 * i, {{1, 25.0 * (i / 6)}, {8, 12.0 + i}, {13, 90.0 + 2 * i}});
    TfrmDM dm(m_dir.filePath(QStringLiteral("dados")));
    QVERIFY(dm.TabelasAbertas);
    AvMestreLinha linha;
    linha.Avaliacao = 7;
    linha.Protocolo = 1;
    linha.TipoErgometro = QStringLiteral("CICLO");
    linha.TipoTeste = QStringLiteral("MÁXIMO");
    linha.AquisicaoFC = QStringLiteral("AUTOMÁTICA");
    // The record's Avaliacao must match the master row's 7 for the samples to be stored under it.
    TDados &d = *m_avaliacao.dados;
    d.Avaliacao = 7;
    QCOMPARE(dm.gravarAvaliacao(d, linha, ModoGravacao::Nova), ResultadoGravacao::Gravada);

    // Evaluation 9: 1441 sample rows, one more than a record holds.
    auto cheia = std::make_unique<TDados>();
    cheia->Avaliacao = 9;
    // Evaluation 9 fills the record to its capacity. Samples are indexed from 1, as in
    // Avaliacao::adicionar.
    cheia->NumAmostras = MaxAmostras;
    for (int i = 1; i <= MaxAmostras; ++i) {
        cheia->Amostras[size_t(i)].SeqAmostra = i;
        cheia->Amostras[size_t(i)].TempoTotal = 5 * i;
        cheia->Amostras[size_t(i)].VE = 10 + i % 50;
        cheia->Amostras[size_t(i)].FC = quint16(80 + i % 100);
    }
    linha.Avaliacao = 9;
    QCOMPARE(dm.gravarAvaliacao(*cheia, linha, ModoGravacao::Nova), ResultadoGravacao::Gravada);
    QSqlQuery q(dm.database().conexao());
    // The extra row goes in by plain SQL because a record cannot hold it, so gravarAvaliacao could
    // never have written it.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO avdados (Avaliacao, SeqAmostra, TempoTotal) "
                                  "VALUES (9, %1, %2)")
                       .arg(MaxAmostras + 1)
                       .arg(5 * (MaxAmostras + 1))));
}

void TstCliChart::desenhaComoOVisualizadorEORelatorio_data()
{
    QTest::addColumn<QStringList>("opcoes");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<int>("contexto");
    QTest::addColumn<QSize>("tamanho");
    // Context 2 is the viewer, at 484x301 by default. Context 3 is the report, at 350x230. --width
    // and --height override either.
    QTest::newRow("visualizador VE") << QStringList{} << 8 << 2 << QSize(484, 301);
    QTest::newRow("relatorio FC") << QStringList{"--context", "3"} << 13 << 3 << QSize(350, 230);
    QTest::newRow("carga com tamanho")
        << QStringList{"--width", "640", "--height", "400"} << 1 << 2 << QSize(640, 400);
}

void TstCliChart::desenhaComoOVisualizadorEORelatorio()
{
    QFETCH(QStringList, opcoes);
    QFETCH(int, codigo);
    QFETCH(int, contexto);
    QFETCH(QSize, tamanho);
    const QString arquivo = m_dir.filePath(QStringLiteral("g%1.png").arg(codigo));
    QString saida;
    QCOMPARE(rodar(QStringList{"chart", "--evaluation", "7", "--code", QString::number(codigo),
                               "--out", arquivo} +
                       opcoes,
                   &saida),
             0);
    // The program must report the 42 samples it loaded.
    QVERIFY2(saida.contains(QStringLiteral("42 amostras")), qPrintable(saida));

    // The expected picture is drawn in this process with the same description and DrawChart call.
    // Any difference in how the program draws then shows up as an image mismatch.
    auto g = novoGrafico();
    if (contexto == 3)
        DescreverGraficoRelatorio(*g, codigo, true);
    else
        DescreverGraficoAvaliacao(*g, codigo, true);
    QImage esperado = bitmapBranco(tamanho.width(), tamanho.height());
    DrawChart(esperado, contexto, 1, contexto == 3 ? 2 : 1, *g, *m_avaliacao);

    const QImage lido(arquivo);
    QCOMPARE(lido.size(), tamanho);
    // bitmapBranco makes ARGB32 images, so the file is converted to that format before the exact
    // comparison.
    QCOMPARE(lido.convertToFormat(QImage::Format_ARGB32), esperado);
    if (contexto == 3)
        QCOMPARE(lido.pixel(0, 0), PretoArgb);
}

void TstCliChart::entradaInvalida_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("codigoSaida");
    QTest::addColumn<QString>("mensagem");
    const QString out = QStringLiteral("--out");
    // A missing evaluation exits with 1. Usage errors exit with 2 and name the bad option, or
    // print the usage line when --out is missing.
    QTest::newRow("avaliacao inexistente")
        << QStringList{"chart", "--evaluation", "8", "--code", "8", out, "x.png"} << 1
        << "Avaliação 8 não encontrada.";
    QTest::newRow("codigo fora") << QStringList{"chart", "--evaluation", "7", "--code", "32",
                                                out,     "x.png"}
                                 << 2 << "--code";
    QTest::newRow("contexto 1") << QStringList{"chart", "--evaluation", "7", "--code",
                                               "8",     "--context",    "1", out,
                                               "x.png"}
                                << 2 << "--context";
    QTest::newRow("sem saida") << QStringList{"chart", "--evaluation", "7", "--code", "8"} << 2
                               << "uso:";
}

void TstCliChart::entradaInvalida()
{
    QFETCH(QStringList, args);
    QFETCH(QString, mensagem);
    QString saida;
    // QTEST compares the exit code with the row's codigoSaida.
    QTEST(rodar(args, &saida), "codigoSaida");
    QVERIFY2(saida.contains(mensagem), qPrintable(saida));
}

void TstCliChart::naoGravaSobreOBanco_data()
{
    QTest::addColumn<QString>("saida"); // in the data folder
    QTest::addColumn<QString>("ligacao");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("mensagem");
    // A name of the database's files is no picture's name: refused before anything is read.
    const QString extensao = QStringLiteral("deve ter extensão .png");
    // Database names, even reached through "..", fail the .png rule with exit 2 before anything is
    // read. Only a .png name linked to the database reaches the database check, which exits with
    // 1.
    QTest::newRow("banco") << "ventrix.db"
                           << "" << 2 << extensao;
    QTest::newRow("trava") << "ventrix.db.lock"
                           << "" << 2 << extensao;
    QTest::newRow("diário") << "ventrix.db-journal"
                            << "" << 2 << extensao;
    QTest::newRow("caminho com ..") << "../dados/ventrix.db"
                                    << "" << 2 << extensao;
    QTest::newRow("ligação simbólica ao banco")
        << "grafico.png"
        << "ventrix.db" << 1 << "faz parte do banco de dados do programa";
}

void TstCliChart::naoGravaSobreOBanco()
{
    QFETCH(QString, saida);
    QFETCH(QString, ligacao);
    QFETCH(int, codigo);
    QFETCH(QString, mensagem);
    const QString banco = QDir(pasta()).filePath(QStringLiteral("ventrix.db"));
    const QString arquivo = QDir(pasta()).filePath(saida);
    if (!ligacao.isEmpty()) {
        // QFile::link does not replace an existing file, so a leftover from an earlier row is
        // removed first.
        QFile::remove(arquivo);
        QVERIFY(QFile::link(banco, arquivo));
    }
    QFile f(banco);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The database bytes are taken before the run and compared after it.
    const QByteArray antes = f.readAll();
    f.close();

    QString texto;
    QCOMPARE(rodar({"chart", "--evaluation", "7", "--code", "8", "--out", arquivo}, &texto),
             codigo);
    QVERIFY2(texto.contains(mensagem), qPrintable(texto));
    QVERIFY2(!texto.contains(QStringLiteral("gravado em")), qPrintable(texto));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), antes);
    f.close();
    // For the journal row, the refusal must not have created the journal file.
    if (saida.endsWith(QLatin1String("-journal")))
        QVERIFY(!QFile::exists(arquivo));
    // The link is removed so later rows and tests start without it.
    QFile::remove(QDir(pasta()).filePath(QStringLiteral("grafico.png")));
}

void TstCliChart::discoCheioNaoDeixaArquivoNemDizGravado_data()
{
    QTest::addColumn<bool>("existia");
    QTest::newRow("arquivo novo") << false;
    QTest::newRow("sobre um arquivo que existia") << true;
}

void TstCliChart::discoCheioNaoDeixaArquivoNemDizGravado()
{
    QFETCH(bool, existia);
    const QString arquivo = m_dir.filePath(QStringLiteral("cheio.png"));
    QFile::remove(arquivo);
    if (existia) {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("old picture") == 11);
    }
    QString texto;
    // The disk is full after 2 KB of any file the command writes: the picture needs more.
    QCOMPARE(rodar({"chart", "--evaluation", "7", "--code", "8", "--out", arquivo}, &texto,
                   LimiteGravacao::noFilho(2048)),
             1);
    // The message must hold the exact failure prefix and the native path, and no success line may
    // follow.
    QVERIFY2(texto.contains(QStringLiteral("Não foi possível gravar o arquivo \"%1\": ")
                                .arg(QDir::toNativeSeparators(arquivo))),
             qPrintable(texto));
    QVERIFY2(!texto.contains(QStringLiteral("gravado em")), qPrintable(texto));
    QCOMPARE(QFile::exists(arquivo), existia);
    if (existia) {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old picture"));
    }
}

// A picture name linked to a FIFO (as to a device) is refused and left as it was.
void TstCliChart::destinoQueNaoEArquivoComumRecusado()
{
    QTemporaryDir pasta;
    QVERIFY(pasta.isValid());
    const QString fila = pasta.filePath(QStringLiteral("fila"));
    // A FIFO is used because opening one for writing blocks until a reader appears; writing to it
    // would hang the program until the 60 s timeout.
    QVERIFY(DestinoEspecial::criarFila(fila));
    const QString ligacao = pasta.filePath(QStringLiteral("grafico.png"));
    QVERIFY(QFile::link(fila, ligacao));
    QString texto;
    QCOMPARE(rodar({"chart", "--evaluation", "7", "--code", "8", "--out", ligacao}, &texto), 1);
    QVERIFY2(texto.contains(QStringLiteral("não é um arquivo comum")), qPrintable(texto));
    QVERIFY2(!texto.contains(QStringLiteral("gravado em")), qPrintable(texto));
    // After the refusal the FIFO is still a FIFO, and the name is still a symbolic link to it.
    QVERIFY(DestinoEspecial::eFila(fila));
    QCOMPARE(DestinoEspecial::tipo(ligacao), mode_t(S_IFLNK));
    // QDir::System is needed for the FIFO to be listed. Exactly two entries mean no output or
    // temporary file was left.
    QCOMPARE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

void TstCliChart::maisDe1440AmostrasRecusadas_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("saida"); // a file the command must not write
    const QString png = m_dir.filePath(QStringLiteral("cheia.png"));
    const QString pdf = m_dir.filePath(QStringLiteral("cheia.pdf"));
    // The rows cover every command that loads an evaluation into a record. saida is empty for
    // commands that write no file.
    QTest::newRow("chart como o visualizador")
        << QStringList{"chart", "--evaluation", "9", "--code", "8", "--out", png} << png;
    QTest::newRow("chart como o relatório")
        << QStringList{"chart", "--evaluation", "9", "--code", "8", "--context", "3", "--out", png}
        << png;
    QTest::newRow("suggest") << QStringList{"suggest", "--evaluation", "9"} << QString();
    QTest::newRow("report") << QStringList{"report", "--evaluation", "9", "--out", pdf} << pdf;
    QTest::newRow("reanalyze") << QStringList{"reanalyze", "--evaluation", "9", "--tipo", "maximo"}
                               << QString();
    QTest::newRow("edit") << QStringList{"edit", "--evaluation", "9", "--peso", "80"} << QString();
}

void TstCliChart::maisDe1440AmostrasRecusadas()
{
    QFETCH(QStringList, args);
    QFETCH(QString, saida);
    QString texto;
    QCOMPARE(rodar(args, &texto), 1);
    QVERIFY2(texto.contains(QStringLiteral("Limite de sobreposição atingido!")), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("Selecione menos avaliações e tente novamente")),
             qPrintable(texto));
    if (!saida.isEmpty())
        QVERIFY(!QFile::exists(saida));
    // Nothing stored changed: the 1441 rows are all there.
    TfrmDM dm(pasta());
    QVERIFY(dm.TabelasAbertas);
    QCOMPARE(dm.amostras(9).size(), MaxAmostras + 1);
}

// QTEST_MAIN builds the application object. The .moc include is needed for the Q_OBJECT class
// declared in this .cpp.
QTEST_MAIN(TstCliChart)
#include "tst_cli_chart.moc"
