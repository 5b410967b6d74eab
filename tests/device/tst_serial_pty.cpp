// The real serial path (QSerialPortLink over QSerialPort) against simulated devices served on
// pseudo-terminals by the same server ventrix-sim uses, running on a thread of its own.
#include "device/link_factory.h"
#include "device/qserialport_link.h"
#include "device/serial_link.h"
#include "device/sim/pty_server.h"
#include "device/sim/simulated_device.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTest>
#include <QThread>

namespace
{
// Serves one simulated device on a pseudo-terminal from an event loop on its own thread.
class PtyThread : public QThread
{
public:
    // The device is held by reference and must outlive the thread. In TestSerialPty the devices
    // are declared before the thread members, so the threads are destroyed first.
    explicit PtyThread(SimulatedDevice &device) : m_device(device) {}
    // quit stops the event loop and wait joins the thread, so the server, which lives on the
    // thread's stack, is gone before the device can be. If run never reached exec, wait returns as
    // soon as run ends.
    ~PtyThread() override
    {
        quit();
        wait();
    }
    // This blocks until run has tried to start the server. The semaphore makes m_path written
    // before it is read here. An empty path means that the server did not start.
    QString startServing()
    {
        start();
        m_ready.acquire();
        return m_path;
    }

protected:
    // The server is created on this thread, so its objects belong to this thread's event loop. The
    // loop only runs when the server started. Otherwise the thread ends right after releasing the
    // semaphore.
    void run() override
    {
        PtyDeviceServer server(m_device);
        if (server.start())
            m_path = server.slavePath();
        m_ready.release();
        if (!m_path.isEmpty())
            exec();
    }

private:
    SimulatedDevice &m_device;
    QSemaphore m_ready;
    QString m_path;
};

// This is the wait in milliseconds for each reply read in these tests.
constexpr int Timeout = 500;

// The identify step of the probe: stop, settle, purge, identify.
int Identify(const QString &path, int settleMs = 50)
{
    // Identify returns -2 when the port does not open and -1 when no accepted identify reply
    // comes; otherwise it returns the device id. The results of stop and purge are ignored. The
    // pause before the purge lets bytes still in flight arrive, so they are discarded and the
    // identify reply is the first packet read.
    std::unique_ptr<SerialLink> link;
    if (OpenPort(link, path) != PortStatus::Open)
        return -2;
    SendPacket(link, CmdStop);
    QThread::msleep(settleMs);
    PurgePort(link);
    ReplyBuffer reply;
    if (!SendPacket(link, CmdIdentify) ||
        ReadReply(link, reply, CommandIdentify, Timeout) != ReplyStatus::Received)
        return -1;
    return ReplyDeviceId(reply);
}
} // namespace

// Both simulated devices are served for the whole test case, each on its own pseudo-terminal and
// thread. init puts them back to a plain state before every test.
class TestSerialPty : public QObject
{
    Q_OBJECT

    SimulatedDevice m_interface{DeviceKind::Interface};
    SimulatedDevice m_receiver{DeviceKind::Receiver};
    std::unique_ptr<PtyThread> m_interfaceThread;
    std::unique_ptr<PtyThread> m_receiverThread;
    QString m_interfacePath;
    QString m_receiverPath;

private slots:
    // On a machine without pseudo-terminals, the whole case is skipped rather than failed.
    void initTestCase()
    {
        m_interfaceThread = std::make_unique<PtyThread>(m_interface);
        m_receiverThread = std::make_unique<PtyThread>(m_receiver);
        m_interfacePath = m_interfaceThread->startServing();
        m_receiverPath = m_receiverThread->startServing();
        if (m_interfacePath.isEmpty() || m_receiverPath.isEmpty())
            QSKIP("no pseudo-terminals on this machine");
    }
    void cleanupTestCase()
    {
        m_interfaceThread.reset();
        m_receiverThread.reset();
    }
    // Faults and rate set by one test would otherwise carry over into the next, since the devices
    // and their threads live for the whole case.
    void init()
    {
        for (SimulatedDevice *d : {&m_interface, &m_receiver}) {
            d->reset();
            d->setFaults({});
            d->setRate(0);
        }
    }

    // The link that Identify opened is destroyed when it returns. The third call shows that the
    // same pseudo-terminal opens again after that.
    void identifiesBothDevices()
    {
        QCOMPARE(Identify(m_interfacePath), int(DeviceIdInterface));
        QCOMPARE(Identify(m_receiverPath), int(DeviceIdReceiver));
        // Again, after the ports were closed and are opened anew.
        QCOMPARE(Identify(m_interfacePath), int(DeviceIdInterface));
    }

