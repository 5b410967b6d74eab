// The simulated devices through the in-process virtual link: command answers at any time, the
// physiological model, pacing and every fault switch.
#include "device/link_factory.h"
#include "device/serial_link.h"
#include "device/sim/simulated_device.h"

#include <QElapsedTimer>
#include <QTest>

namespace
{
// Every Session read uses this unless a test passes a shorter time-out, such as 20 or 50 ms, where
// the read is expected to fail.
constexpr int Timeout = 200; // generous for a reply that is already there

// Binds one simulated device to one open link and keeps the last reply read. The device reference
// lets start() pick the configure packet by the device's kind. Each read overwrites reply, so a
// check must follow the read it concerns.
struct Session {
    SimulatedDevice &device;
    std::unique_ptr<SerialLink> link;
    ReplyBuffer reply{};

    bool command(const QByteArray &packet, quint8 expected)
    {
        // Purging first drops any data packets still queued, so ReadReply sees the answer to this
        // packet and not an older one. The chain stops at the first failing step.
        return PurgePort(link) && SendPacket(link, packet) &&
               ReadReply(link, reply, expected, Timeout) == ReplyStatus::Received;
    }
    // Byte 5 of the identify reply is compared with the expected id. A reply that fails to arrive
    // short-circuits before that index is read.
    bool identify(quint8 id) { return command(CmdIdentify, CommandIdentify) && reply[5] == id; }
    bool start()
    {
        // An interface and a receiver take different configure packets. start succeeds only when
        // configure and start are each answered with their own command code.
        const QByteArray configure =
            device.kind() == DeviceKind::Interface ? CmdConfigureInterface : CmdConfigureReceiver;
        return command(configure, CommandConfigure) && command(CmdStart, CommandStart);
    }
    bool data(int timeout = Timeout)
    {
        // There is no purge here: data packets are read in arrival order, so consecutive calls
        // walk the stream one packet at a time.
        return ReadReply(link, reply, CommandData, timeout) == ReplyStatus::Received;
    }
};
} // namespace

class TestSimDevice : public QObject
{
    Q_OBJECT

    Session open(SimulatedDevice &device, const QString &port, int baud = DefaultBaud)
    {
        // The link starts empty and OpenPort fills it. A port that will not open ends the whole
        // run through qFatal instead of failing one test.
        Session s{device, {}, {}};
        if (OpenPort(s.link, port, baud) != PortStatus::Open)
            qFatal("cannot open %s", qPrintable(port));
        return s;
    }

private slots:
    // The simulated devices are shared objects that outlive each test, so their model state, fault
    // switches and rate are cleared before every test. Rate 0 is the unpaced stream that most
    // tests rely on.
    void init()
    {
        for (SimulatedDevice *d : {&SimulatedInterface(), &SimulatedReceiver()}) {
            d->reset();
            d->setFaults({});
            d->setRate(0);
        }
    }

    void answersEveryCommandAtAnyTime()
    {
        Session s = open(SimulatedInterface(), SimPortInterface);
        QVERIFY(s.identify(DeviceIdInterface));
        QVERIFY(!s.data(50)); // nothing flows before start
        QVERIFY(s.start());
        QVERIFY(SimulatedInterface().configured());
        QVERIFY(s.data());
        QVERIFY(s.data());
        // While streaming: identify, configure and start are still answered.
        QVERIFY(s.identify(DeviceIdInterface));
        QVERIFY(s.start());
        QVERIFY(s.data());
        // The purge drops any answer to Stop and any data already queued, so the failing read
        // after it shows that no new packet arrives.
        QVERIFY(SendPacket(s.link, CmdStop));
        QVERIFY(PurgePort(s.link));
        QVERIFY(!s.data(50));
        QVERIFY(!SimulatedInterface().streaming());
        QVERIFY(s.identify(DeviceIdInterface));
    }

    void unknownCommandGetsAnErrorReply()
    {
        Session s = open(SimulatedReceiver(), SimPortReceiver);
        // The reply is read with 0 as the expected command; its command byte must then lie above
        // PacketErrorAbove.
        QVERIFY(SendPacket(s.link, BuildPacket(0x07, {})));
        QCOMPARE(ReadReply(s.link, s.reply, 0, Timeout), ReplyStatus::Received);
        QVERIFY(ReplyCommand(s.reply) > PacketErrorAbove);
    }

