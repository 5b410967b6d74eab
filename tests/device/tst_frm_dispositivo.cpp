// The device windows, offscreen: the port dialog over ventrix-sim's pseudo-terminals, the
// calibration dialog and the sensor test over the in-process simulator.
#include "core/settings.h"
#include "device/device_thread.h"
#include "device/exchange.h"
#include "device/leitura_sensor.h"
#include "device/link_factory.h"
#include "device/memoria_calibracao.h"
#include "device/sim/simulated_device.h"
#include "device/ui/frm_afericao.h"
#include "device/ui/frm_calibracao.h"
#include "device/ui/frm_conf_com.h"
#include "sim_process.h"
#include "support/conta_pinturas.h"
#include "support/messages_recorder.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <unistd.h>

namespace
{
// Matches each row by passing its user-role string through PortFromItem and comparing the result
// with the bare port name. A stored row whose data reads "<port>*;Disponível" is therefore still
// found by "<port>". Returns nullptr when no row matches, and every caller checks for that with
// QVERIFY.
QTreeWidgetItem *itemDaPorta(QTreeWidget *lista, const QString &porta)
{
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lista->topLevelItem(i);
        if (PortFromItem(item->data(0, Qt::UserRole).toString()) == porta)
            return item;
    }
    return nullptr;
}

// Builds a DeviceThread whose port lister always returns an empty list and whose scan-result store
// discards what it is given, with waitScale set to 0.0. With polling off, the only device traffic
// is what a test posts itself.
std::unique_ptr<DeviceThread> dispositivos()
{
    DeviceThread::Options o;
    o.listPorts = [] { return QStringList(); };
    o.storeScanResult = [](const DeviceLinks &) {};
    o.waitScale = 0.0;
    return std::make_unique<DeviceThread>(o); // polling off
}

// The in-process interface opened on the device thread and streaming, as the poller leaves it.
void interfaceTransmitindo(DeviceThread &devices)
{
    // Runs on the device thread against its DeviceLinks. If the in-process interface port does not
    // open, the lambda returns without starting the stream, and the tests that count pulses then
    // fail at their QTRY time-outs.
    devices.post([](DeviceLinks &l) {
        if (OpenPort(l.m_interface.m_link, SimPortInterface) != PortStatus::Open)
            return;
        // Sends the start command and expects a start reply. The simulated interface then streams
        // data packets, which the calibration and sensor-test windows count.
        Exchange(l.m_interface.m_link, CommandRequest(CmdStart, CommandStart, 500));
    });
}
} // namespace

// Each test builds its own DeviceThread and dialog. The only state shared across tests is the two
// temporary directories and the in-process simulated devices, which init() resets.
class TestFrmDispositivo : public QObject
{
    Q_OBJECT
    QTemporaryDir m_runtime;
    // initTestCase exports both directories as XDG_RUNTIME_DIR and XDG_CONFIG_HOME. The
    // simulator's runtime files and the stored settings therefore live in directories that are
    // deleted with the test object.
    QTemporaryDir m_config;

    // A port dialog over the simulator's ports, its list complete.
    void abrirDialogo(TfrmConfCOM &dlg)
    {
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // The port list is filled asynchronously and can take a while over real pseudo-terminals,
        // so the wait allows up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(dlg.listaPronta(), 20000);
        // The status label shows this text only once the list is complete, which confirms the
        // search has finished and not just started.
        QCOMPARE(dlg.stLocalizando->text(),
                 QStringLiteral("Portas Seriais localizadas no sistema:"));
    }

