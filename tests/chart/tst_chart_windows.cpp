// The chart settings dialog and the chart viewer with its exports.
#include "chart/chart_settings.h"
#include "chart/ui/exportacao.h"
#include "chart/ui/frm_conf_grafico.h"
#include "chart/ui/frm_visu_grafico.h"
#include "chart/ui/imagem_grafico.h"
#include "chart_fixtures.h"
#include "core/settings.h"
#include "data/database.h"
#include "support/limite_gravacao.h"
#include "support/messages_recorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// QtTest runs these private slots in the order declared: initTestCase once before everything, init
// before each test, and each test with a matching _data slot once per data row. m_avaliacao is
// built once and every viewer test draws from the same 30 samples; m_dir is one temporary folder
// shared by the export tests.
class TstChartWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void configuracaoMostraPadroes();
    void confirmarSoComAlgumaCurva();
    void confirmarGravaCancelarNao();

    void visualizadorDesenhaGrandeza();
    void trocarExtensao_data();
    void trocarExtensao();
    void exportarPorTipo_data();
    void exportarPorTipo();
    void dialogoTrocaExtensaoAoMudarTipo();
    void salvarPeloDialogo();
    void exportarParaPastaInexistenteAvisa();
    void exportarNaoGravaSobreOBanco_data();
    void exportarNaoGravaSobreOBanco();
    void exportarComDiscoCheioNaoDeixaArquivo_data();
    void exportarComDiscoCheioNaoDeixaArquivo();
    void copiarParaAreaDeTransferencia();

private:
    QTemporaryDir m_dir;
    Avaliacao m_avaliacao;
};

void TstChartWindows::initTestCase()
{
    // Qt's test mode points QStandardPaths at a separate test area, so locations derived from it
    // stay out of the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // Thirty samples, 10 s apart: i=1 gives time 10 s, code 8 = 11 and code 13 = 82; i=30 gives
    // 300 s, 40 and 140. The viewer test relies on this count when it expects 30 points in a
    // series.
    for (int i = 1; i <= 30; ++i)
        m_avaliacao.adicionar(10 * i, {{8, 10.0 + i}, {13, 80.0 + 2 * i}});
}

void TstChartWindows::init()
{
    // Removing the stored settings before each test makes every dialog start from its defaults.
    // confirmarGravaCancelarNao can then compare against OpcoesGrafico{} whatever test ran before
    // it.
    QFile::remove(Settings::localArmazenamento());
}

// The defaults are VE, VE média and FC on, VE4 and VO2 off. Confirm starts enabled because at
// least one curve is checked.
void TstChartWindows::configuracaoMostraPadroes()
{
    TfrmConfGrafico dlg;
    QVERIFY(dlg.cbGraficoVE->isChecked());
    QVERIFY(dlg.cbGraficoVEMed->isChecked());
    QVERIFY(!dlg.cbGraficoVE4->isChecked());
    QVERIFY(dlg.cbGraficoFC->isChecked());
    QVERIFY(!dlg.cbGraficoVO2->isChecked());
    QVERIFY(dlg.btConfirmar->isEnabled());
    QCOMPARE(dlg.size(), QSize(266, 263));
    QCOMPARE(dlg.cbGraficoVEMed->text(), QStringLiteral("VE Média Min."));
}

void TstChartWindows::confirmarSoComAlgumaCurva()
{
    TfrmConfGrafico dlg;
    // Clicking the three default curves unchecks them all, so Confirm goes disabled. Checking any
    // one curve, VO2 or VE4 alike, enables it again, and unchecking it disables it again.
    for (QCheckBox *cb : {dlg.cbGraficoVE, dlg.cbGraficoVEMed, dlg.cbGraficoFC})
        cb->click();
    QVERIFY(!dlg.btConfirmar->isEnabled());
    dlg.cbGraficoVO2->click();
    QVERIFY(dlg.btConfirmar->isEnabled());
    dlg.cbGraficoVO2->click();
    QVERIFY(!dlg.btConfirmar->isEnabled());
    dlg.cbGraficoVE4->click();
    QVERIFY(dlg.btConfirmar->isEnabled());
}