    void ventilationModelOverFifteenMinutes()
    {
        // With IC 1.0 (litres per pulse) the minute volume of the counts follows the model:
        // about 10 l/min at rest, the breakpoint at 10 minutes, above 100 l/min at 15 minutes.
        Session s = open(SimulatedInterface(), SimPortInterface);
        QVERIFY(s.start());
        QVERIFY(PurgePort(s.link)); // the test starts: the person starts from rest
        // carry keeps the remainder PulsosComCarry leaves from one packet for the next, so counts
        // split across packets are not lost over the run.
        int carry = 0;
        QList<double> perMinute;
        int pulses = 0;
        // 900 reads at one data packet per exercise second give 15 sums, one stored after every
        // 60th packet. So perMinute[0] is minute 1 and perMinute[14] is minute 15.
        for (int second = 1; second <= 15 * 60; ++second) {
            QVERIFY(s.data());
            pulses += PulsosComCarry(ContagemInterface(s.reply), carry);
            if (second % 60 == 0) {
                perMinute.append(pulses * 1.0);
                pulses = 0;
            }
        }
        // After 900 packets the model's clock reads 900, one exercise second per data packet.
        QCOMPARE(SimulatedInterface().exerciseSecond(), 900);
        // At IC 1.0 pulses equal litres, so the first minute's sum is the resting minute volume,
        // allowed from 9 to 13 for carry and model spread.
        QVERIFY2(perMinute.first() >= 9 && perMinute.first() <= 13,
                 qPrintable(QString::number(perMinute.first())));
        QVERIFY2(perMinute.last() >= 100, qPrintable(QString::number(perMinute.last())));
        for (int m = 1; m < perMinute.size(); ++m)
            QVERIFY(perMinute[m] >= perMinute[m - 1] - 1); // rises (give or take a carry)
        // Steeper after the breakpoint than before it.
        QVERIFY(perMinute[14] - perMinute[10] > 2 * (perMinute[9] - perMinute[5]));
    }

    void heartRateModel()
    {
        Session s = open(SimulatedReceiver(), SimPortReceiver);
        QVERIFY(s.start());
        QVERIFY(s.data());
        // The first packet falls at rest, where the period converts to 60 beats per minute; after
        // packet 900 it converts to 190.
        QCOMPARE(FCDoPeriodo(PeriodoReceiver(s.reply)), 60);
        for (int second = 2; second <= 900; ++second)
            QVERIFY(s.data());
        QCOMPARE(FCDoPeriodo(PeriodoReceiver(s.reply)), 190);
        // A purge starts the exercise again: the person is back at rest.
        QVERIFY(PurgePort(s.link));
        QVERIFY(s.data());
        QCOMPARE(FCDoPeriodo(PeriodoReceiver(s.reply)), 60);
    }

    void fastRunIsDeterministic()
    {
        // Equal lists show that after a reset the 120 counts depend only on the packet sequence,
        // not on timing or on an earlier run.
        QList<quint16> runs[2];
        for (auto &counts : runs) {
            // init() is called by hand because both runs happen inside one test, so the second run
            // starts from the same device state as the first.
            init();
            Session s = open(SimulatedInterface(), SimPortInterface);
            QVERIFY(s.start());
            for (int i = 0; i < 120; ++i) {
                QVERIFY(s.data());
                counts.append(ContagemInterface(s.reply));
            }
        }
        QCOMPARE(runs[0], runs[1]);
    }

    void realTimePacing()
    {
        SimulatedInterface().setRate(2); // one packet every 500 ms
        Session s = open(SimulatedInterface(), SimPortInterface);
        QVERIFY(s.start());
        // With 500 ms pacing no packet is ready 20 ms after start. Each later read waits up to
        // 1500 ms, three periods, and exactly two data items must have been sent by then.
        QVERIFY(!s.data(20)); // the first packet is not there yet
        QVERIFY(s.data(1500));
        QVERIFY(s.data(1500));
        QCOMPARE(SimulatedInterface().dataItemsSent(), 2);
    }

    void silentDevice()
    {
        // A silent device answers nothing, so every command and every data read fails by time-out.
        SimulatedReceiver().setFaults({.silent = true});
        Session s = open(SimulatedReceiver(), SimPortReceiver);
        QVERIFY(!s.identify(DeviceIdReceiver));
        QVERIFY(!s.start());
        QVERIFY(!s.data(20));
    }

    void noiseBeforeEveryPacket()
    {
        SimulatedInterface().setFaults({.noiseBytes = 5});
        Session s = open(SimulatedInterface(), SimPortInterface);
        QVERIFY(SendPacket(s.link, CmdIdentify));
        // An identify reply is 8 bytes, so five noise bytes in front make 13 waiting. ReadReply
        // must skip the noise to find the reply.
        QVERIFY(s.link->bytesAvailable() == 5 + 8);
        QCOMPARE(ReadReply(s.link, s.reply, CommandIdentify, Timeout), ReplyStatus::Received);
        QVERIFY(s.start());
        for (int i = 0; i < 10; ++i)
            QVERIFY(s.data());
    }

