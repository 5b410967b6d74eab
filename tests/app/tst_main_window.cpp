// The main window: start-up (caption, settings), actions and menus, the display column,
// the slot toggle, the device status panels, the laboratory and evaluator commands, closing,
// the single running copy and the demonstration mode with the in-process simulator.
#include "app/display_panel.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/status_panel.h"
#include "app/trazer_para_frente.h"
#include "core/settings.h"
#include "device/packets.h"
#include "device/serial_link.h"
#include "device/sim/simulated_device.h"
#include "results/ui/frm_consulta.h"
#include "support/messages_recorder.h"
#include "testrun/ui/entrada_fc_manual.h"
#include "widgets/caption_strip.h"
#include "widgets/dialog_style.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace
{
using Acao = TfrmPrincipal::Acao;

// Ports the device side scans: the simulator's two while the setting says so, nothing else
// (the machine's ports stay out of the tests).
QStringList portasDeTeste()
{
    if (Settings::lerSimulador())
        return SimulatedPortNames();
    return {};
}

TfrmPrincipal::Opcoes opcoesDeTeste()
{
    TfrmPrincipal::Opcoes o;
    o.dispositivos.listPorts = portasDeTeste;
    o.dispositivos.waitScale = 0.05;
    return o;
}

// Answers the next modal input box with `texto`, or cancels it when `texto` is null.
void responderCaixa(const QString &texto)
{
    // The zero-delay timer fires only once an event loop runs, which is the modal box's own loop,
    // so this call must come before the trigger that opens the box; the trigger blocks until the
    // lambda has answered.
    QTimer::singleShot(0, [texto] {
        auto *caixa = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        // Inside the lambda a failing QVERIFY or QCOMPARE records the failure and returns from the
        // lambda only, so the box stays open and the test's trigger call does not return.
        QVERIFY(caixa);
        // The title check makes sure the box being answered is the parameter confirmation box and
        // not some other modal widget that happens to be active.
        QCOMPARE(caixa->windowTitle(), QStringLiteral("Confirmação de Parâmetros"));
        // Null and empty are told apart here: QString() cancels the box, while QStringLiteral("")
        // is empty but not null, so it is accepted with an empty text, as the two calls in
        // laboratoryAndEvaluatorBoxes show.
        if (texto.isNull()) {
            caixa->reject();
        } else {
            caixa->setTextValue(texto);
            caixa->accept();
        }
    });
}
} // namespace

// Each private slot is one test function, and each `_data` slot feeds rows to the slot of the same
// name without the suffix; init() wipes the settings store before every function, so no stored
// value carries over from one test to the next.
class TstMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void captionCarriesVersionAndStoresIt();
    void startStopsWhenTablesDoNotOpen();
    void readsSettingsWithDefaults();
    void readsStoredSettings();
    void actionsCarryCaptionsHintsShortcuts_data();
    void actionsCarryCaptionsHintsShortcuts();
    void menusHoldTheirItems();
    void unboundActionsStayDisabled();
    void menusSwitchTogether();
    void displayPanelsStartAsDesigned();
    void displayColumnFollowsLayoutRule_data();
    void displayColumnFollowsLayoutRule();
    void slotToggleOrder_data();
    void slotToggleOrder();
    void pollingSwitchShowsGreyPictures();
    void laboratoryAndEvaluatorBoxes_data();
    void laboratoryAndEvaluatorBoxes();
    void sensorTestRefusedWhileInterfaceMissing();
    void closeRefusedWhileActionsDisabled();
    void modalCommandSwitchesPollerAroundDialog();
    void browserOpensWithPollerOffAndForgetsItsCriteria();
    void dialogsArePlacedOnTheChartArea();
    void secondCopyAsksFirstToShow();
    void singleCopyLockUnreadableOrImpossible();
    void secondStartRestoresPreviousState_data();
    void secondStartRestoresPreviousState();
    void manualEntryGoesBeforeTheWidgets();
    void simulatorShowsBothDevicesGreen();

private:
    void limparArmazenamento();
};

