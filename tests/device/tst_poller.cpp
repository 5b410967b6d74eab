// The status poller's tick against the in-process simulator, run directly on the test thread.
// Pauses are recorded instead of slept; reads wait their real time-outs where a device is silent.
#include "core/settings.h"
#include "device/link_factory.h"
#include "device/poller.h"
#include "device/sim/simulated_device.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace
{
// A port whose device has gone: still reported open, every write and read fails.
class DeadLink : public SerialLink
{
public:
    // Reports itself open so the poller keeps using it, yet every write, read, purge and line
    // change fails.
    bool isOpen() const override { return true; }
    void close() override {}
    QString portName() const override { return QStringLiteral("DEAD"); }
    bool readByte(quint8 &, int) override { return false; }
    bool readExact(quint8 *, int, int) override { return false; }
    bool write(const QByteArray &) override { return false; }
    bool purge() override { return false; }
    qint64 bytesAvailable() override { return 0; }
    bool setDataTerminalReady(bool) override { return false; }
    bool setRequestToSend(bool) override { return false; }
};

// Short names for the in-process simulator ports used throughout.
const QString Iface = SimPortInterface;
const QString Recv = SimPortReceiver;

QString setting(const QString &name)
{
    return Settings::lerTexto(Settings::Secao, name, QStringLiteral("<none>"));
}
} // namespace

// The poller works on the links field directly. Every field is reset in init(), and the poller
// rebuilt, so each test starts with no devices.
class TestPoller : public QObject
{
    Q_OBJECT

    DeviceLinks links;
    // Returned by the port lister each time it is called, so a test changes what the next scan
    // sees by reassigning it.
    QStringList ports;
    QStringList opened; // every port the poller tried to open, in order
    // Every pause the poller asks for, in milliseconds. Nothing is slept.
    QList<int> waits;
    std::unique_ptr<SensorPoller> poller;

    // The pause hook records the time, then runs onWait. A test can use that to change what
    // stopping returns in the middle of a tick. openPort records the name before opening the real
    // in-process link.
    void makePoller(std::function<bool()> stopping = {}, std::function<void()> onWait = {})
    {
        SensorPoller::Environment env;
        env.listPorts = [this] { return ports; };
        env.wait = [this, onWait](int ms) {
            waits << ms;
            if (onWait)
                onWait();
        };
        env.stopping = std::move(stopping);
        env.openPort = [this](std::unique_ptr<SerialLink> &link, const QString &port) {
            opened << port;
            return OpenPort(link, port) == PortStatus::Open;
        };
        // The poller is given the links field itself, so tests read its results straight from
        // links.
        poller = std::make_unique<SensorPoller>(links, env);
    }

    // The simulated sensor at rest counts a fraction per second at one litre per pulse; a small
    // volume per pulse gives every data packet a non-zero count.
    static SimFaults baseFaults()
    {
        SimFaults f;
        f.litresPerPulse = 0.05;
        return f;
    }
    static void setFaults(SimulatedDevice &device, const SimFaults &faults)
    {
        device.setFaults(faults);
    }

private slots:
    void initTestCase()
    {
        // Test mode keeps settings away from the user's files. The settings file is removed so no
        // stored port is found.
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(Settings::localArmazenamento());
    }

    void init()
    {
        for (SimulatedDevice *d : {&SimulatedInterface(), &SimulatedReceiver()}) {
            d->setFaults(baseFaults());
            d->setRate(0); // data packets as fast as they are read
            d->reset();
        }
        // Reset before makePoller, so the new poller starts with its initial interval over empty
        // links.
        links = DeviceLinks();
        ports.clear();
        opened.clear();
        waits.clear();
        QFile::remove(Settings::localArmazenamento());
        makePoller();
    }

    void cleanup()
    {
        // The poller is destroyed before the ports are closed, so nothing uses a link after
        // ClosePort.
        poller.reset();
        ClosePort(links.m_interface.m_link);
        ClosePort(links.m_receiver.m_link);
    }