void TstChartWindows::confirmarGravaCancelarNao()
{
    {
        // Each dialog lives in its own block, so it is destroyed before the stored options are
        // read.
        TfrmConfGrafico dlg;
        dlg.cbGraficoVE->click();
        dlg.cbGraficoVO2->click();
        dlg.btCancelar->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }
    // Cancel must store nothing, so the options read back still equal the defaults.
    QCOMPARE(LerOpcoesGrafico(), OpcoesGrafico{});
    {
        TfrmConfGrafico dlg;
        dlg.cbGraficoVE->click();
        dlg.cbGraficoVO2->click();
        dlg.btConfirmar->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    const OpcoesGrafico lidas = LerOpcoesGrafico();
    // From the defaults, VE is turned off and VO2 on, giving these five values. They agree with
    // the field order VE, VE média, VE4, FC, VO2 used in configuracaoMostraPadroes.
    QCOMPARE(lidas, (OpcoesGrafico{false, true, false, true, true}));
    // A new dialog must load the confirmed options rather than the defaults.
    TfrmConfGrafico outra;
    QVERIFY(!outra.cbGraficoVE->isChecked());
    QVERIFY(outra.cbGraficoVO2->isChecked());
}

void TstChartWindows::visualizadorDesenhaGrandeza()
{
    TfrmVisuGrafico viewer;
    viewer.resize(700, 500);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    // Resizing the window to 700x500 gives the image 700 − 2·8 = 684 wide and 500 − 70 − 5 = 425
    // tall. The close button sits 32 px left of the image's right edge.
    QCOMPARE(viewer.imGrafico->geometry(), QRect(8, 70, 684, 425));
    QCOMPARE(viewer.btFechar->x(), 684 - 32);
    // The wait label is shown by hand here. Drawing must hide it again.
    viewer.mostrarAguarde(true);
    QVERIFY(viewer.lbAguarde->isVisible());
    viewer.desenharGrandeza(*m_avaliacao, 13, true);
    QVERIFY(viewer.lbAguarde->isHidden());
    QCOMPARE(viewer.bitmap().size(), QSize(684, 425));
    QCOMPARE(viewer.grafico().Title, QStringLiteral("FC (bpm)"));
    // Code 13 is drawn as "FC (bpm)", and series 1 gets one point per sample, 30 in all.
    QCOMPARE(viewer.grafico().YAxis.Series[1].PointCount, 30);
    // Frame at PlotLeft and a red curve inside the plot.
    QCOMPARE(viewer.bitmap().pixel(42, 200), PretoArgb);
    // Inside the plot area, just past the frame column at x=42, there must be more than 50 pixels
    // of the FC curve colour.
    QVERIFY(pixelsDaCor(viewer.bitmap(), CorArgb(CorGrafico::FC), 43, 24, 677, 409) > 50);
}

void TstChartWindows::trocarExtensao_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("esperado");
    // Types map to extensions as 1 jpg, 2 bmp, 3 svg, 4 pdf. Only the suffix after the file name's
    // last dot is replaced. A dot in a folder name ("a.b") is not an extension, so ".pdf" is
    // appended; "a.b.c" keeps "a.b".
    QTest::newRow("bmp como jpg") << "grafico.bmp" << 1 << "grafico.jpg";
    QTest::newRow("jpg para o terceiro") << "chart.jpg" << 3 << "chart.svg";
    QTest::newRow("sem extensao") << "/tmp/a.b/chart" << 4 << "/tmp/a.b/chart.pdf";
    QTest::newRow("dois pontos") << "a.b.c" << 2 << "a.b.bmp";
}

void TstChartWindows::trocarExtensao()
{
    QFETCH(QString, nome);
    QFETCH(int, tipo);
    // The leading :: reaches the free function. Inside this member, an unqualified trocarExtensao
    // would find the test slot of the same name.
    QTEST(::trocarExtensao(nome, tipo), "esperado");
}

