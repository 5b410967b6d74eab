// ReadReply, ReadLine, ReadChunk and the link operations on scripted byte streams and on the
// in-process simulator's ports.
#include "device/link_factory.h"
#include "device/serial_link.h"
#include "device/sim/simulated_device.h"
#include "tst_serial_script.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Most tests play back fixed byte streams through ScriptSerialLink, whose reads never wait, so the
// 10 ms time-outs cost nothing. The last tests use the in-process simulator ports and the real
// device-name and announcement helpers.
class TestSerialLink : public QObject
{
    Q_OBJECT
private slots:
    // Judging from the rows, a packet is start 0A, two header bytes, command, length, data,
    // checksum and end 0F. The bytes after the start byte up to the checksum must sum to a
    // multiple of 256. In the first row, C0+D0+01+01+19+55 = 512. Spaces only make the rows
    // readable and are removed before decoding.
    void readReply_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<int>("expected");
        QTest::addColumn<ReplyStatus>("status");
        QTest::addColumn<int>("deviceId"); // data byte 0 when received
        const auto received = ReplyStatus::Received;
        const auto invalid = ReplyStatus::Invalid;
        const auto other = ReplyStatus::OtherCommand;
        QTest::newRow("identify reply, interface")
            << QByteArray("0AC0D00101 19 55 0F") << 1 << received << 25;
        // With 56 the same sum is 513, which is not a multiple of 256, so the reply is Invalid
        // rather than NoAnswer.
        QTest::newRow("checksum 0x56") << QByteArray("0AC0D00101 19 56 0F") << 1 << invalid << 0;
        // The leading 33 44 are skipped while the reader looks for the start byte. The packet
        // itself sums to C0+D0+01+01+29+45 = 512.
        QTest::newRow("noise before the packet")
            << QByteArray("3344 0AC0D00101 29 45 0F") << 1 << received << 41;
        // The header bytes are 01 02 instead of C0 D0 and the packet is still accepted, because
        // they only count in the sum: 01+02+01+01+29+D2 = 256.
        QTest::newRow("other header bytes count in the checksum")
            << QByteArray("0A0102 0101 29 D2 0F") << 1 << received << 41;
        QTest::newRow("data packet, expecting start")
            << QByteArray("0AC0D00402 0005 65 0F") << 3 << other << 0;
        QTest::newRow("data packet, any command")
            << QByteArray("0AC0D00402 0005 65 0F") << 0 << received << 0;
        QTest::newRow("error reply") << QByteArray("0AC0D0F201 01 7C 0F") << 1 << other << 0;
        QTest::newRow("error reply, any command")
            << QByteArray("0AC0D0F201 01 7C 0F") << 0 << received << 1;
        QTest::newRow("end byte 0x0E") << QByteArray("0AC0D00101 19 55 0E") << 1 << invalid << 0;
        QTest::newRow("no start byte") << QByteArray("C0D00101 19 55 0F") << 1 << invalid << 0;
        // Bytes that arrive without a complete packet give Invalid. Only an empty stream gives
        // NoAnswer.
        QTest::newRow("cut short") << QByteArray("0AC0D00101 19") << 1 << invalid << 0;
        QTest::newRow("nothing") << QByteArray() << 1 << ReplyStatus::NoAnswer << 0;
        // Eight is the largest length accepted. The sum is C0+D0+04+08+(1+…+8)+40 = 512, and the
        // whole packet is 15 bytes.
        QTest::newRow("eight data bytes fit")
            << QByteArray("0AC0D00408 0102030405060708 40 0F") << 4 << received << 1;
    }
    void readReply()
    {
        QFETCH(QByteArray, hex);
        QFETCH(int, expected);
        QFETCH(ReplyStatus, status);
        QFETCH(int, deviceId);
        auto link = ScriptLink(hex.replace(' ', ""));
        ReplyBuffer reply;
        QCOMPARE(ReadReply(link, reply, quint8(expected), 10), status);
        if (status == ReplyStatus::Received)
            QCOMPARE(int(ReplyDeviceId(reply)), deviceId);
    }

    // These are the same empty and cut-short streams that give NoAnswer and Invalid in
    // readReply_data. After failAtEnd, readFailed reports a dead port, and ReadReply must answer
    // PortError instead.
    void failedPortIsToldFromATimeOut_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::newRow("nothing came") << QByteArray();
        QTest::newRow("cut short") << QByteArray("0AC0D00101");
    }
    void failedPortIsToldFromATimeOut()
    {
        QFETCH(QByteArray, hex);
        auto script = std::make_unique<ScriptSerialLink>(QByteArray::fromHex(hex));
        script->failAtEnd();
        std::unique_ptr<SerialLink> link = std::move(script);
        ReplyBuffer reply;
        QCOMPARE(ReadReply(link, reply, 0, 10), ReplyStatus::PortError);
    }

    // With length 9 the packet would be 7+9 = 16 bytes, more than the 15-byte ReplyBuffer.
    // ReadReply rejects it after start, two header bytes, command and length, which is position 5,
    // and leaves the rest of the buffer at the 0xFF fill.
    void overlongPacketIsRejectedWithoutReadingOn()
    {
        // N = 9 would need 16 bytes; the read stops after the length byte.
        const QByteArray stream = QByteArray::fromHex("0AC0D00409"
                                                      "010203040506070809"
                                                      "00"
                                                      "0F"
                                                      "0AC0D0010119550F");
        auto link = std::make_unique<ScriptSerialLink>(stream);
        auto *script = link.get();
        std::unique_ptr<SerialLink> base = std::move(link);
        ReplyBuffer reply;
        QCOMPARE(ReadReply(base, reply, 0, 10), ReplyStatus::Invalid);
        QCOMPARE(script->position(), 5);
        for (int i = 5; i < int(reply.size()); ++i)
            QCOMPARE(reply[i], quint8(0xFF));
        // The reader finds the next packet later in the stream.
        QCOMPARE(ReadReply(base, reply, 1, 10), ReplyStatus::Received);
        QCOMPARE(ReplyDeviceId(reply), DeviceIdInterface);
    }

    // An OtherCommand result still leaves the packet in the buffer, so the caller can inspect an
    // error reply. With one data byte the end byte is at index 7, so index 8 must hold the fill
    // value.
    void bufferKeepsWhatWasRead()
    {
        auto link = ScriptLink("0AC0D0F201017C0F");
        ReplyBuffer reply;
        QCOMPARE(ReadReply(link, reply, 1, 10), ReplyStatus::OtherCommand);
        QCOMPARE(ReplyCommand(reply), quint8(0xF2));
        QCOMPARE(ReplyData(reply, 0), quint8(1));
        QCOMPARE(reply[8], quint8(0xFF)); // beyond the packet: the fill value
    }

    // CR, LF and CR LF each end one line. CR LF does not produce an extra empty line, as the "CR
    // LF" row shows, while a leading "\r\n" on its own is an empty line.
    void readLine_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArray("abc\r\ndef\r\n") << QStringList{"abc", "def"};
        QTest::newRow("LF") << QByteArray("abc\ndef\n") << QStringList{"abc", "def"};
        QTest::newRow("CR") << QByteArray("abc\rdef\r") << QStringList{"abc", "def"};
        QTest::newRow("empty line") << QByteArray("\r\nx\n") << QStringList{"", "x"};
    }
    // The text is preset to "old" to show that ReadLine replaces it. After the last line, the
    // failed read must leave it empty.
    void readLine()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, lines);
        std::unique_ptr<SerialLink> link = std::make_unique<ScriptSerialLink>(stream);
        for (const QString &expected : lines) {
            QString text = QStringLiteral("old");
            QVERIFY(ReadLine(link, text, 10));
            QCOMPARE(text, expected);
        }
        QString text = QStringLiteral("old");
        QVERIFY(!ReadLine(link, text, 10));
        QVERIFY(text.isEmpty());
    }

    // Without a CR or LF the read fails, and the bytes read so far are not handed back as a
    // partial line.
    void readLineWithoutEndFails()
    {
        std::unique_ptr<SerialLink> link = std::make_unique<ScriptSerialLink>("LIMIAR  00017P");
        QString text = QStringLiteral("old");
        QVERIFY(!ReadLine(link, text, 10));
        QVERIFY(text.isEmpty());
    }

    // ReadChunk takes exactly Type2LineLength characters without looking for a line end. Here that
    // is 14, "ABCDEFGH 12 3X", and NumeroLinhaTipo2 gives 123 from it. Only 13 bytes remain after
    // that, so the second chunk fails and clears the text.
    void readChunk()
    {
        std::unique_ptr<SerialLink> link =
            std::make_unique<ScriptSerialLink>("ABCDEFGH 12 3XABCDEFGH00 17");
        QString text;
        QVERIFY(ReadChunk(link, text, 10));
        QCOMPARE(text, QStringLiteral("ABCDEFGH 12 3X"));
        QCOMPARE(NumeroLinhaTipo2(text), 123);
        text = QStringLiteral("old");
        QVERIFY(!ReadChunk(link, text, 10)); // only 13 bytes left
        QVERIFY(text.isEmpty());
    }

    // A null link makes every operation fail without being used, except ClosePort. ClosePort
    // reports success and leaves the pointer null, so closing twice is harmless.
    void emptyLinkOperationsFail()
    {
        std::unique_ptr<SerialLink> link;
        ReplyBuffer reply;
        QString text = QStringLiteral("old");
        QVERIFY(!SendPacket(link, CmdIdentify));
        QVERIFY(!PurgePort(link));
        QCOMPARE(ReadReply(link, reply, 0, 10), ReplyStatus::PortError);
        QVERIFY(!ReadLine(link, text, 10));
        QVERIFY(text.isEmpty());
        QVERIFY(!LinkOpen(link));
        QVERIFY(ClosePort(link));
        QVERIFY(!link);
    }

    // OpenPort replaces the link. When the open fails, the previously open script link is gone and
    // the pointer is left null. An empty name is NotFound as well.
    void openMissingPortLeavesLinkEmpty()
    {
        std::unique_ptr<SerialLink> link = std::make_unique<ScriptSerialLink>();
        QCOMPARE(OpenPort(link, QStringLiteral("/dev/ventrix-no-such-port")), PortStatus::NotFound);
        QVERIFY(!link);
        ReplyBuffer reply;
        QCOMPARE(ReadReply(link, reply, 0, 10), ReplyStatus::PortError);
        QCOMPARE(OpenPort(link, QString()), PortStatus::NotFound);
        QVERIFY(!PortAvailable(QStringLiteral("/dev/ventrix-no-such-port")));
    }

    // The link is closed but still allocated. Reads give PortError and writes fail, while
    // ClosePort succeeds and frees it.
    void closedLinkFails()
    {
        std::unique_ptr<SerialLink> link = std::make_unique<ScriptSerialLink>("0AC0D0010119550F");
        link->close();
        ReplyBuffer reply;
        QCOMPARE(ReadReply(link, reply, 0, 10), ReplyStatus::PortError);
        QVERIFY(!SendPacket(link, CmdStop));
        QVERIFY(ClosePort(link));
        QVERIFY(!link);
    }

    // The upper-cased receiver name still opens the receiver, so simulator port names are matched
    // without regard to case.
    void simulatorPortIdentifiesAndIsExclusive_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("deviceId");
        QTest::newRow("interface") << SimPortInterface << int(DeviceIdInterface);
        QTest::newRow("receiver") << SimPortReceiver << int(DeviceIdReceiver);
        QTest::newRow("upper-cased list name")
            << SimPortReceiver.toUpper() << int(DeviceIdReceiver);
    }
    // The first link holds the port: while it is open, PortAvailable is false and a second
    // OpenPort returns Failed. Closing the first link frees the port again.
    void simulatorPortIdentifiesAndIsExclusive()
    {
        QFETCH(QString, port);
        QFETCH(int, deviceId);
        QVERIFY(IsSimulatedPort(port));
        QVERIFY(PortAvailable(port));
        std::unique_ptr<SerialLink> link;
        QCOMPARE(OpenPort(link, port), PortStatus::Open);
        QVERIFY(SendPacket(link, CmdIdentify));
        ReplyBuffer reply;
        QCOMPARE(ReadReply(link, reply, CommandIdentify, 200), ReplyStatus::Received);
        QCOMPARE(int(ReplyDeviceId(reply)), deviceId);
        // Like a real port, the line is held by one link at a time.
        QVERIFY(!PortAvailable(port));
        std::unique_ptr<SerialLink> second;
        QCOMPARE(OpenPort(second, port), PortStatus::Failed);
        QVERIFY(ClosePort(link));
        QVERIFY(PortAvailable(port));
    }

    // On Unix, /dev names are lower-cased, a bare name is prefixed with /dev/ when "NULL" resolves
    // to /dev/null, and an unknown bare name is returned unchanged.
    void deviceNames()
    {
        QVERIFY(!IsSimulatedPort(QStringLiteral("COM3")));
#ifdef Q_OS_UNIX
        QCOMPARE(SerialDeviceName(QStringLiteral("/dev/pts/7")), QStringLiteral("/dev/pts/7"));
        QCOMPARE(SerialDeviceName(QStringLiteral("/DEV/NULL")), QStringLiteral("/dev/null"));
        QCOMPARE(SerialDeviceName(QStringLiteral("NULL")), QStringLiteral("/dev/null"));
        QCOMPARE(SerialDeviceName(QStringLiteral("ttyNOSUCH9")), QStringLiteral("ttyNOSUCH9"));
#endif
    }

    // The announcement file lives under XDG_RUNTIME_DIR. qputenv changes the variable for the rest
    // of this process. Before the directory exists there is nothing to read, so the list is empty.
    void announcedSimulatorPorts()
    {
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        QCOMPARE(SimulatorPortsFilePath(), runtime.path() + QStringLiteral("/ventrix-sim/ports"));
        QVERIFY(AnnouncedSimulatorPorts().isEmpty());
        QVERIFY(QDir(runtime.path()).mkdir(QStringLiteral("ventrix-sim")));
        QFile file(SimulatorPortsFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("/dev/null\n/dev/ventrix-gone\n\n");
        file.close();
        // Without the process id of a running simulator nothing is offered (tst_port_list checks
        // the announcements of running and ended simulators).
        QVERIFY(AnnouncedSimulatorPorts().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_serial_link.moc"