    // Runs the communication test on `porta` and checks that the window repaints while it runs.
    void testar(TfrmConfCOM &dlg, const QString &porta)
    {
        QTreeWidgetItem *item = itemDaPorta(dlg.lbPortas, porta);
        QVERIFY(item);
        // Calls the slot directly instead of simulating a mouse click, so the test does not depend
        // on the row's position on screen.
        dlg.lbPortasClick(item);
        QCOMPARE(dlg.portaEscolhida(), porta);
        // The test button is enabled only once a port has been chosen.
        QVERIFY(dlg.btTeste->isEnabled());
        ContaPinturas pinturas;
        dlg.installEventFilter(&pinturas);
        dlg.btTeste->click();
        // The caption changes as soon as the click returns. This shows the test runs without
        // holding the GUI thread.
        QCOMPARE(dlg.btTeste->text(), QStringLiteral("Testando... aguarde"));
        dlg.update();
        // update() only schedules a repaint. QTRY spins the event loop until the filter has
        // counted at least one paint.
        QTRY_VERIFY(pinturas.pinturas > 0);
        // Checked after the paint: if testando() is still true, the window repainted mid-test, so
        // the event loop was not blocked.
        QVERIFY(dlg.testando()); // painted while the test was still running
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.testando(), 20000);
        dlg.removeEventFilter(&pinturas);
        QCOMPARE(dlg.btTeste->text(), QStringLiteral("&Teste de Comunicação"));
        // After a test, the button returns to its caption and stays disabled until another port is
        // clicked.
        QVERIFY(!dlg.btTeste->isEnabled());
    }