void TstMainWindow::initTestCase()
{
    // With Brazilian Portuguese as the default locale, decimal values format with a comma, which
    // is why the display panels are expected to read "0,0" and not "0.0".
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void TstMainWindow::init()
{
    // QTest calls init() before every test function, including once before each data row, so every
    // window starts from default settings.
    limparArmazenamento();
}

void TstMainWindow::limparArmazenamento()
{
    // The result of remove is ignored: when there is no store yet it returns false and there is
    // nothing to clean.
    QFile::remove(Settings::localArmazenamento());
}

void TstMainWindow::captionCarriesVersionAndStoresIt()
{
    TfrmPrincipal w(opcoesDeTeste());
    QVERIFY(w.iniciado());
    // VENTRIX_VERSION is a build-time macro; the caption and the stored version must both carry
    // exactly that text.
    QCOMPARE(w.windowTitle(), QStringLiteral("Ventrix [Versão: %1]").arg(VENTRIX_VERSION));
    QCOMPARE(Settings::lerTexto(Settings::Secao, Settings::Nome::Versao, QString()),
             QStringLiteral(VENTRIX_VERSION));
    // An empty version still keeps the brackets and the label, giving "Ventrix [Versão: ]".
    QCOMPARE(tituloComVersao(QString()), QStringLiteral("Ventrix [Versão: ]"));
    QCOMPARE(w.minimumSize(), QSize(652, 492));
}

void TstMainWindow::startStopsWhenTablesDoNotOpen()
{
    // A data folder that cannot be created: a plain file stands in its way.
    QTemporaryDir pasta;
    QVERIFY(pasta.isValid());
    // A plain file is created at this path, so any folder below it (bloqueio + "/dados") cannot be
    // created, and opening the tables has to fail.
    const QString bloqueio = pasta.filePath(QStringLiteral("arquivo"));
    QFile f(bloqueio);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The recorder is built before the window so that it catches the error messages raised during
    // the window's construction.
    MessagesRecorder rec;
    TfrmPrincipal::Opcoes o = opcoesDeTeste();
    o.pastaDados = bloqueio + QStringLiteral("/dados");
    TfrmPrincipal w(o);
    QVERIFY(!w.iniciado());
    // At least one error is required, not exactly one, so the start may report the failure in more
    // than one message.
    QVERIFY(rec.count(MessageKind::Error) >= 1);
    // No further step of the start ran: the version was not stored.
    QCOMPARE(Settings::lerTexto(Settings::Secao, Settings::Nome::Versao, QStringLiteral("-")),
             QStringLiteral("-"));
}

void TstMainWindow::readsSettingsWithDefaults()
{
    TfrmPrincipal w(opcoesDeTeste());
    const ConfiguracaoPrincipal &c = w.estado().config();
    QCOMPARE(c.Laboratorio, QString());
    QCOMPARE(w.estado().avaliacao().AvaliadorAtual, QString());
    const DeviceSettings d = w.dispositivos().status().settings;
    // With an empty store the two serial settings fall back to "COM1" and "COM2", and the
    // threshold hardware falls back to the packet format.
    QCOMPARE(d.Serial, QStringLiteral("COM1"));
    QCOMPARE(d.Serial2, QStringLiteral("COM2"));
    QCOMPARE(d.HardwareLimiar, HardwareType::Packets);
    QCOMPARE(d.AquisicaoFC, true);
    QCOMPARE(c.Simulador, false);
    QCOMPARE(w.estado().avaliacao().protocolo().Protocolo, 0);
    QCOMPARE(w.estado().avaliacao().ModoEdicao, false);
    QCOMPARE(w.estado().modoDisplay(), ModoDisplay::Carga);
}

void TstMainWindow::readsStoredSettings()
{
    using namespace Settings;
    gravarLaboratorio(QStringLiteral("LAB X"));
    gravarAvaliador(QStringLiteral("ANA"));
    // The stored number 2 must come back as HardwareType::TextLines (see the check below), so this
    // pins the mapping from the stored integer to the enum.
    gravarHardwareLimiar(2);
    gravarSerial(QStringLiteral("COM7"));
    gravarSerial2(QStringLiteral("COM8"));
    gravarAquisicaoFC(false);
    gravarProtocolo(12);
    gravarSimulador(true);
    // A bare EstadoPrograma is loaded without any window, so these checks cover the state's own
    // reading of the store.
    EstadoPrograma e;
    e.carregarConfiguracaoInicial(QStringLiteral("1.2.3.4"));
    QCOMPARE(e.config().Laboratorio, QStringLiteral("LAB X"));
    QCOMPARE(e.avaliacao().AvaliadorAtual, QStringLiteral("ANA"));
    const DeviceSettings d = DeviceSettings::fromStore(); // what the window's device side gets
    QCOMPARE(d.HardwareLimiar, HardwareType::TextLines);
    QCOMPARE(d.Serial, QStringLiteral("COM7"));
    QCOMPARE(d.Serial2, QStringLiteral("COM8"));
    QCOMPARE(d.AquisicaoFC, false);
    QCOMPARE(e.avaliacao().protocolo().Protocolo, 12);
    QCOMPARE(e.config().Simulador, true);
    QCOMPARE(lerTexto(Secao, Nome::Versao, QString()), QStringLiteral("1.2.3.4"));

    // After the parameters dialog only the acquisition mode and the protocol are read again.
    gravarSimulador(false); // no scan may move the ports under the window below
    // The window reads the same store as d (only the simulator flag changed since), so its device
    // side must start with equal settings.
    TfrmPrincipal w(opcoesDeTeste());
    QCOMPARE(w.dispositivos().status().settings, d);
    // Three values change in the store, but only the acquisition mode and the protocol may be
    // picked up; the new serial "COM9" must be ignored.
    gravarAquisicaoFC(true);
    gravarProtocolo(3);
    gravarSerial(QStringLiteral("COM9"));
    e.releParametros();
    QCOMPARE(e.avaliacao().protocolo().Protocolo, 3);
    // The protocol is checked right after aposParametros, while the acquisition mode is retried
    // with QTRY, because the device side may apply its settings after later event-loop turns.
    w.aposParametros();
    QCOMPARE(w.estado().avaliacao().protocolo().Protocolo, 3);
    QTRY_COMPARE(w.dispositivos().status().settings.AquisicaoFC, true);
    // Serial stays "COM7" even though the store now says "COM9", which proves the port is not read
    // again after the parameters dialog.
    QCOMPARE(w.dispositivos().status().settings.Serial, QStringLiteral("COM7"));
}

void TstMainWindow::actionsCarryCaptionsHintsShortcuts_data()
{
    // The action is stored as an int so that the enum does not have to be registered as a test
    // data type; the slot casts it back.
    QTest::addColumn<int>("acao");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("legenda");
    QTest::addColumn<QString>("dica");
    QTest::addColumn<QString>("atalho");
    // The row tag doubles as the expected objectName; captions and hints go through fromUtf8
    // because of accented letters, and names and shortcuts are plain ASCII.
    auto linha = [](Acao a, const char *nome, const char *legenda, const char *dica,
                    const char *atalho) {
        QTest::newRow(nome) << int(a) << QString::fromLatin1(nome) << QString::fromUtf8(legenda)
                            << QString::fromUtf8(dica) << QString::fromLatin1(atalho);
    };
    linha(Acao::CadAvaliados, "CadAvaliados", "&Avaliados", "Cadastro de Avaliados", "Ctrl+A");
    linha(Acao::CadGrupos, "CadGrupos", "&Grupos", "Cadastro de Grupos", "Ctrl+G");
    linha(Acao::CadProtocolos, "CadProtocolos", "&Protocolos", "Cadastro de Protocolos", "Ctrl+P");
    linha(Acao::NovaAvaliacao, "NovaAvaliacao", "&Nova", "Nova Avaliação", "Ctrl+N");
    linha(Acao::VisualizarAvaliacao, "VisualizarAvaliacao", "&Visualizar", "Visualizar Avaliações",
          "Ctrl+V");
    // Action names such as comunicacao and comunicacaofc are lower-case in the enum and in
    // objectName alike, and the row keeps them as they are.
    linha(Acao::comunicacao, "comunicacao", "&Comunicação Limiar", "Configurar Comunicação Limiar",
          "Ctrl+Alt+C");
    linha(Acao::comunicacaofc, "comunicacaofc", "C&omunicação FC", "Configurar Comunicação FC",
          "Ctrl+Alt+F");
    linha(Acao::ConfigGrafico, "ConfigGrafico", "&Gráfico", "Configuração do Gráfico",
          "Ctrl+Alt+G");
    linha(Acao::parametros, "parametros", "&Parâmetros", "Parâmetros do Sistema", "Ctrl+Alt+P");
    linha(Acao::Backup, "Backup", "&Backup", "Backup do Sistema", "Ctrl+B");
    linha(Acao::Fechar, "Fechar", "&Fechar", "Finalizar o Sistema", "Ctrl+F");
}

void TstMainWindow::actionsCarryCaptionsHintsShortcuts()
{
    QFETCH(int, acao);
    QFETCH(QString, nome);
    QFETCH(QString, legenda);
    QFETCH(QString, dica);
    QFETCH(QString, atalho);
    TfrmPrincipal w(opcoesDeTeste());
    QAction *a = w.acao(static_cast<Acao>(acao));
    QVERIFY(a);
    QCOMPARE(a->objectName(), nome);
    QCOMPARE(a->text(), legenda);
    QCOMPARE(a->toolTip(), dica);
    // QKeySequence parses the portable text form, so "Ctrl+Alt+C" compares equal to whatever
    // sequence the window assigned.
    QCOMPARE(a->shortcut(), QKeySequence(atalho));
    QVERIFY(!a->icon().isNull());
    // Greyed form for the disabled state, different from the normal picture.
    const QImage normal = a->icon().pixmap(32, 32, QIcon::Normal).toImage();
    const QImage cinza = a->icon().pixmap(32, 32, QIcon::Disabled).toImage();
    QVERIFY(!normal.isNull() && !cinza.isNull());
    QVERIFY(normal != cinza);
}

void TstMainWindow::menusHoldTheirItems()
{
    TfrmPrincipal w(opcoesDeTeste());
    // Separators are listed as "-" so that the expected lists show where the separators stand
    // among the items.
    auto textos = [](QMenu *m) {
        QStringList t;
        for (QAction *a : m->actions())
            t << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return t;
    };
    auto *cadastro = w.findChild<QMenu *>(QStringLiteral("mnCadastro"));
    auto *avaliacoes = w.findChild<QMenu *>(QStringLiteral("mnAvaliacoes"));
    auto *config = w.findChild<QMenu *>(QStringLiteral("mnConfiguracoes"));
    auto *comunicacao = w.findChild<QMenu *>(QStringLiteral("mnComunicacao"));
    QVERIFY(cadastro && avaliacoes && config && comunicacao);
    QCOMPARE(cadastro->title(), QStringLiteral("&Cadastro"));
    QCOMPARE(textos(cadastro),
             (QStringList{"&Avaliados", "&Grupos", "&Protocolos", "&Laboratório", "A&valiador"}));
    QCOMPARE(avaliacoes->title(), QStringLiteral("&Avaliações"));
    QCOMPARE(textos(avaliacoes), (QStringList{"&Nova", "&Visualizar"}));
    QCOMPARE(config->title(), QStringLiteral("C&onfigurações"));
    QCOMPARE(textos(config),
             (QStringList{"&Comunicação", "&Gráfico", "&Parâmetros", "-", "Teste do &Sensor",
                          "Simulador de Equipamentos", "-", "&Backup"}));
    // The submenu's own action carries the hint, separate from the hints of its two items.
    QCOMPARE(comunicacao->menuAction()->toolTip(), QStringLiteral("Configurar Comunicação"));
    QCOMPARE(textos(comunicacao), (QStringList{"&Comunicação Limiar", "C&omunicação FC"}));
    QStringList barra;
    for (QAction *a : w.menuBar()->actions())
        barra << a->text();
    // The menu bar holds the three menus and a fourth entry, "&Fechar"; menusSwitchTogether relies
    // on this order when it reads the last entry.
    QCOMPARE(barra, (QStringList{"&Cadastro", "&Avaliações", "C&onfigurações", "&Fechar"}));
    QVERIFY(w.acao(Acao::Simulador)->isCheckable());
}

void TstMainWindow::unboundActionsStayDisabled()
{
    TfrmPrincipal w(opcoesDeTeste());
    for (Acao a : {Acao::CadAvaliados, Acao::CadGrupos, Acao::CadProtocolos, Acao::NovaAvaliacao,
                   Acao::VisualizarAvaliacao, Acao::comunicacao, Acao::comunicacaofc,
                   Acao::parametros, Acao::ConfigGrafico, Acao::Backup, Acao::TesteSensor}) {
        // Each of these actions must be enabled exactly when a command is bound to it, whichever
        // of them the window binds itself.
        QCOMPARE(w.acao(a)->isEnabled(), w.comandoLigado(a));
    }
    // Fechar and CadLaboratrio are expected on at start without going through this binding rule.
    QVERIFY(w.acao(Acao::Fechar)->isEnabled());
    QVERIFY(w.acao(Acao::CadLaboratrio)->isEnabled());

    // Binding a command enables its action, but only while the main actions are on.
    bool executado = false;
    // Main actions are switched off first, so binding must not enable the action on its own;
    // enabling the main actions afterwards must bring it on.
    w.EnableMainActions(false);
    w.ligarComando(Acao::CadGrupos, [&] { executado = true; });
    QVERIFY(!w.acao(Acao::CadGrupos)->isEnabled());
    w.EnableMainActions(true);
    QVERIFY(w.acao(Acao::CadGrupos)->isEnabled());
    // Triggering runs the bound lambda synchronously, so executado can be checked right after.
    w.acao(Acao::CadGrupos)->trigger();
    QVERIFY(executado);
}

void TstMainWindow::menusSwitchTogether()
{
    TfrmPrincipal w(opcoesDeTeste());
    auto estados = [&w] {
        QList<bool> e;
        for (QAction *a : w.menuBar()->actions())
            e << a->isEnabled();
        return e;
    };
    // The four booleans match the four menu-bar entries in order, the last being the exit entry.
    QCOMPARE(estados(), (QList<bool>{true, true, true, true}));
    // During a test: actions off, then the four menus off.
    w.EnableMainActions(false);
    w.habilitarMenus(false);
    QCOMPARE(estados(), (QList<bool>{false, false, false, false}));
    // The end of the test turns both on again.
    w.EnableMainActions(true);
    // After only the actions are back on, the last menu-bar entry must still be off: the order is
    // actions first, then habilitarMenus(true), and only the second step brings every entry back.
    QVERIFY(!w.menuBar()->actions().last()->isEnabled()); // exit menu waits for the menus
    w.habilitarMenus(true);
    QCOMPARE(estados(), (QList<bool>{true, true, true, true}));
}

void TstMainWindow::displayPanelsStartAsDesigned()
{
    TfrmPrincipal w(opcoesDeTeste());
    struct Esperado {
        const char *painel, *titulo, *valor, *texto;
        QColor cor;
        int pontos;
    };
    // Seven panels are checked; heart rate uses a larger 48-point font and, like the incline,
    // shows an integer "0", while the others show one decimal with the locale's comma.
    const Esperado paineis[] = {
        {"pnVE", "VE (l/min)", "instVE", "0,0", QColor(0, 0, 160), 32},
        {"pnVEMed", "VE Média Min.", "instVEMed", "0,0", QColor(0, 128, 255), 32},
        {"pnFC", "FC (bpm)", "instFC", "0", QColor(255, 0, 0), 48},
        {"pnpFCMax", "% FC Máx. Idade", "instpFCMax", "0,0", QColor(255, 43, 149), 32},
        {"pnCarga", "Carga (km/h)", "instCarga", "0,0", QColor(255, 128, 0), 32},
        {"pnInclinacao", "% Inclinação", "instInclinacao", "0", QColor(255, 128, 0), 32},
        {"pnVO2", "VO2", "instVO2", "0,0", QColor(0, 128, 0), 32},
    };
    for (const Esperado &e : paineis) {
        auto *p = w.findChild<PainelDisplay *>(QString::fromLatin1(e.painel));
        QVERIFY2(p, e.painel);
        QCOMPARE(p->titulo(), QString::fromUtf8(e.titulo));
        QCOMPARE(p->valor()->objectName(), QString::fromLatin1(e.valor));
        QCOMPARE(p->valor()->text(), QString::fromLatin1(e.texto));
        // The colour is read from the value label's WindowText role, the role a QLabel draws its
        // text with.
        QCOMPARE(p->valor()->palette().color(QPalette::WindowText), e.cor);
        QCOMPARE(p->valor()->font().pointSize(), e.pontos);
        QVERIFY(p->valor()->font().bold());
        QCOMPARE(p->palette().color(QPalette::Window), corFundo());
        QCOMPARE(p->width(), 176);
    }
    // Every panel and the window share this background colour, so changing corFundo changes all of
    // them together.
    QCOMPARE(corFundo(), QColor(255, 224, 160));
    QCOMPARE(w.palette().color(QPalette::Window), corFundo());
    // Only the load panel shows in the shared slot at start.
    QVERIFY(!w.painel(ModoDisplay::Carga)->isHidden());
    QVERIFY(w.painel(ModoDisplay::Inclinacao)->isHidden());
    QVERIFY(w.painel(ModoDisplay::VO2)->isHidden());
    // Manual heart-rate controls hidden, chart image hidden, logo shown, clock at zero.
    const ControlesFCManual d = w.controlesFCManual();
    QVERIFY(d.cpFC->isHidden() && d.spFC->isHidden() && d.btFCOK->isHidden());
    // The manual heart-rate controls start hidden, but the hint is already set on the spin box.
    QCOMPARE(d.spFC->toolTip(), QStringLiteral("Aquisição Manual"));
    auto *imGrafico = w.findChild<QLabel *>(QStringLiteral("imGrafico"));
    auto *imLogo = w.findChild<QWidget *>(QStringLiteral("imLogo"));
    auto *cpRelogio = w.findChild<QLabel *>(QStringLiteral("cpRelogio"));
    QVERIFY(imGrafico && imLogo && cpRelogio);
    QVERIFY(imGrafico->isHidden());
    QVERIFY(!imLogo->isHidden());
    QCOMPARE(cpRelogio->text(), QStringLiteral("00:00:00"));
    QCOMPARE(cpRelogio->width(), 180);
    {
        // The clock's digits are navy (a label in the toolbar would otherwise take the toolbar's
        // button text colour, black).
        const QImage relogio = cpRelogio->grab().toImage();
        // Only pixels of exactly navy are counted, so antialiased edges do not count; more than 50
        // such pixels means the digits themselves are navy.
        int navy = 0;
        for (int y = 0; y < relogio.height(); ++y)
            for (int x = 0; x < relogio.width(); ++x)
                navy += relogio.pixelColor(x, y) == QColor(0, 0, 128);
        QVERIFY(navy > 50);
    }
    // The strip of the load panel carries the same title as the panel.
    QCOMPARE(w.painel(ModoDisplay::Carga)->faixa()->titulo(), QStringLiteral("Carga (km/h)"));
    // Toggle hints of the three slot panels.
    QCOMPARE(w.painel(ModoDisplay::Carga)->botaoAlternar()->toolTip(),
             QStringLiteral("Ver % Inclinação..."));
    QCOMPARE(w.painel(ModoDisplay::Inclinacao)->botaoAlternar()->toolTip(),
             QStringLiteral("Ver VO2..."));
    QCOMPARE(w.painel(ModoDisplay::VO2)->botaoAlternar()->toolTip(),
             QStringLiteral("Ver Carga..."));
}

void TstMainWindow::displayColumnFollowsLayoutRule_data()
{
    QTest::addColumn<int>("altura");
    QTest::addColumn<int>("painel");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("pontos");
    // Worked example for 500: VE at y 8, height 83; VEMed at 8+83+10=101; FC at 101+83+10=194 with
    // its fixed 105; pFCMax at 194+105+10=309; the slot at 309+83+10=402. At 600 and 800 the panel
    // stays at 105 and only the gap grows; at 385 the panel shrinks to 55 and the font to 28.
    QTest::newRow("500") << 500 << 83 << 10 << 32;
    QTest::newRow("600") << 600 << 105 << 13 << 32;
    QTest::newRow("800") << 800 << 105 << 30 << 32;
    QTest::newRow("385") << 385 << 55 << 10 << 28;
}

void TstMainWindow::displayColumnFollowsLayoutRule()
{
    QFETCH(int, altura);
    QFETCH(int, painel);
    QFETCH(int, gap);
    QFETCH(int, pontos);
    TfrmPrincipal w(opcoesDeTeste());
    auto *coluna = w.findChild<QWidget *>(QStringLiteral("pnDisplay"));
    QVERIFY(coluna);
    w.resize(900, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The column's width is fixed at 193, wide enough for a 176-wide panel placed at x 8.
    QCOMPARE(coluna->width(), 193);
    // The column takes the window's height less menu, toolbar and status bar.
    const int resto = w.height() - coluna->height();
    // The window's 652x492 minimum would stop the 385 row from being reached, so it is lifted
    // before resizing.
    w.setMinimumSize(0, 0);
    w.resize(900, altura + resto);
    // Layout follows the resize only after events are processed, so the height is retried until it
    // matches.
    QTRY_COMPARE(coluna->height(), altura);
    auto geo = [&w](const char *nome) {
        return w.findChild<QWidget *>(QString::fromLatin1(nome))->geometry();
    };
    QCOMPARE(geo("pnVE"), QRect(8, 8, 176, painel));
    const int topoVEMed = 8 + painel + gap;
    QCOMPARE(geo("pnVEMed"), QRect(8, topoVEMed, 176, painel));
    const int topoFC = topoVEMed + painel + gap;
    // The heart-rate panel keeps its height of 105 in every row, and only the other panels follow
    // the column's height.
    QCOMPARE(geo("pnFC"), QRect(8, topoFC, 176, 105));
    const int topoPFC = topoFC + 105 + gap;
    QCOMPARE(geo("pnpFCMax"), QRect(8, topoPFC, 176, painel));
    const int topoSlot = topoPFC + painel + gap;
    for (const char *slot : {"pnCarga", "pnInclinacao", "pnVO2"})
        QCOMPARE(geo(slot), QRect(8, topoSlot, 176, painel));
    for (const char *valor : {"instVE", "instVEMed", "instpFCMax", "instCarga", "instVO2"}) {
        auto *l = w.findChild<QLabel *>(QString::fromLatin1(valor));
        // Each value label is 25 pixels shorter than its panel, for example 83-25=58 in the 500
        // row.
        QCOMPARE(l->height(), painel - 25);
        QCOMPARE(l->font().pointSize(), pontos);
    }
    auto *fc = w.findChild<QLabel *>(QStringLiteral("instFC"));
    QCOMPARE(fc->height(), 80);
    QCOMPARE(fc->font().pointSize(), 48);
}

void TstMainWindow::slotToggleOrder_data()
{
    QTest::addColumn<int>("tipoErgometro");
    QTest::addColumn<QStringList>("paineis");
    // Type 1 skips the incline panel (load, VO2, load), while type 2 goes through all three panels
    // before coming back to load.
    QTest::newRow("ciclo") << 1 << QStringList{"pnCarga", "pnVO2", "pnCarga"};
    QTest::newRow("esteira") << 2 << QStringList{"pnCarga", "pnInclinacao", "pnVO2", "pnCarga"};
}

void TstMainWindow::slotToggleOrder()
{
    QFETCH(int, tipoErgometro);
    QFETCH(QStringList, paineis);
    TfrmPrincipal w(opcoesDeTeste());
    // The ergometer type is set straight in the state before any click, so the toggle reads it
    // when each click happens.
    w.estado().avaliacao().protocolo().TipoErgometro = tipoErgometro;
    const QStringList slot{"pnCarga", "pnInclinacao", "pnVO2"};
    auto visiveis = [&] {
        QStringList v;
        for (const QString &n : slot)
            if (!w.findChild<QWidget *>(n)->isHidden())
                v << n;
        return v;
    };
    // At every step exactly one slot panel must be visible; the toggle of the panel on show is
    // clicked, except after the last expected entry.
    for (int i = 0; i < paineis.size(); ++i) {
        QCOMPARE(visiveis(), QStringList{paineis[i]});
        if (i + 1 < paineis.size()) {
            // Click the toggle of the panel on show.
            auto *p = w.findChild<PainelDisplay *>(paineis[i]);
            QTest::mouseClick(p->botaoAlternar(), Qt::LeftButton);
        }
    }
}

void TstMainWindow::pollingSwitchShowsGreyPictures()
{
    TfrmPrincipal w(opcoesDeTeste());
    // At start no grey picture shows, and with no ports to scan both devices count as not found.
    QVERIFY(!w.painelLimiar()->visivel(StatusPicture::Grey));
    QVERIFY(!w.painelReceiver()->visivel(StatusPicture::Grey));
    QVERIFY(w.limiarNaoEncontrado());
    QVERIFY(w.receiverNaoEncontrado());
    // Switching polling off must grey both panels and report polling as off; switching it on must
    // take the grey away again.
    w.EnableDevicePolling(false);
    QVERIFY(w.painelLimiar()->visivel(StatusPicture::Grey));
    QVERIFY(w.painelReceiver()->visivel(StatusPicture::Grey));
    QVERIFY(!w.dispositivos().pollingEnabled());
    w.EnableDevicePolling(true);
    QVERIFY(!w.painelLimiar()->visivel(StatusPicture::Grey));
    QVERIFY(w.dispositivos().pollingEnabled());
    // Hints of the pictures.
    QCOMPARE(w.painelLimiar()->figura(StatusPicture::Red)->toolTip(),
             QStringLiteral("Interface do Ventrix não encontrada! Verifique a Comunicação."));
    QCOMPARE(w.painelReceiver()->figura(StatusPicture::Grey)->toolTip(),
             QStringLiteral("Frequencímetro desabilitado! "));
    QCOMPARE(w.painelReceiver()->figura(StatusPicture::Black)->toolTip(),
             QStringLiteral("Aquisição Manual selecionada! Frequencímetro desabilitado."));
    // figura returns null here: the threshold panel has no black picture, which belongs only to
    // the receiver's manual-acquisition state.
    QVERIFY(!w.painelLimiar()->figura(StatusPicture::Black));
}

void TstMainWindow::laboratoryAndEvaluatorBoxes_data()
{
    QTest::addColumn<int>("acao");
    QTest::addColumn<QString>("chave");
    QTest::newRow("laboratorio") << int(Acao::CadLaboratrio) << Settings::Nome::Laboratorio;
    QTest::newRow("avaliador") << int(Acao::CadAvaliador) << Settings::Nome::Avaliador;
}

void TstMainWindow::laboratoryAndEvaluatorBoxes()
{
    QFETCH(int, acao);
    QFETCH(QString, chave);
    TfrmPrincipal w(opcoesDeTeste());
    // memoria picks the in-memory field that belongs to the setting under test, so one test body
    // serves both rows.
    auto memoria = [&] {
        return chave == Settings::Nome::Laboratorio ? w.estado().config().Laboratorio
                                                    : w.estado().avaliacao().AvaliadorAtual;
    };
    // The box is prefilled with the stored value, read again when the command runs.
    Settings::gravarTexto(Settings::Secao, chave, QStringLiteral("ANTIGO"));
    QString prefixo;
    bool pollerDesligado = false;
    // Queued before the trigger, this runs inside the box's event loop; it records the prefill and
    // the poller state while the box is open, then accepts a new name.
    QTimer::singleShot(0, [&] {
        auto *caixa = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        QVERIFY(caixa);
        prefixo = caixa->textValue();
        pollerDesligado =
            !w.dispositivos().pollingEnabled() && w.painelLimiar()->visivel(StatusPicture::Grey);
        caixa->setTextValue(QStringLiteral("NOVO NOME"));
        caixa->accept();
    });
    w.acao(static_cast<Acao>(acao))->trigger();
    QCOMPARE(prefixo, QStringLiteral("ANTIGO"));
    // While the box is open the poller must be off and the threshold panel must show grey.
    QVERIFY(pollerDesligado);
    QCOMPARE(memoria(), QStringLiteral("NOVO NOME"));
    QCOMPARE(Settings::lerTexto(Settings::Secao, chave, QString()), QStringLiteral("NOVO NOME"));
    QVERIFY(w.dispositivos().pollingEnabled());

    // Cancel keeps the initial text and writes it back; an empty text is accepted.
    responderCaixa(QString());
    w.acao(static_cast<Acao>(acao))->trigger();
    QCOMPARE(memoria(), QStringLiteral("NOVO NOME"));
    // An empty but non-null text is accepted and stored; the default "x" shows that the key holds
    // an empty value and is not missing.
    responderCaixa(QStringLiteral(""));
    w.acao(static_cast<Acao>(acao))->trigger();
    QCOMPARE(memoria(), QString());
    QCOMPARE(Settings::lerTexto(Settings::Secao, chave, QStringLiteral("x")), QString());
}

void TstMainWindow::sensorTestRefusedWhileInterfaceMissing()
{
    TfrmPrincipal w(opcoesDeTeste());
    // The recorder is made after the window, so only messages from the sensor command are counted,
    // and exactly one error is expected.
    MessagesRecorder rec;
    bool mostrado = false;
    QVERIFY(w.limiarNaoEncontrado());
    // With the interface not found the callback must not run at all.
    w.executarTesteSensor([&] { mostrado = true; });
    QVERIFY(!mostrado);
    QCOMPARE(rec.count(MessageKind::Error), 1);
    QCOMPARE(rec.last().text,
             QStringLiteral("Interface do Ventrix não encontrada! Verifique a Comunicação!"));

    // With the interface present the dialog runs with the actions and the poller off.
    w.painelLimiar()->mostrar(StatusPicture::Green);
    bool acoesDesligadas = false, pollerDesligado = false;
    w.executarTesteSensor([&] {
        mostrado = true;
        acoesDesligadas = !w.acao(Acao::Fechar)->isEnabled();
        pollerDesligado = !w.dispositivos().pollingEnabled();
    });
    QVERIFY(mostrado && acoesDesligadas && pollerDesligado);
    QVERIFY(w.acao(Acao::Fechar)->isEnabled());
    QVERIFY(w.dispositivos().pollingEnabled());
}

void TstMainWindow::closeRefusedWhileActionsDisabled()
{
    TfrmPrincipal w(opcoesDeTeste());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.EnableMainActions(false);
    // close() returns false when the close is refused, and the window must stay visible.
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    // A disabled QAction ignores trigger(), so this line must not close the window.
    w.acao(Acao::Fechar)->trigger(); // disabled: nothing happens
    QVERIFY(w.isVisible());
    w.EnableMainActions(true);
    w.acao(Acao::Fechar)->trigger();
    QVERIFY(!w.isVisible());
}

void TstMainWindow::modalCommandSwitchesPollerAroundDialog()
{
    TfrmPrincipal w(opcoesDeTeste());
    QSignalSpy status(&w.dispositivos(), &DeviceThread::statusChanged);
    bool desligadoDentro = false;
    w.executarModal([&] { desligadoDentro = !w.dispositivos().pollingEnabled(); });
    QVERIFY(desligadoDentro);
    QVERIFY(w.dispositivos().pollingEnabled());
    // Switched back on even when the command fails.
    try {
        w.executarModal([]() -> int { throw std::runtime_error("falha"); });
    } catch (const std::runtime_error &) {
    }
    QVERIFY(w.dispositivos().pollingEnabled());
}

void TstMainWindow::browserOpensWithPollerOffAndForgetsItsCriteria()
{
    TfrmPrincipal w(opcoesDeTeste());
    QVERIFY(w.acao(Acao::VisualizarAvaliacao)->isEnabled());
    bool aberta = false;
    bool pollerDesligado = false;
    // Queued before the trigger, this runs while the browser is modal: it notes that the browser
    // is open and the poller off, puts a criterion into the data module, and closes the browser
    // through its close button.
    QTimer::singleShot(0, [&] {
        auto *consulta = qobject_cast<TfrmConsulta *>(QApplication::activeModalWidget());
        aberta = consulta != nullptr;
        pollerDesligado = !w.dispositivos().pollingEnabled();
        w.dm().SelectionCriteria.setValue(QStringLiteral("avMestreIdade"), QStringLiteral("330"));
        if (consulta)
            consulta->btFechar()->click();
    });
    w.acao(Acao::VisualizarAvaliacao)->trigger();
    QVERIFY(aberta);
    QVERIFY(pollerDesligado);
    QVERIFY(w.dispositivos().pollingEnabled());
    // After the browser closes the criterion written inside it must be gone, so criteria do not
    // carry over to the next opening.
    QVERIFY(w.dm().SelectionCriteria.isEmpty());
}

void TstMainWindow::dialogsArePlacedOnTheChartArea()
{
    TfrmPrincipal w(opcoesDeTeste());
    w.setGeometry(50, 40, 900, 640);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget dlg(&w, Qt::Dialog);
    dlg.resize(300, 200);
    posicionarDialogo(&dlg, &w);
    auto *grafico = w.findChild<QWidget *>(QStringLiteral("pnGrafico"));
    QVERIFY(grafico);
    const QRect frame = w.frameGeometry();
    // The client height excludes the menu bar, and the expected position comes from the same
    // posicaoDialogo helper applied to the window frame and the chart height.
    const int cliente = w.height() - w.menuBar()->height();
    const QPoint esperado = posicaoDialogo(frame, cliente, grafico->height(), QSize(300, 200));
    QCOMPARE(dlg.pos(), esperado);
    // Horizontally centred on the main window.
    QCOMPARE(dlg.pos().x() + 150, frame.left() + frame.width() / 2);
    // The registered main window is used when none is given.
    QCOMPARE(janelaPrincipal(), &w);
}

void TstMainWindow::secondCopyAsksFirstToShow()
{
    QTemporaryDir pasta;
    QVERIFY(pasta.isValid());
    // Both copies use the same folder and name, so the second one finds the first one's lock.
    InstanciaUnica primeira(pasta.path(), QStringLiteral("VENTRIXTESTE"));
    QVERIFY(primeira.primeira());
    QSignalSpy pedido(&primeira, &InstanciaUnica::ativacaoPedida);
    {
        InstanciaUnica segunda(pasta.path(), QStringLiteral("VENTRIXTESTE"));
        QVERIFY(!segunda.primeira());
    }
    // wait returns false if the signal already came before waiting began, so a count of one is
    // accepted as well; the count is then checked to be exactly one.
    QVERIFY(pedido.wait(3000) || pedido.count() == 1);
    QCOMPARE(pedido.count(), 1);
}

// An unreadable lock left by a killed copy is stale; a folder named like the lock is no lock of a
// running copy and says so.
void TstMainWindow::singleCopyLockUnreadableOrImpossible()
{
    QTemporaryDir pasta;
    const QString trava = pasta.filePath(QStringLiteral("VENTRIXTESTE.lock"));
    {
        // An empty lock file is created and closed at the end of this block, like one left behind
        // by a killed copy.
        QFile vazio(trava);
        QVERIFY(vazio.open(QIODevice::WriteOnly));
    }
    {
        InstanciaUnica copia(pasta.path(), QStringLiteral("VENTRIXTESTE"));
        // The empty lock must not block: the copy counts as the first one and reports no error.
        QVERIFY(copia.primeira());
        QVERIFY(copia.erro().isEmpty());
    }
    // Destroying the copy removes the lock file it took.
    QVERIFY(!QFile::exists(trava)); // taken, then released
    // A folder with the lock's name cannot be taken as a lock, so the next copy is not first and
    // its error text says the path is not a regular file.
    QVERIFY(QDir(pasta.path()).mkdir(QStringLiteral("VENTRIXTESTE.lock")));
    InstanciaUnica copia(pasta.path(), QStringLiteral("VENTRIXTESTE"));
    QVERIFY(!copia.primeira());
    QVERIFY2(copia.erro().contains(QStringLiteral("não é um arquivo comum")),
             qPrintable(copia.erro()));
}

// The running copy's window comes back in the state it had before it was minimised: a
// maximised window stays maximised.
void TstMainWindow::secondStartRestoresPreviousState_data()
{
    QTest::addColumn<Qt::WindowStates>("antes");
    QTest::addColumn<Qt::WindowStates>("depois");
    QTest::newRow("normal") << Qt::WindowStates(Qt::WindowNoState)
                            << Qt::WindowStates(Qt::WindowNoState);
    QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized)
                               << Qt::WindowStates(Qt::WindowMaximized);
    QTest::newRow("minimised from normal")
        << Qt::WindowStates(Qt::WindowMinimized) << Qt::WindowStates(Qt::WindowNoState);
    // Minimised over maximised must come back maximised; minimised from the normal state comes
    // back with no state.
    QTest::newRow("minimised from maximised")
        << (Qt::WindowMinimized | Qt::WindowMaximized) << Qt::WindowStates(Qt::WindowMaximized);
}

void TstMainWindow::secondStartRestoresPreviousState()
{
    QFETCH(Qt::WindowStates, antes);
    QFETCH(Qt::WindowStates, depois);
    QWidget janela;
    janela.resize(400, 300);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    janela.setWindowState(antes);
    QCoreApplication::processEvents();
    // The active flag depends on the window manager, so it is masked out before comparing.
    QCOMPARE(janela.windowState() & ~Qt::WindowActive, antes);

    trazerParaFrente(&janela);
    QCoreApplication::processEvents();
    QCOMPARE(janela.windowState() & ~Qt::WindowActive, depois);
    QVERIFY(janela.isVisible());
}

// The manual heart-rate entry filters the events of the heart-rate value and its edit box; it
// goes before they do (a filter called by a widget in destruction would treat a half-destroyed
// object as a label or an edit box).
void TstMainWindow::manualEntryGoesBeforeTheWidgets()
{
    // A unique_ptr lets the test choose the moment of destruction through reset().
    auto w = std::make_unique<TfrmPrincipal>(opcoesDeTeste());
    QVERIFY(w->iniciado());
    auto *entrada = w->findChild<EntradaFCManual *>();
    QVERIFY(entrada);
    QStringList ordem;
    // Each destroyed signal appends the object's name; ordem is captured by reference, which holds
    // because reset() runs within this function.
    const auto anotar = [this, &ordem](QObject *o, const QString &nome) {
        connect(o, &QObject::destroyed, this, [&ordem, nome] { ordem << nome; });
    };
    anotar(entrada, QStringLiteral("entrada"));
    anotar(w->controlesFCManual().instFC, QStringLiteral("instFC"));
    anotar(w->controlesFCManual().cpFC, QStringLiteral("cpFC"));
    w.reset();
    // All three objects must report their destruction, and the manual entry must be the first to
    // go.
    QCOMPARE(ordem.size(), 3);
    QCOMPARE(ordem.first(), QStringLiteral("entrada"));
}

void TstMainWindow::simulatorShowsBothDevicesGreen()
{
    // The simulated devices keep their state across tests, so both are reset, and their rate is
    // set to 0 before any window exists.
    SimulatedInterface().reset();
    SimulatedReceiver().reset();
    SimulatedInterface().setRate(0);
    SimulatedReceiver().setRate(0);
    // Stop commands are counted before the window exists, so only the window's own stops raise the
    // count checked at the end.
    const int paradasLimiar = SimulatedInterface().commandsReceived(CommandStop);
    {
        TfrmPrincipal w(opcoesDeTeste());
        QVERIFY(!w.acao(Acao::Simulador)->isChecked());
        // Triggering checks the action and stores the simulator setting; portasDeTeste reads that
        // setting at every scan, so the simulator's two ports show up.
        w.acao(Acao::Simulador)->trigger();
        QVERIFY(w.acao(Acao::Simulador)->isChecked());
        QVERIFY(Settings::lerSimulador());
        QVERIFY(w.dispositivos().pollingEnabled());
        // Finding both devices can take several scans, so the check is retried for up to 15
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(
            w.painelLimiar()->visiveis() == StatusPictures(StatusPicture::Green) &&
                w.painelReceiver()->visiveis() == StatusPictures(StatusPicture::Green),
            15000);
        QVERIFY(!w.limiarNaoEncontrado());
        // Both serial settings must name the simulator's ports, the interface on the first and the
        // receiver on the second.
        QCOMPARE(w.dispositivos().status().settings.Serial, SimPortInterface);
        QCOMPARE(w.dispositivos().status().settings.Serial2, SimPortReceiver);
    }
    // Closing the window stops both devices.
    QVERIFY(SimulatedInterface().commandsReceived(CommandStop) > paradasLimiar);
    QVERIFY(!SimulatedInterface().streaming());
    QVERIFY(!SimulatedReceiver().streaming());
    QVERIFY(!SimulatedInterface().attached());
}

// Settings and data go to a folder of this run alone (set before the application reads its
// standard paths), so neither the user's files nor other test programs running at the same time
// are touched.
int main(int argc, char **argv)
{
    // The folder is removed when main returns, after every test has run.
    QTemporaryDir casa;
    if (!casa.isValid())
        return 1;
    // The variables are set before QApplication exists, so the standard paths used by the settings
    // and data point into this folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(casa.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(casa.filePath(QStringLiteral("data"))));
    QApplication app(argc, argv);
    TstMainWindow teste;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&teste, argc, argv);
}
#include "tst_main_window.moc"