    // A pseudo-terminal refuses the DTR setting, so setDataTerminalReady returns false. The link
    // still counts as open, and the port stays held until ClosePort.
    void openPortIsExclusiveAndControlLinesDoNotMatter()
    {
        std::unique_ptr<SerialLink> link;
        QCOMPARE(OpenPort(link, m_receiverPath), PortStatus::Open);
        QVERIFY(!link->setDataTerminalReady(true)); // a pseudo-terminal refuses them ...
        QVERIFY(LinkOpen(link));                    // ... and the link stays usable
        QVERIFY(!PortAvailable(m_receiverPath));
        QVERIFY(ClosePort(link));
        QVERIFY(PortAvailable(m_receiverPath));
    }

    // The device sends seven noise bytes before the reply, and ReadReply skips them on its way to
    // the start byte.
    void noiseBeforeTheReply()
    {
        m_interface.setFaults({.noiseBytes = 7});
        QCOMPARE(Identify(m_interfacePath), int(DeviceIdInterface));
    }

    void spoiledRepliesIdentifyNothing_data()
    {
        QTest::addColumn<SimReplyFault>("fault");
        QTest::newRow("checksum") << SimReplyFault::BadChecksum;
        QTest::newRow("end byte") << SimReplyFault::BadEndByte;
        QTest::newRow("error command") << SimReplyFault::ErrorCommand;
        QTest::newRow("length above 8") << SimReplyFault::Overlong;
    }
    // Each fault spoils the identify reply in a different way, and Identify must return -1 for
    // every one of them.
    void spoiledRepliesIdentifyNothing()
    {
        QFETCH(SimReplyFault, fault);
        m_receiver.setFaults({.replyFault = fault});
        QCOMPARE(Identify(m_receiverPath), -1);
    }

    void silentPort()
    {
        m_interface.setFaults({.silent = true});
        QCOMPARE(Identify(m_interfacePath), -1);
    }

    // After start, 120 data packets are read before the first check. The first purge has to reach
    // the device and restart its exercise, which the test waits for with a 2 s limit. The second
    // purge discards data sent before the restart, so the next packet shows the smaller value.
    void streamsAndPurgeRestartsTheExercise()
    {
        std::unique_ptr<SerialLink> link;
        QCOMPARE(OpenPort(link, m_receiverPath), PortStatus::Open);
        ReplyBuffer reply;
        QVERIFY(SendPacket(link, CmdStart));
        QCOMPARE(ReadReply(link, reply, CommandStart, Timeout), ReplyStatus::Received);
        for (int i = 0; i < 120; ++i)
            QCOMPARE(ReadReply(link, reply, CommandData, Timeout), ReplyStatus::Received);
        QVERIFY(FCDoPeriodo(PeriodoReceiver(reply)) > 70);
        // The purge of the reader's side reaches the device over the pseudo-terminal.
        QVERIFY(PurgePort(link));
        QTRY_VERIFY_WITH_TIMEOUT(m_receiver.exerciseSecond() < 10, 2000);
        QVERIFY(PurgePort(link));
        QCOMPARE(ReadReply(link, reply, CommandData, Timeout), ReplyStatus::Received);
        QVERIFY(FCDoPeriodo(PeriodoReceiver(reply)) < 65);
        QVERIFY(SendPacket(link, CmdStop));
    }

    // With the rate set to 20, each of three data packets must still arrive within the 500 ms
    // Timeout.
    void realTimeRate()
    {
        m_interface.setRate(20);
        std::unique_ptr<SerialLink> link;
        QCOMPARE(OpenPort(link, m_interfacePath), PortStatus::Open);
        ReplyBuffer reply;
        QVERIFY(SendPacket(link, CmdStart));
        QCOMPARE(ReadReply(link, reply, CommandStart, Timeout), ReplyStatus::Received);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ReadReply(link, reply, CommandData, Timeout), ReplyStatus::Received);
        QVERIFY(SendPacket(link, CmdStop));
    }

    // The port opens at 19200 baud, 8 data bits and no parity. The first line read may begin
    // partway through a line, so only the second is checked for full length and validity.
    void type2LinesAtTheirBaudRate()
    {
        m_interface.setFaults({.type2 = true});
        std::unique_ptr<SerialLink> link;
        QCOMPARE(OpenPort(link, m_interfacePath, 19200, 8, 'n', 0), PortStatus::Open);
        QString text;
        QVERIFY(ReadLine(link, text, Timeout));
        QVERIFY(ReadLine(link, text, Timeout));
        QCOMPARE(text.size(), Type2LineLength);
        QVERIFY(LinhaTipo2Valida(text));
    }
};

QTEST_GUILESS_MAIN(TestSerialPty)
#include "tst_serial_pty.moc"