private slots:
    void initTestCase()
    {
        // VENTRIX_SIM_PATH is a build-time string. When it is empty, the external simulator was
        // not built, so the whole test case is skipped.
        if (QStringLiteral(VENTRIX_SIM_PATH).isEmpty())
            QSKIP("ventrix-sim not built");
        QVERIFY(m_runtime.isValid() && m_config.isValid());
        // Both variables are set before any settings or runtime path is read, so nothing touches
        // the user's own directories.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        // Registers DeviceStatus with Qt's meta-type system, which queued connections between the
        // device thread and the GUI thread require.
        qRegisterMetaType<DeviceStatus>();
        // Without this flag, the in-process simulator ports would not appear in the dialog's list,
        // and storedPortAndConfirmRule relies on them.
        Settings::gravarSimulador(true); // the simulator's ports are listed
    }

    void init()
    {
        // Both simulated devices are reset before every test so that faults, rate and counters
        // from an earlier test do not leak in. The rate of 0 makes them answer data reads
        // immediately.
        for (SimulatedDevice *d : {&SimulatedInterface(), &SimulatedReceiver()}) {
            SimFaults f;
            f.litresPerPulse = 0.05; // non-zero counts from the first packet on
            d->setFaults(f);
            d->setRate(0);
            d->reset();
        }
    }

    void receiverAnsweringTheFourthIdentifyIsFound()
    {
        // Starts ventrix-sim with "--answer-identify-after 3". The dialog's communication test
        // must still end with the success message.
        SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--answer-identify-after"), QStringLiteral("3")},
                          m_runtime.path()));
        // Stored before the dialog is built, so the dialog marks this port with '*' and selects it
        // as soon as the list is ready.
        Settings::gravarSerial2(sim.receiverPath);
        auto devices = dispositivos();
        MessagesRecorder rec;
        TfrmConfCOM dlg(*devices, DeviceKind::Receiver);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Comunicação - FC"));
        abrirDialogo(dlg);
        // The stored port is marked and chosen.
        QTreeWidgetItem *guardada = itemDaPorta(dlg.lbPortas, sim.receiverPath);
        QVERIFY(guardada);
        // The user-role string joins the port name, a '*' for the stored port, and the status
        // after ';'.
        QCOMPARE(guardada->data(0, Qt::UserRole).toString(),
                 sim.receiverPath + QStringLiteral("*;Disponível"));
        QCOMPARE(guardada->text(1), QStringLiteral("Disponível"));
        QCOMPARE(dlg.lbPortas->currentItem(), guardada);
        QCOMPARE(dlg.portaEscolhida(), sim.receiverPath);

        testar(dlg, sim.receiverPath);
        // MessagesRecorder captures the message boxes instead of showing them. Exactly one box is
        // expected: the test's result.
        QCOMPARE(rec.messages.size(), 1);
        QCOMPARE(rec.last().kind, MessageKind::Information);
        QCOMPARE(rec.last().caption, QStringLiteral("Comunicação - FC"));
        QCOMPARE(rec.last().text,
                 QStringLiteral("Comunicação com Equipamento estabelecida com sucesso na porta ") +
                     sim.receiverPath + QLatin1Char('!'));
        // Confirm becomes enabled only after a successful test on the chosen port.
        QVERIFY(dlg.btConfirmar->isEnabled());
    }

    // The heart-rate port dialog also offers the strap ("Cinta Bluetooth", its own dialog); the
    // threshold interface's does not.
    void onlyTheReceiverDialogOffersTheStrap()
    {
        auto devices = dispositivos();
        TfrmConfCOM receiver(*devices, DeviceKind::Receiver);
        QVERIFY(receiver.btCinta);
        QCOMPARE(receiver.btCinta->text(), QStringLiteral("Cinta &Bluetooth..."));
        TfrmConfCOM interface(*devices, DeviceKind::Interface);
        // In the interface dialog the strap button is not created at all. The pointer is null and
        // no child of that name exists, so the button is absent, not hidden.
        QVERIFY(!interface.btCinta);
        QVERIFY(!interface.findChild<QPushButton *>(QStringLiteral("btCinta")));
    }

    void interfaceTest_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("hardwareType");
        // With no options, the simulator answers normally, reports hardware type 1, and the test
        // succeeds.
        QTest::newRow("interface")
            << QStringList{} << int(MessageKind::Information)
            << "Comunicação com Equipamento estabelecida com sucesso na porta %1!" << true << 1;
        // "--silent interface" leaves the port present but unanswered, so the error says the port
        // was found without communication and Confirm stays off.
        QTest::newRow("silent") << QStringList{"--silent", "interface"} << int(MessageKind::Error)
                                << "Porta Serial encontrada, mas Comunicação com o Equipamento "
                                   "não pôde ser estabelecida!\nVerifique se o Equipamento está "
                                   "ligado e os cabos conectados corretamente."
                                << false << 1;
        // "--type2" makes the device answer as hardware type 2. The dialog refuses it as
        // incompatible, yet the device thread still records type 2.
        QTest::newRow("type 2") << QStringList{"--type2"} << int(MessageKind::Error)
                                << "O Equipamento encontrado não é compatível com esta versão do "
                                   "Ventrix!"
                                << false << 2;
    }
    void interfaceTest()
    {
        QFETCH(QStringList, options);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, confirm);
        QFETCH(int, hardwareType);
        SimProcess sim;
        QVERIFY(sim.start(options, m_runtime.path()));
        auto devices = dispositivos();
        MessagesRecorder rec;
        TfrmConfCOM dlg(*devices, DeviceKind::Interface);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Comunicação - Limiar"));
        abrirDialogo(dlg);
        testar(dlg, sim.interfacePath);
        QCOMPARE(rec.messages.size(), 1);
        QCOMPARE(int(rec.last().kind), kind);
        QCOMPARE(rec.last().caption, QStringLiteral("Comunicação - Limiar"));
        QCOMPARE(rec.last().text,
                 text.contains(QLatin1String("%1")) ? text.arg(sim.interfacePath) : text);
        QCOMPARE(dlg.btConfirmar->isEnabled(), confirm);
        // Read repeatedly because the hardware type reaches the device thread's status
        // independently of the message box.
        QTRY_COMPARE(HardwareTypeNumber(devices->status().settings.HardwareLimiar), hardwareType);
    }

    // Stored "simulador-limiar", listed "SIMULADOR-LIMIAR": marked and chosen. Re-clicking the
    // chosen port allows confirming without a test; another port needs a test.
    void storedPortAndConfirmRule()
    {
        // Stored in lower case while the list shows the upper-case name, so the match with the
        // stored port ignores case.
        Settings::gravarSerial(QStringLiteral("simulador-limiar"));
        auto devices = dispositivos();
        TfrmConfCOM dlg(*devices, DeviceKind::Interface);
        abrirDialogo(dlg);
        QTreeWidgetItem *limiar = itemDaPorta(dlg.lbPortas, SimPortInterface);
        QTreeWidgetItem *fc = itemDaPorta(dlg.lbPortas, SimPortReceiver);
        QVERIFY(limiar && fc);
        QCOMPARE(limiar->data(0, Qt::UserRole).toString(),
                 QStringLiteral("SIMULADOR-LIMIAR*;Disponível"));
        QCOMPARE(dlg.lbPortas->currentItem(), limiar);
        // Pre-selecting the stored port does not by itself enable Confirm.
        QVERIFY(!dlg.btConfirmar->isEnabled());
        // Clicking the already-stored port enables Confirm without a communication test.
        dlg.lbPortasClick(limiar);
        QVERIFY(dlg.btConfirmar->isEnabled());
        // Choosing any other port disables Confirm again until a test succeeds.
        dlg.lbPortasClick(fc);
        QVERIFY(!dlg.btConfirmar->isEnabled());
        QCOMPARE(dlg.portaEscolhida(), SimPortReceiver);
        // Forced on here so the test can check that Confirm accepts the dialog with the other port
        // chosen.
        dlg.btConfirmar->setEnabled(true);
        dlg.btConfirmar->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    // A port that exists but is refused for permission is listed as "Sem permissão". Root
    // passes every permission, so as root the test runs again in this program as another user.
    void portRefusedForPermissionIsListedSo()
    {
        // Root passes any file permission, so the refusal cannot be produced as root. Instead,
        // setpriv re-runs this binary as uid and gid 65534 with no groups, naming only this test
        // function.
        if (::geteuid() == 0) {
            QProcess filho;
            filho.setProcessChannelMode(QProcess::MergedChannels);
            filho.start(QStringLiteral("setpriv"),
                        {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                         QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                         QStringLiteral("portRefusedForPermissionIsListedSo")});
            QVERIFY(filho.waitForFinished(60000));
            const QByteArray saida = filho.readAll();
            // The child counts initTestCase, this function and cleanupTestCase as its three
            // passes. Its combined output is shown if anything else appears.
            QVERIFY2(filho.exitCode() == 0 &&
                         saida.contains("Totals: 3 passed, 0 failed, 0 skipped"),
                     saida.constData());
            // The root run ends here: the result is the child's, and the permission change below
            // never runs as root.
            return;
        }
        SimProcess sim;
        QVERIFY(sim.start({}, m_runtime.path()));
        QFile porta(sim.interfacePath);
        const QFile::Permissions antes = porta.permissions();
        // Removes every permission from the existing pseudo-terminal, so opening it is refused
        // while it is still listed.
        QVERIFY(porta.setPermissions(QFile::Permissions()));
        auto devices = dispositivos();
        TfrmConfCOM dlg(*devices, DeviceKind::Interface);
        abrirDialogo(dlg);
        QTreeWidgetItem *item = itemDaPorta(dlg.lbPortas, sim.interfacePath);
        // Restored as soon as the list is built and before any check. A failing QVERIFY cannot
        // then leave the port unreadable.
        porta.setPermissions(antes);
        QVERIFY(item);
        QCOMPARE(item->text(1), QStringLiteral("Sem permissão"));
        // The receiver's port was not touched and must still show as available.
        QCOMPARE(itemDaPorta(dlg.lbPortas, sim.receiverPath)->text(1),
                 QStringLiteral("Disponível"));
    }

    void calibrationOfTypedValues_data()
    {
        QTest::addColumn<QString>("litros");
        QTest::addColumn<QString>("pulsos");
        QTest::addColumn<QString>("resultado");
        QTest::addColumn<bool>("aceito");
        // 3 litres over 1200 pulses is 0.0025 litres per pulse. The value is written with a
        // decimal comma, as the dialog expects.
        QTest::newRow("3,00 l, 1200 pulses") << "3,00"
                                             << "1200"
                                             << "0,0025" << true;
        // Zero pulses gives the plain result "0", which Confirm refuses with a message box.
        QTest::newRow("0,50 l, no pulses") << "0,5"
                                           << "0"
                                           << "0" << false;
    }
    void calibrationOfTypedValues()
    {
        QFETCH(QString, litros);
        QFETCH(QString, pulsos);
        QFETCH(QString, resultado);
        QFETCH(bool, aceito);
        auto devices = dispositivos();
        MessagesRecorder rec;
        MemoriaCalibracao memoria;
        // The third argument is a check made before reading pulses. Returning false lets reading
        // proceed, and returning true makes the dialog refuse, as
        // calibrationRefusesAMissingInterface shows.
        TfrmCalibracao dlg(*devices, memoria, [] { return false; });
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Calibração Litro x Pulso"));
        dlg.show();
        dlg.instLitroClick();
        QVERIFY(dlg.cpLitro->isVisible() && !dlg.instLitro->isVisible());
        dlg.cpLitro->clear(); // as the operator types over the selected text
        dlg.cpLitro->setText(litros);
        QVERIFY(dlg.btLitroOK->isEnabled());
        // Return in the edit box commits the litres just like its OK button: the box hides and the
        // value label comes back.
        QTest::keyClick(dlg.cpLitro, Qt::Key_Return); // Enter takes the litres
        QVERIFY(!dlg.cpLitro->isVisible() && dlg.instLitro->isVisible());
        dlg.instPulsoClick();
        dlg.cpPulso->clear();
        dlg.cpPulso->setText(pulsos);
        dlg.btPulsoOK->click();
        QCOMPARE(dlg.cpIC->text(), resultado);
        dlg.btConfirmar->click();
        // Only a positive index is accepted. The refusal produces exactly one message box, and the
        // acceptance produces none.
        QCOMPARE(dlg.result() == QDialog::Accepted, aceito);
        QCOMPARE(rec.messages.size(), aceito ? 0 : 1);
        if (aceito)
            QCOMPARE(dlg.resultado(), resultado);
        else
            QCOMPARE(rec.last().text,
                     QStringLiteral("Índice de Calibração (Litro x Pulso) deve ser maoir que 0."));
    }

    void calibrationEditBoxWidensWithTheValue_data()
    {
        QTest::addColumn<double>("antes");
        QTest::addColumn<int>("esquerda");
        QTest::addColumn<int>("largura");
        // Each row starts from memoria.litros, and one up-click adds 0.1 (9.8 to 9,90, 99.95 to
        // 100,05). The row name is the value shown after the click.
        QTest::newRow("9,90") << 9.8 << 46 << 81;
        // Each extra integer digit widens the box by 16 pixels (81, 97, 113, 129) and moves its
        // left edge further left.
        QTest::newRow("10,00") << 9.9 << 38 << 97;
        QTest::newRow("100,05") << 99.95 << 27 << 113;
        QTest::newRow("1000,05") << 999.95 << 19 << 129;
    }
    void calibrationEditBoxWidensWithTheValue()
    {
        QFETCH(double, antes);
        QFETCH(int, esquerda);
        QFETCH(int, largura);
        auto devices = dispositivos();
        MemoriaCalibracao memoria;
        memoria.litros = antes;
        TfrmCalibracao dlg(*devices, memoria, [] { return false; });
        QCOMPARE(dlg.instLitro->text(), QStringLiteral("0,00")); // a new dialog shows 0,00
        // The up button continues from memoria.litros, not from the 0,00 the label shows.
        dlg.spLitroSobe->click();                                // goes on from the last value
        QCOMPARE(dlg.cpLitro->geometry().left(), esquerda);
        QCOMPARE(dlg.cpLitro->geometry().width(), largura);
        // The widened box and the small buttons beside it lie inside their group box, and the
        // group box inside the window's margins: nothing is cut.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QList<QWidget *> controles{dlg.cpLitro};
        // Every tool button (the small step buttons beside the edit boxes) is checked together
        // with the box.
        for (QToolButton *b : dlg.findChildren<QToolButton *>())
            controles << b;
        for (QWidget *w : controles) {
            // Each control's grandparent must be a QFrame group box; a null cast fails here with
            // the control's name.
            auto *caixa = qobject_cast<QFrame *>(w->parentWidget()->parentWidget());
            QVERIFY(caixa);
            // The group box must lie within the window minus the layout's margins.
            QVERIFY2(dlg.rect()
                         .marginsRemoved(dlg.layout()->contentsMargins())
                         .contains(caixa->geometry()),
                     qPrintable(w->objectName()));
            // The control, mapped into group-box coordinates, must lie within the group box's
            // contents rectangle, so it is not clipped.
            QVERIFY2(caixa->contentsRect().contains(QRect(w->mapTo(caixa, QPoint()), w->size())),
                     qPrintable(w->objectName()));
        }
    }

    void calibrationReadsThePulses()
    {
        auto devices = dispositivos();
        // Pulses only arrive if the in-process interface is open and streaming before the button
        // is pressed.
        interfaceTransmitindo(*devices);
        MessagesRecorder rec;
        MemoriaCalibracao memoria;
        memoria.litros = 3.0;
        TfrmCalibracao dlg(*devices, memoria, [] { return false; });
        dlg.show();
        dlg.btLerPulsos->click();
        QVERIFY(dlg.lendoPulsos());
        QVERIFY(!dlg.btLerPulsos->isEnabled() && dlg.btPulsoOK->isEnabled());
        // memoria.pulsos is updated while reading runs. Waiting for more than 20 pulses makes sure
        // several packets were counted.
        QTRY_VERIFY(memoria.pulsos > 20);
        dlg.btPulsoOK->click();
        QVERIFY(!dlg.lendoPulsos());
        const int pulsos = memoria.pulsos;
        QCOMPARE(dlg.instPulso->text(), QString::number(pulsos));
        // The index shown is the one ResultadoCalibracao gives for the stored litres and the final
        // pulse count.
        QCOMPARE(dlg.cpIC->text(), ResultadoCalibracao(3.0, pulsos));
        // Stopping swaps the two buttons back, so another reading can be started.
        QVERIFY(dlg.btLerPulsos->isEnabled() && !dlg.btPulsoOK->isEnabled());
        QVERIFY(rec.messages.isEmpty());
    }

    void calibrationRefusesAMissingInterface()
    {
        auto devices = dispositivos();
        MessagesRecorder rec;
        MemoriaCalibracao memoria;
        // Here the check reports the interface as missing, so reading must not start and an error
        // box appears instead. No show() is needed for this.
        TfrmCalibracao dlg(*devices, memoria, [] { return true; });
        dlg.btLerPulsos->click();
        QVERIFY(!dlg.lendoPulsos());
        QVERIFY(dlg.btLerPulsos->isEnabled());
        QCOMPARE(rec.messages.size(), 1);
        QCOMPARE(rec.last().caption, QStringLiteral("Erro"));
        QCOMPARE(rec.last().text, QStringLiteral("Equipamento não encontrado ou com problemas.\n"
                                                 "Verifique a porta de comunicação!"));
    }

    void sensorTestCountsUntilEscape()
    {
        auto devices = dispositivos();
        interfaceTransmitindo(*devices);
        TfrmAfericao dlg(*devices);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Teste do Sensor"));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(!dlg.btZerar->isEnabled());
        dlg.btTestar->click();
        QVERIFY(dlg.contando() && !dlg.btTestar->isEnabled());
        QCOMPARE(dlg.cpObs->text(),
                 QStringLiteral(" Coletando...\n (Pressione ESC para encerrar)"));
        // The whole hint fits the fixed-size window.
        const QRect texto = dlg.cpObs->fontMetrics().boundingRect(
            dlg.cpObs->contentsRect(), int(dlg.cpObs->alignment()), dlg.cpObs->text());
        QVERIFY2(dlg.cpObs->contentsRect().contains(texto),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                .arg(texto.width())
                                .arg(texto.height())
                                .arg(dlg.cpObs->contentsRect().width())
                                .arg(dlg.cpObs->contentsRect().height())));
        QTRY_VERIFY(dlg.total() > 20);
        // The pulse label always shows the running total.
        QCOMPARE(dlg.cpPulsos->text(), QString::number(dlg.total()));
        // Escape ends the count whichever widget has the focus; the window stays open.
        QTest::keyClick(dlg.btTestar, Qt::Key_Escape);
        QVERIFY(!dlg.contando());
        QVERIFY(dlg.isVisible());
        // After the count ends, only Zerar is enabled, and Testar stays disabled until the total
        // is cleared.
        QVERIFY(dlg.btZerar->isEnabled() && !dlg.btTestar->isEnabled());
        QVERIFY(dlg.cpObs->text().isEmpty());
        const quint16 total = dlg.total();
        // Keeps the event loop running for 100 ms. Any packet still being counted would change the
        // total.
        QTest::qWait(100);
        QCOMPARE(dlg.total(), total); // nothing counted after the end
        dlg.btZerar->click();
        // Zerar clears the total and re-enables Testar.
        QCOMPARE(dlg.cpPulsos->text(), QStringLiteral("0"));
        QVERIFY(dlg.btTestar->isEnabled() && !dlg.btZerar->isEnabled());
    }
};

// QTEST_MAIN because the dialogs need a QApplication, unlike the GUI-less packet and poller tests.
QTEST_MAIN(TestFrmDispositivo)
#include "tst_frm_dispositivo.moc"
