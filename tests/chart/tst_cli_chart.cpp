// ventrix-cli chart: the picture it writes is the chart the viewer or the report draws.
#include "chart_fixtures.h"
#include "data/data_module.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TstCliChart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void desenhaComoOVisualizadorEORelatorio_data();
    void desenhaComoOVisualizadorEORelatorio();
    void entradaInvalida_data();
    void entradaInvalida();

private:
    int rodar(const QStringList &args, QString *saida = nullptr);
    QTemporaryDir m_dir;
    Avaliacao m_avaliacao;
};

int TstCliChart::rodar(const QStringList &args, QString *saida)
{
    QProcess p;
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
    TDados &d = *m_avaliacao.dados;
    d.Avaliacao = 7;
    QCOMPARE(dm.gravarAvaliacao(d, linha, ModoGravacao::Nova), ResultadoGravacao::Gravada);
}

void TstCliChart::desenhaComoOVisualizadorEORelatorio_data()
{
    QTest::addColumn<QStringList>("opcoes");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<int>("contexto");
    QTest::addColumn<QSize>("tamanho");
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
    QVERIFY2(saida.contains(QStringLiteral("42 amostras")), qPrintable(saida));

    auto g = novoGrafico();
    if (contexto == 3)
        DescreverGraficoRelatorio(*g, codigo, true);
    else
        DescreverGraficoAvaliacao(*g, codigo, true);
    QImage esperado = bitmapBranco(tamanho.width(), tamanho.height());
    DrawChart(esperado, contexto, 1, contexto == 3 ? 2 : 1, *g, *m_avaliacao);

    const QImage lido(arquivo);
    QCOMPARE(lido.size(), tamanho);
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
    QTEST(rodar(args, &saida), "codigoSaida");
    QVERIFY2(saida.contains(mensagem), qPrintable(saida));
}

QTEST_MAIN(TstCliChart)
#include "tst_cli_chart.moc"