void TstChartWindows::exportarPorTipo_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QByteArray>("inicio");
    // These are the well-known leading bytes of each format: the JPEG start marker, the BMP "BM"
    // header, an XML declaration for SVG and "%PDF".
    QTest::newRow("jpg") << 1 << "grafico.jpg" << QByteArray("\xFF\xD8\xFF", 3);
    QTest::newRow("bmp") << 2 << "grafico.bmp" << QByteArray("BM");
    QTest::newRow("svg") << 3 << "grafico.svg" << QByteArray("<?xml");
    QTest::newRow("pdf") << 4 << "grafico.pdf" << QByteArray("%PDF");
}

void TstChartWindows::exportarPorTipo()
{
    QFETCH(int, tipo);
    QFETCH(QString, arquivo);
    QFETCH(QByteArray, inicio);
    TfrmVisuGrafico viewer;
    viewer.resize(500, 380);
    viewer.desenharGrandeza(*m_avaliacao, 8, true);
    // Any name given: the written file takes the type's extension.
    const QString pedido = m_dir.filePath(QStringLiteral("t%1/grafico.bmp").arg(tipo));
    QVERIFY(QDir().mkpath(QFileInfo(pedido).path()));
    MessagesRecorder rec;
    const QString gravado = viewer.exportar(pedido, tipo);
    // A successful export must show no message at all.
    QCOMPARE(rec.messages.size(), 0);
    QCOMPARE(QFileInfo(gravado).fileName(), arquivo);
    QFile f(gravado);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray conteudo = f.readAll();
    QVERIFY(conteudo.startsWith(inicio));
    // Only the raster types are read back as images. Only BMP is compared pixel by pixel, since
    // JPEG is lossy; converting both to RGB32 removes format and alpha differences.
    if (tipo <= 2) {
        const QImage lida(gravado);
        QCOMPARE(lida.size(), viewer.bitmap().size());
    }
    if (tipo == 2)
        QCOMPARE(QImage(gravado).convertToFormat(QImage::Format_RGB32),
                 viewer.bitmap().convertToFormat(QImage::Format_RGB32));
    // The SVG width starts with 484, which is the 500-wide window minus the two 8-pixel margins
    // seen in visualizadorDesenhaGrandeza.
    if (tipo == 3)
        QVERIFY(conteudo.contains("width=\"484"));
    // The vector types hold the chart's lines and labels as vectors, not a picture of them.
    if (tipo == 3) {
        QVERIFY(!conteudo.contains("<image"));
        QVERIFY(conteudo.contains("<path") || conteudo.contains("<polyline"));
        QVERIFY(conteudo.contains("<text"));
    }
    // PDF allows the name pair with or without a space, so both spellings of an image XObject are
    // checked.
    if (tipo == 4)
        QVERIFY(!conteudo.contains("/Subtype /Image") && !conteudo.contains("/Subtype/Image"));
}

void TstChartWindows::dialogoTrocaExtensaoAoMudarTipo()
{
    TfrmVisuGrafico viewer;
    // The caller owns the dialog that criarDialogoExportar returns; the unique_ptr deletes it.
    std::unique_ptr<QFileDialog> dlg(viewer.criarDialogoExportar());
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Exportar como"));
    QCOMPARE(dlg->nameFilters().size(), 4);
    QCOMPARE(dlg->selectedNameFilter(), QStringLiteral("JPG (*.jpg)"));
    // fileNameEdit and fileTypeCombo are the object names of Qt's own file-dialog widgets. If the
    // dialog were native, these children would not exist and the checks would fail.
    auto *nome = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(nome);
    auto *tipos = dlg->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(tipos);
    // The operator picks a type in the list.
    auto escolher = [tipos](int i) {
        tipos->setCurrentIndex(i);
        emit tipos->activated(i);
        emit tipos->textActivated(tipos->itemText(i));
    };
    // Index 2 is SVG, so "chart.jpg" becomes "chart.svg". A bare "chart" gets ".bmp" added at
    // index 1. At index 3 the name turns into ".pdf" and the selected filter follows.
    nome->setText(QStringLiteral("chart.jpg"));
    escolher(2);
    QCOMPARE(nome->text(), QStringLiteral("chart.svg"));
    nome->setText(QStringLiteral("chart"));
    escolher(1);
    QCOMPARE(nome->text(), QStringLiteral("chart.bmp"));
    escolher(3);
    QCOMPARE(nome->text(), QStringLiteral("chart.pdf"));
    QCOMPARE(dlg->selectedNameFilter(), QStringLiteral("PDF (*.pdf)"));
}

