// Re-connection after the two communication commands: the device-thread steps on DeviceLinks,
// and the window flow with the question about automatic heart-rate acquisition.
#include "core/settings.h"
#include "device/device_thread.h"
#include "device/link_factory.h"
#include "device/reconnect.h"
#include "device/sim/simulated_device.h"
#include "support/messages_recorder.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace
{
QString setting(const QString &name)
{
    return Settings::lerTexto(Settings::Secao, name, QStringLiteral("<none>"));
}
} // namespace

// How long the re-connection steps may take on a loaded machine (they wait in real time).
constexpr int TempoPassos = 30000; // ms

class TestReconnect : public QObject
{
    Q_OBJECT

    DeviceLinks links;

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each row starts with both simulated devices cleared of faults, at rate zero and reset, with
    // fresh links and no settings file, so setting() sees only what this row writes.
    void init()
    {
        for (SimulatedDevice *d : {&SimulatedInterface(), &SimulatedReceiver()}) {
            d->setFaults({});
            d->setRate(0);
            d->reset();
        }
        links = DeviceLinks();
        QFile::remove(Settings::localArmazenamento());
    }

    // Rows that open a port leave it open, so both links are closed after every row.
    void cleanup()
    {
        ClosePort(links.m_interface.m_link);
        ClosePort(links.m_receiver.m_link);
    }

    // A null chosen port stands for a cancelled dialog; the expected port and state describe the
    // links afterwards, e.g. a cancel keeps COM1 and expects state 0.
    void interface_data()
    {
        QTest::addColumn<QString>("chosen"); // null: dialog cancelled
        QTest::addColumn<int>("hardwareType");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("state");
        QTest::newRow("interface answers") << SimPortInterface << 1 << SimPortInterface << 1;
        QTest::newRow("cancelled, old port gone") << QString() << 1 << "COM1" << 0;
        QTest::newRow("receiver on that port") << SimPortReceiver << 1 << SimPortReceiver << 0;
        QTest::newRow("type 2: not opened, state kept")
            << SimPortInterface << 2 << SimPortInterface << 4;
    }
    void interface()
    {
        QFETCH(QString, chosen);
        QFETCH(int, hardwareType);
        QFETCH(QString, port);
        QFETCH(int, state);
        // Each row starts from Streaming, so the expected number shows whether the call changed
        // the state; the type 2 row expects 4, the Streaming number, unchanged.
        links.m_interface.m_state = DeviceState::Streaming;
        links.m_hardwareType = HardwareTypeFromNumber(hardwareType);
        ReconnectInterface(links, chosen.isNull() ? std::nullopt : std::optional(chosen));
        QCOMPARE(StateNumber(links.m_interface.m_state), state);
        QCOMPARE(links.m_interface.m_port, port);
        // The port setting is expected to match the link's port on every row, the cancel included.
        QCOMPARE(setting(Settings::Nome::Serial), port); // written also after a cancel
        QCOMPARE(setting(Settings::Nome::HardwareLimiar), QString::number(hardwareType));
        // The link is expected open only for hardware type 1 on a simulated port.
        QCOMPARE(LinkOpen(links.m_interface.m_link), hardwareType == 1 && IsSimulatedPort(port));
    }