    void noPortsKeepsBothRed_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("receiverPictures");
        // With automatic acquisition the receiver shows only red. With manual acquisition black is
        // added over red.
        QTest::newRow("automatic acquisition") << true << "red";
        QTest::newRow("manual acquisition: black over red") << false << "red+black";
    }
    void noPortsKeepsBothRed()
    {
        QFETCH(bool, automatic);
        QFETCH(QString, receiverPictures);
        links.m_aquisicaoFC = automatic;
        for (int i = 0; i < 3; ++i)
            QVERIFY(poller->tick());
        QCOMPARE(links.m_interface.m_state, DeviceState::NoDevice);
        QCOMPARE(links.m_receiver.m_state, DeviceState::NoDevice);
        QCOMPARE(StatusPicturesText(links.m_interface.m_pictures), QStringLiteral("red"));
        QCOMPARE(StatusPicturesText(links.m_receiver.m_pictures), receiverPictures);
        QVERIFY(opened.isEmpty());
        // Nothing may be stored: either no settings file exists or it holds no interface port.
        QVERIFY(!QFile::exists(Settings::localArmazenamento()) ||
                setting(Settings::Nome::Serial) == "<none>");
    }

    void scanFindsBothAndBringsThemToStreamingInOneTick()
    {
        // NOSUCHPORT comes first, so walking from the end reaches both devices before it and never
        // opens it.
        ports = {QStringLiteral("NOSUCHPORT"), Iface, Recv};
        QVERIFY(poller->tick());
        QCOMPARE(links.m_interface.m_state, DeviceState::Streaming);
        QCOMPARE(links.m_receiver.m_state, DeviceState::Streaming);
        QCOMPARE(StatusPicturesText(links.m_interface.m_pictures), QStringLiteral("green"));
        QCOMPARE(StatusPicturesText(links.m_receiver.m_pictures), QStringLiteral("green"));
        // Walked from the last port to the first; the scan stopped once both were found.
        QCOMPARE(opened, (QStringList{Recv, Recv, Iface, Iface}));
        QCOMPARE(links.m_interface.m_port, Iface);
        QCOMPARE(links.m_receiver.m_port, Recv);
        QCOMPARE(setting(Settings::Nome::Serial), Iface);
        QCOMPARE(setting(Settings::Nome::Serial2), Recv);
        QCOMPARE(setting(Settings::Nome::HardwareLimiar), QStringLiteral("1"));
        // Probe of a port: CmdStop, 250 ms, purge, 500 ms, CmdIdentify.
        QCOMPARE(waits.mid(0, 4), (QList<int>{250, 500, 250, 500}));
        QCOMPARE(SimulatedInterface().commandsReceived(CommandStop), 1);
        QCOMPARE(SimulatedInterface().commandsReceived(CommandConfigure), 1);
        // One configure for the interface and one start for the receiver: each device was brought
        // up exactly once.
        QCOMPARE(SimulatedReceiver().commandsReceived(CommandStart), 1);
    }

    void intervalSequence()
    {
        // Both missing with automatic acquisition: 1000 -> 4000 -> 7000 -> 10000, then it stays.
        QList<int> seen;
        // Starting from InitialInterval (1000), every tick with both missing adds 3000 up to a
        // limit of 10000.
        for (int i = 0; i < 5; ++i) {
            poller->tick();
            seen << poller->interval();
        }
        QCOMPARE(seen, (QList<int>{4000, 7000, 10000, 10000, 10000}));

        // Found: the finding tick leaves the interval, the next one sets 3000.
        ports = {Iface, Recv};
        // The tick that finds both leaves the interval at 10000. Only the following tick sets
        // 3000.
        poller->tick();
        QCOMPARE(poller->interval(), 10000);
        poller->tick();
        QCOMPARE(poller->interval(), 3000);

        // Both lost: 3000 -> 6000 -> 9000, then it stays.
        ports.clear();
        // Closing both links and listing no ports makes both devices missing on the next tick.
        ClosePort(links.m_interface.m_link);
        ClosePort(links.m_receiver.m_link);
        seen.clear();
        for (int i = 0; i < 4; ++i) {
            poller->tick();
            seen << poller->interval();
        }
        QCOMPARE(seen, (QList<int>{3000, 6000, 9000, 9000}));
    }

    void intervalStaysWhileOnlyOneNeededDeviceIsMissing_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QStringList>("present");
        // With manual acquisition the receiver is not needed, so only the missing interface counts
        // and the interval does not grow.
        QTest::newRow("manual, no interface") << false << QStringList{};
        // With automatic acquisition and only the receiver present, the interface is missing, and
        // the interval also stays unchanged.
        QTest::newRow("automatic, receiver only") << true << QStringList{Recv};
    }
    void intervalStaysWhileOnlyOneNeededDeviceIsMissing()
    {
        QFETCH(bool, automatic);
        QFETCH(QStringList, present);
        links.m_aquisicaoFC = automatic;
        ports = present;
        for (int i = 0; i < 3; ++i) {
            poller->tick();
            QCOMPARE(poller->interval(), SensorPoller::InitialInterval);
        }
    }

    void interfaceThatStopsStreamingIsDroppedAfterTwoFailedReadsAndScannedAgain()
    {
        // The interface answers every command but sends one data packet per start only.
        SimFaults f = baseFaults();
        // The interface answers every command but sends only one data packet per start.
        f.stopStreamingAfter = 1;
        setFaults(SimulatedInterface(), f);
        links.m_aquisicaoFC = false; // keep the receiver out of it
        ports = {Iface};

        QVERIFY(poller->tick());
        QCOMPARE(links.m_interface.m_state, DeviceState::Streaming);
        QCOMPARE(StatusPicturesText(links.m_interface.m_pictures), QStringLiteral("green"));

        // The first failed read keeps the state and the open link but turns the picture red and
        // counts one failure.
        QVERIFY(poller->tick()); // first failed read
        QCOMPARE(links.m_interface.m_state, DeviceState::Streaming);
        QCOMPARE(links.m_interface.m_failures, 1);
        QCOMPARE(StatusPicturesText(links.m_interface.m_pictures), QStringLiteral("red"));
        QVERIFY(LinkOpen(links.m_interface.m_link));

        opened.clear();
        // The second failure drops the device and closes its link. That tick does not try to
        // reopen it.
        QVERIFY(poller->tick()); // second failed read: dropped
        QCOMPARE(links.m_interface.m_state, DeviceState::NoDevice);
        QVERIFY(!LinkOpen(links.m_interface.m_link));
        QVERIFY(opened.isEmpty());

        // The next tick scans again and reopens the port twice, as in a scan. That is the second
        // identify the device has received.
        QVERIFY(poller->tick()); // scanned again and brought back up
        QCOMPARE(opened, (QStringList{Iface, Iface}));
        QCOMPARE(links.m_interface.m_state, DeviceState::Streaming);
        QCOMPARE(links.m_interface.m_failures, 0);
        QCOMPARE(SimulatedInterface().commandsReceived(CommandIdentify), 2);
        QCOMPARE(StatusPicturesText(links.m_interface.m_pictures), QStringLiteral("green"));
    }

    void interfaceCountPicture_data()
    {
        QTest::addColumn<bool>("zeroCount");
        QTest::addColumn<QString>("pictures");
        QTest::newRow("count 0: orange") << true << "orange";
        QTest::newRow("counting: green") << false << "green";
    }
    void interfaceCountPicture()
    {
        QFETCH(bool, zeroCount);
        QFETCH(QString, pictures);
        SimFaults f = baseFaults();
        f.zeroCount = zeroCount;
        setFaults(SimulatedInterface(), f);
        links.m_aquisicaoFC = false;
        ports = {Iface};
        // Start from the other picture, so the tick must switch it.
        links.m_interface.m_pictures = zeroCount ? StatusPicture::Green : StatusPicture::Orange;
        QVERIFY(poller->tick());
        QCOMPARE(StatusPicturesText(links.m_interface.m_pictures), pictures);
    }

    void receiverThatStopsStreamingShowsOrangeAndIsRestarted()
    {
        SimFaults f = baseFaults();
        f.stopStreamingAfter = 1;
        setFaults(SimulatedReceiver(), f);
        ports = {Iface, Recv};

        QVERIFY(poller->tick());
        QCOMPARE(links.m_receiver.m_state, DeviceState::Streaming);
        QCOMPARE(StatusPicturesText(links.m_receiver.m_pictures), QStringLiteral("green"));
        const int stops = SimulatedReceiver().commandsReceived(CommandStop);

        // No data within 1500 ms, but it answers identify: orange, stopped, back to state 3.
        QVERIFY(poller->tick());
        QCOMPARE(StatusPicturesText(links.m_receiver.m_pictures), QStringLiteral("orange"));
        QCOMPARE(links.m_receiver.m_failures, 0);
        QCOMPARE(links.m_receiver.m_state, DeviceState::Configured);
        QCOMPARE(SimulatedReceiver().commandsReceived(CommandStop), stops + 1);
        QCOMPARE(SimulatedReceiver().commandsReceived(CommandStart), 1);

        // The next tick starts the stream again and reads its packet.
        QVERIFY(poller->tick());
        QCOMPARE(SimulatedReceiver().commandsReceived(CommandStart), 2);
        QCOMPARE(links.m_receiver.m_state, DeviceState::Streaming);
        QCOMPARE(StatusPicturesText(links.m_receiver.m_pictures), QStringLiteral("green"));
    }

    void silentReceiverIsDroppedAfterTwoTicks()
    {
        ports = {Iface, Recv};
        QVERIFY(poller->tick());
        QCOMPARE(links.m_receiver.m_state, DeviceState::Streaming);
        SimFaults f = baseFaults();
        // Made silent after it reached Streaming, so both its reads and its answers fail from here
        // on.
        f.silent = true;
        setFaults(SimulatedReceiver(), f);

        QVERIFY(poller->tick());
        QCOMPARE(links.m_receiver.m_failures, 1);
        // The first failure stops it and sets it back to Configured, with a red picture.
        QCOMPARE(links.m_receiver.m_state, DeviceState::Configured); // stopped, to be started again
        QCOMPARE(StatusPicturesText(links.m_receiver.m_pictures), QStringLiteral("red"));
        // The restart goes unanswered too. This second failure drops the receiver and releases its
        // link, while the interface keeps streaming.
        QVERIFY(poller->tick()); // the start is not answered either
        QCOMPARE(links.m_receiver.m_state, DeviceState::NoDevice);
        QVERIFY(!links.m_receiver.m_link);
        QCOMPARE(links.m_interface.m_state, DeviceState::Streaming);
    }

    void portOfAFoundDeviceIsNotProbed()
    {
        // Silent from the start, so the first tick finds only the interface.
        SimFaults silent = baseFaults();
        silent.silent = true;
        setFaults(SimulatedReceiver(), silent);
        ports = {Iface, Recv};
        QVERIFY(poller->tick());
        QCOMPARE(links.m_interface.m_state, DeviceState::Streaming);
        QCOMPARE(links.m_receiver.m_state, DeviceState::NoDevice);

        // The receiver is still missing, so the next tick scans; the interface's port is skipped.
        opened.clear();
        const int identifies = SimulatedInterface().commandsReceived(CommandIdentify);
        QVERIFY(poller->tick());
        // Only the receiver's port is probed again. The streaming interface gets no new identify.
        QCOMPARE(opened, QStringList{Recv});
        QCOMPARE(SimulatedInterface().commandsReceived(CommandIdentify), identifies);
        QCOMPARE(links.m_interface.m_state, DeviceState::Streaming);
    }

    void hardwareTypeTwoDropsTheInterfaceOnOneFailedTick_data()
    {
        QTest::addColumn<int>("hardwareType");
        QTest::addColumn<int>("stateAfterFailedTick");
        QTest::newRow("type 1 survives one failed tick") << 1 << int(DeviceState::Streaming);
        QTest::newRow("type 2 is dropped") << 2 << int(DeviceState::NoDevice);
    }
    void hardwareTypeTwoDropsTheInterfaceOnOneFailedTick()
    {
        QFETCH(int, hardwareType);
        QFETCH(int, stateAfterFailedTick);
        SimFaults f = baseFaults();
        f.stopStreamingAfter = 1;
        setFaults(SimulatedInterface(), f);
        links.m_aquisicaoFC = false;
        // Selects the hardware type the poller assumes for the interface.
        links.m_hardwareType = HardwareTypeFromNumber(hardwareType);
        // Interface chosen by the operator: opened and identified, no scan involved.
        QCOMPARE(OpenPort(links.m_interface.m_link, Iface), PortStatus::Open);
        links.m_interface.m_state = DeviceState::Chosen;

        QVERIFY(poller->tick()); // identify, configure, start, one packet
        QCOMPARE(links.m_interface.m_state, DeviceState::Streaming);
        // For type 2 the first tick already counts one failure, even though the device reaches
        // Streaming.
        QCOMPARE(links.m_interface.m_failures, hardwareType == 2 ? 1 : 0);

        QVERIFY(poller->tick()); // no data
        // With no data, type 1 survives on its first failure, while type 2, already at one
        // failure, is dropped.
        QCOMPARE(StateNumber(links.m_interface.m_state), stateAfterFailedTick);
        // The link is open exactly when the device was not dropped.
        QCOMPARE(LinkOpen(links.m_interface.m_link),
                 stateAfterFailedTick != StateNumber(DeviceState::NoDevice));
    }

    void receiverIdentifyFailureInStateOneCounts()
    {
        // A receiver chosen by the operator that answers as an interface: identify fails twice.
        links.m_aquisicaoFC = true;
        QCOMPARE(OpenPort(links.m_interface.m_link, Iface), PortStatus::Open);
        links.m_interface.m_state = DeviceState::Chosen;
        QCOMPARE(OpenPort(links.m_receiver.m_link, Recv), PortStatus::Open);
        links.m_receiver.m_state = DeviceState::Chosen;
        SimFaults f = baseFaults();
        // The receiver answers with an error command, so each identify fails while the interface
        // comes up normally.
        f.replyFault = SimReplyFault::ErrorCommand;
        setFaults(SimulatedReceiver(), f);
        QVERIFY(poller->tick());
        QCOMPARE(links.m_receiver.m_failures, 1);
        // One failed identify keeps the receiver Chosen. The second drops it and releases its
        // link.
        QCOMPARE(links.m_receiver.m_state, DeviceState::Chosen);
        QCOMPARE(links.m_interface.m_state, DeviceState::Streaming);
        QVERIFY(poller->tick());
        QCOMPARE(links.m_receiver.m_state, DeviceState::NoDevice);
        QVERIFY(!links.m_receiver.m_link);
    }

    void deviceWhoseLinkRefusesWritesIsDropped_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("identify") << int(DeviceState::Chosen);
        QTest::newRow("configure") << int(DeviceState::Identified);
        QTest::newRow("start") << int(DeviceState::Configured);
    }
    void deviceWhoseLinkRefusesWritesIsDropped()
    {
        QFETCH(int, state);
        QCOMPARE(OpenPort(links.m_interface.m_link, Iface), PortStatus::Open);
        links.m_interface.m_state = DeviceState::Chosen;
        links.m_receiver.m_link = std::make_unique<DeadLink>();
        // The receiver is placed directly in the row's state, so the failed write is the identify,
        // configure or start of that state.
        links.m_receiver.m_state = DeviceState(quint8(state));
        QVERIFY(poller->tick());
        QCOMPARE(links.m_receiver.m_failures, 1);
        QVERIFY(poller->tick());
        // In every state, two failed writes drop the device, release the link, and leave it red.
        QCOMPARE(links.m_receiver.m_state, DeviceState::NoDevice);
        QVERIFY(!links.m_receiver.m_link);
        QCOMPARE(StatusPicturesText(links.m_receiver.m_pictures), QStringLiteral("red"));
    }

    void tickEndsAtItsNextStepWhenPollingGoesOff()
    {
        // Switched off during the first pause of the scan: nothing further is probed or sent.
        bool off = false;
        // The first pause sets off. The stopping check that follows ends the tick, which then
        // returns false.
        makePoller([&off] { return off; }, [&off] { off = true; });
        ports = {Iface, Recv};
        const StatusPictures before = links.m_interface.m_pictures;
        QVERIFY(!poller->tick());
        // Only the first port of the walk was opened. Identify was never sent because the tick
        // ended at the pause before it.
        QCOMPARE(opened, QStringList{Recv});
        QCOMPARE(SimulatedReceiver().commandsReceived(CommandIdentify), 0);
        QCOMPARE(links.m_receiver.m_state, DeviceState::NoDevice);
        QVERIFY(!LinkOpen(links.m_receiver.m_link));
        // An interrupted tick leaves the pictures as they were.
        QCOMPARE(links.m_interface.m_pictures, before);
        QVERIFY(!SimulatedReceiver().attached());                    // the probe link was closed
        // An interrupted scan does not count as a miss, so the interval stays initial.
        QCOMPARE(poller->interval(), SensorPoller::InitialInterval); // a cut scan does not count
    }

    void picturesText()
    {
        QCOMPARE(StatusPicturesText(StatusPicture::Red | StatusPicture::Grey),
                 QStringLiteral("red+grey"));
        // The text lists names in a fixed order, black before orange, whatever order the flags are
        // given in.
        QCOMPARE(StatusPicturesText(StatusPicture::Orange | StatusPicture::Black),
                 QStringLiteral("black+orange"));
        // With red and black both set, black is taken as the top picture.
        QCOMPARE(TopStatusPicture(StatusPicture::Red | StatusPicture::Black),
                 StatusPictures(StatusPicture::Black));
        // An empty set gives an empty string.
        QCOMPARE(StatusPicturesText({}), QString());
    }
};

QTEST_GUILESS_MAIN(TestPoller)
#include "tst_poller.moc"