void TstChartWindows::salvarPeloDialogo()
{
    TfrmVisuGrafico viewer;
    viewer.desenharGrandeza(*m_avaliacao, 8, true);
    const QString pasta = m_dir.filePath(QStringLiteral("dialogo"));
    QVERIFY(QDir().mkpath(pasta));
    bool respondeu = false;
    // btSalvarClick blocks in the modal dialog. A zero-delay timer therefore fires inside that
    // dialog's event loop and answers it. If the active modal widget is not a QFileDialog, the
    // lambda returns without answering and respondeu stays false.
    QTimer::singleShot(0, this, [&] {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        dlg->setDirectory(pasta);
        // The PDF filter is chosen while the typed name says .jpg. The chosen type wins, so only
        // meu.pdf may appear.
        dlg->selectNameFilter(filtrosExportacao().at(3));
        dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("meu.jpg"));
        respondeu = true;
        QMetaObject::invokeMethod(dlg, "accept");
    });
    viewer.btSalvarClick();
    QVERIFY(respondeu);
    QVERIFY(QFileInfo::exists(pasta + QStringLiteral("/meu.pdf")));
    QVERIFY(!QFileInfo::exists(pasta + QStringLiteral("/meu.jpg")));
}

void TstChartWindows::exportarParaPastaInexistenteAvisa()
{
    TfrmVisuGrafico viewer;
    viewer.desenharGrandeza(*m_avaliacao, 8, true);
    // For every type, a name inside a missing folder must return an empty path and give exactly
    // one error that names the file.
    for (int tipo = 1; tipo <= 4; ++tipo) {
        MessagesRecorder rec;
        const QString nome = m_dir.filePath(QStringLiteral("nao/existe/grafico.jpg"));
        QVERIFY(viewer.exportar(nome, tipo).isEmpty());
        QCOMPARE(rec.count(MessageKind::Error), 1);
        QVERIFY(rec.messages.first().text.contains(QStringLiteral("grafico")));
    }
}

void TstChartWindows::exportarNaoGravaSobreOBanco_data()
{
    // The file chosen in the dialog is a symbolic link to a file of the database.
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("alvo");
    // Each row links the export name to one database file: the database itself, its lock file, or
    // a journal that does not exist yet, which makes a dangling link.
    QTest::newRow("jpg sobre o banco") << 1 << BancoDados::NomeArquivo;
    QTest::newRow("bmp sobre a trava") << 2 << BancoDados::NomeTrava;
    QTest::newRow("svg sobre o banco") << 3 << BancoDados::NomeArquivo;
    QTest::newRow("pdf sobre um diário que ainda não existe")
        << 4 << BancoDados::NomeArquivo + QStringLiteral("-journal");
}