    void receiver_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("ask");
        // Asking is expected only when acquisition is manual and a receiver answers on the chosen
        // port; an interface there drops the state to 0 without a question.
        QTest::newRow("automatic") << SimPortReceiver << true << 1 << false;
        QTest::newRow("manual: ask") << SimPortReceiver << false << 1 << true;
        QTest::newRow("interface on that port") << SimPortInterface << false << 0 << false;
    }
    void receiver()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, automatic);
        QFETCH(int, state);
        QFETCH(bool, ask);
        links.m_receiver.m_state = DeviceState::Streaming;
        links.m_aquisicaoFC = automatic;
        // The return value tells the caller whether the operator must be asked about automatic
        // acquisition.
        QCOMPARE(ReconnectReceiver(links, chosen), ask);
        QCOMPARE(StateNumber(links.m_receiver.m_state), state);
        QCOMPARE(setting(Settings::Nome::Serial2), chosen);
        QCOMPARE(links.m_aquisicaoFC, automatic); // only the operator's answer changes it
    }

    void questionFlow_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("No keeps manual acquisition") << false;
        QTest::newRow("Yes switches to automatic") << true;
    }
    // A zero waitScale keeps the steps from waiting in real time and the empty port list avoids
    // any scan; the recorder holds the one answer the question will get.
    void questionFlow()
    {
        QFETCH(bool, answer);
        DeviceThread::Options o;
        o.settings.AquisicaoFC = false;
        o.listPorts = [] { return QStringList(); };
        o.waitScale = 0.0;
        DeviceThread devices(o);
        MessagesRecorder rec;
        rec.answers << answer;

        BeginPortDialog(devices, DeviceKind::Receiver);
        // The dialog start pauses polling, and polling must stay off until the steps and the
        // answer are through.
        QVERIFY(!devices.pollingEnabled());
        std::optional<bool> result;
        // The window asks the operator; here the recorder answers.
        const auto perguntar = [] { return Messages::question(PerguntaAquisicaoAutomatica); };
        FinishReceiverPortDialog(devices, SimPortReceiver, perguntar,
                                 [&result](bool aquisicaoFC) { result = aquisicaoFC; });
        QVERIFY(!devices.pollingEnabled()); // on again only after the steps and the answer
        // The result callback runs later, so it is awaited rather than checked at once.
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, answer);
        QVERIFY(devices.pollingEnabled());
        QCOMPARE(rec.count(MessageKind::Question), 1);
        QCOMPARE(rec.last().text, PerguntaAquisicaoAutomatica);
        QCOMPARE(rec.last().caption, QStringLiteral("Atenção"));
        // The device thread updates its settings on its own, so this is awaited too.
        QTRY_COMPARE(devices.status().settings.AquisicaoFC, answer);
        // Reading with the opposite default proves the stored value is the answer, not the
        // fallback.
        QCOMPARE(Settings::lerAquisicaoFC(!answer), answer);
        QCOMPARE(setting(Settings::Nome::Serial2), SimPortReceiver);
    }

    // No receiver answers on a port that does not exist, so the question callback is null and must
    // never be needed; done becomes true only if the flow reports manual acquisition, and with the
    // default wait scale it may take up to TempoPassos.
    void noQuestionWhenTheReceiverDoesNotAnswer()
    {
        DeviceThread::Options o;
        o.settings.AquisicaoFC = false;
        o.listPorts = [] { return QStringList(); };
        DeviceThread devices(o);
        MessagesRecorder rec;
        BeginPortDialog(devices, DeviceKind::Receiver);
        bool done = false;
        FinishReceiverPortDialog(devices, QStringLiteral("NOSUCHPORT"), nullptr,
                                 [&done](bool aquisicaoFC) { done = !aquisicaoFC; });
        QTRY_VERIFY_WITH_TIMEOUT(done, TempoPassos);
        QCOMPARE(rec.messages.size(), 0);
        QVERIFY(devices.pollingEnabled());
    }

    // The interface flow calls back with no answer; afterwards polling is on, the Serial setting
    // follows once the device thread has stored it, and the interface has reached at least Chosen.
    void interfaceFlowReachesStateOne()
    {
        DeviceThread::Options o;
        o.listPorts = [] { return QStringList(); };
        DeviceThread devices(o);
        BeginPortDialog(devices, DeviceKind::Interface);
        bool done = false;
        FinishInterfacePortDialog(devices, SimPortInterface, [&done] { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, TempoPassos);
        QVERIFY(devices.pollingEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(devices.status().settings.Serial, SimPortInterface, TempoPassos);
        QVERIFY(devices.status().interfaceState >= DeviceState::Chosen);
    }
};

QTEST_GUILESS_MAIN(TestReconnect)
#include "tst_poller_reconnect.moc"