    void badChecksumNowAndThen()
    {
        // The expected list has the 3rd and 6th data reads failing, so the count of every third
        // runs over the data packets read after start.
        SimulatedInterface().setFaults({.badChecksumEvery = 3});
        Session s = open(SimulatedInterface(), SimPortInterface);
        QVERIFY(s.start());
        QList<bool> reads;
        for (int i = 0; i < 6; ++i)
            reads.append(s.data());
        QCOMPARE(reads, (QList<bool>{true, true, false, true, true, false}));
    }

    void zeroCount()
    {
        // With zeroCount each data packet still arrives and reads correctly, but its count is
        // zero; this is checked over 30 packets.
        SimulatedInterface().setFaults({.zeroCount = true});
        Session s = open(SimulatedInterface(), SimPortInterface);
        QVERIFY(s.start());
        for (int i = 0; i < 30; ++i) {
            QVERIFY(s.data());
            QVERIFY(ContagemZero(s.reply));
        }
    }

    void receiverStopsStreamingButAnswers()
    {
        SimulatedReceiver().setFaults({.stopStreamingAfter = 3});
        Session s = open(SimulatedReceiver(), SimPortReceiver);
        QVERIFY(s.start());
        for (int i = 0; i < 3; ++i)
            QVERIFY(s.data());
        // After three packets the fourth read times out after 20 ms, yet the receiver still
        // answers identify.
        QVERIFY(!s.data(20));
        QVERIFY(s.identify(DeviceIdReceiver));
        // Stop and start again: the stream comes back.
        QVERIFY(SendPacket(s.link, CmdStop));
        // start() purges first, so any answer to Stop is dropped before configure and start are
        // sent.
        QVERIFY(s.start());
        QVERIFY(s.data());
    }

    void spoiledReplies_data()
    {
        QTest::addColumn<SimReplyFault>("fault");
        QTest::newRow("checksum") << SimReplyFault::BadChecksum;
        QTest::newRow("end byte") << SimReplyFault::BadEndByte;
        QTest::newRow("error command") << SimReplyFault::ErrorCommand;
        QTest::newRow("length above 8") << SimReplyFault::Overlong;
    }
    // Each spoiled reply kind must make identify, configure and start all fail, so ReadReply
    // refuses every row's fault.
    void spoiledReplies()
    {
        QFETCH(SimReplyFault, fault);
        SimulatedInterface().setFaults({.replyFault = fault});
        Session s = open(SimulatedInterface(), SimPortInterface);
        QVERIFY(!s.identify(DeviceIdInterface));
        QVERIFY(!s.command(CmdConfigureInterface, CommandConfigure));
        QVERIFY(!s.command(CmdStart, CommandStart));
    }

    void type2Hardware()
    {
        // A type-2 device sends text lines at 19200 baud rather than packets, so a packet read at
        // the default baud fails.
        SimulatedInterface().setFaults({.type2 = true});
        {
            // At the packet baud rate nothing sensible comes back.
            Session s = open(SimulatedInterface(), SimPortInterface);
            QVERIFY(!s.identify(DeviceIdInterface));
        }
        // Reopened at 19200 baud, each line read must have length Type2LineLength and pass
        // LinhaTipo2Valida.
        Session s = open(SimulatedInterface(), SimPortInterface, 19200);
        QString text;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(ReadLine(s.link, text, Timeout));
            QCOMPARE(text.size(), Type2LineLength);
            QVERIFY(LinhaTipo2Valida(text));
        }
        // Over a minute the lines carry the model's ventilation in pulses (IC 1.0).
        int pulses = 0;
        for (int i = 0; i < 60; ++i) {
            QVERIFY(ReadLine(s.link, text, Timeout));
            pulses += NumeroLinhaTipo2(text);
        }
        // Sixty lines make one minute at rest, so the sum must fall in the same resting range as
        // the packet test, 9 to 13.
        QVERIFY2(pulses >= 9 && pulses <= 13, qPrintable(QString::number(pulses)));
        // After a purge, the next chunk read must again pass LinhaTipo2Valida.
        QVERIFY(PurgePort(s.link));
        QVERIFY(ReadChunk(s.link, text, Timeout));
        QVERIFY(LinhaTipo2Valida(text));
    }
};

QTEST_GUILESS_MAIN(TestSimDevice)
#include "tst_sim_device.moc"