void TstChartWindows::exportarNaoGravaSobreOBanco()
{
    QFETCH(int, tipo);
    QFETCH(QString, alvo);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString banco = dir.filePath(BancoDados::NomeArquivo);
    // Each database file holds its own name as content, so the loop at the end can prove that
    // neither was overwritten.
    for (const QString &nome : {BancoDados::NomeArquivo, BancoDados::NomeTrava}) {
        QFile f(dir.filePath(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(nome.toUtf8()) > 0);
    }
    const QString nome = dir.filePath(QStringLiteral("grafico") + extensaoExportacao(tipo));
    // The export name has the type's own extension, so the refusal cannot come from an extension
    // mismatch. Only the link target matters.
    QVERIFY(QFile::link(dir.filePath(alvo), nome));

    TfrmVisuGrafico viewer;
    // The viewer is told where the database is, so the test folder's files are the ones it must
    // guard.
    viewer.definirArquivoBanco(banco);
    viewer.desenharGrandeza(*m_avaliacao, 8, true);
    MessagesRecorder rec;
    QVERIFY(viewer.exportar(nome, tipo).isEmpty());
    QCOMPARE(rec.count(MessageKind::Error), 1);
    QVERIFY2(rec.messages.first().text.contains(QStringLiteral("banco de dados")),
             qPrintable(rec.messages.first().text));
    for (const QString &arquivo : {BancoDados::NomeArquivo, BancoDados::NomeTrava}) {
        QFile f(dir.filePath(arquivo));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), arquivo.toUtf8());
    }
    // The journal target must still not exist, so nothing was created through the dangling link.
    QVERIFY(!QFile::exists(dir.filePath(BancoDados::NomeArquivo + QStringLiteral("-journal"))));
}

void TstChartWindows::exportarComDiscoCheioNaoDeixaArquivo_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<bool>("existia");
    QTest::newRow("jpg") << 1 << false;
    QTest::newRow("bmp") << 2 << false;
    QTest::newRow("svg") << 3 << false;
    QTest::newRow("pdf") << 4 << false;
    QTest::newRow("jpg sobre um arquivo que existia") << 1 << true;
    QTest::newRow("pdf sobre um arquivo que existia") << 4 << true;
}

void TstChartWindows::exportarComDiscoCheioNaoDeixaArquivo()
{
    QFETCH(int, tipo);
    QFETCH(bool, existia);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Rows marked existia start with an 11-byte file at the export name, which must survive the
    // failed export unchanged.
    const QString nome = dir.filePath(QStringLiteral("grafico") + extensaoExportacao(tipo));
    if (existia) {
        QFile f(nome);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("old picture") == 11);
    }
    TfrmVisuGrafico viewer;
    viewer.definirArquivoBanco(dir.filePath(BancoDados::NomeArquivo));
    viewer.desenharGrandeza(*m_avaliacao, 8, true);
    MessagesRecorder rec;
    QString gravado;
    {
        // The block ends the write limit's lifetime before the checks below read files back.
        LimiteGravacao disco(1024); // every picture type needs more
        QVERIFY(disco.ativo());
        gravado = viewer.exportar(nome, tipo);
    }
    QVERIFY(gravado.isEmpty());
    QCOMPARE(rec.count(MessageKind::Error), 1);
    // The error must name the file in the platform's native separators.
    QVERIFY2(rec.messages.first().text.contains(QDir::toNativeSeparators(nome)),
             qPrintable(rec.messages.first().text));
    QCOMPARE(QFile::exists(nome), existia);
    if (existia) {
        QFile f(nome);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old picture"));
    }
    // Counting the files in the folder shows no partial or temporary file was left: one file if an
    // old one existed, none otherwise.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), existia ? 1 : 0);
}

void TstChartWindows::copiarParaAreaDeTransferencia()
{
    TfrmVisuGrafico viewer;
    viewer.desenharGrandeza(*m_avaliacao, 13, true);
    // Clearing the clipboard first keeps an image left by an earlier copy from passing the
    // comparison.
    QApplication::clipboard()->clear();
    viewer.btAreaTransfClick();
    const QImage copiada = QApplication::clipboard()->image();
    QCOMPARE(copiada.size(), viewer.bitmap().size());
    QCOMPARE(copiada.convertToFormat(QImage::Format_RGB32),
             viewer.bitmap().convertToFormat(QImage::Format_RGB32));
}

// QTEST_MAIN builds the application object the widgets need. The .moc include is required because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstChartWindows)
#include "tst_chart_windows.moc"
