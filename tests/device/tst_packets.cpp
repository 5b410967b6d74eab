// Packet codec: the fixed command strings, checksums and the decoders of both devices' data.
#include "device/packets.h"

#include <QTest>

namespace
{
// The rest of the buffer is filled with 0xFF. The "0000" case of ContagemZero is therefore true
// only if it reads just the two count bytes.
ReplyBuffer DataPacket(const QByteArray &data)
{
    ReplyBuffer b;
    b.fill(0xFF);
    const QByteArray packet = BuildPacket(CommandData, data);
    std::copy(packet.begin(), packet.end(), b.begin());
    return b;
}
} // namespace

class TestPackets : public QObject
{
    Q_OBJECT
private slots:
    void commandStrings_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<quint8>("command");
        QTest::addColumn<QByteArray>("data");
        // Each fixed command constant must equal a freshly built packet for its command and data.
        QTest::newRow("identify") << CmdIdentify << CommandIdentify << QByteArray();
        QTest::newRow("configure interface")
            << CmdConfigureInterface << CommandConfigure << QByteArray::fromHex("0314000000");
        QTest::newRow("configure receiver")
            << CmdConfigureReceiver << CommandConfigure << QByteArray(5, '\0');
        QTest::newRow("start") << CmdStart << CommandStart << QByteArray();
        QTest::newRow("stop") << CmdStop << CommandStop << QByteArray();
    }
    void commandStrings()
    {
        QFETCH(QByteArray, sent);
        QFETCH(quint8, command);
        QFETCH(QByteArray, data);
        QCOMPARE(BuildPacket(command, data).toHex(), sent.toHex());
        // Header, command, length, data and checksum sum to zero (mod 256).
        QCOMPARE(PacketChecksum(sent.mid(1, sent.size() - 2)), quint8(0));
    }

    void identifyChecksumIs0x6F()
    {
        QCOMPARE(CmdIdentify.toHex(' '), QByteArray("0a c0 d0 01 00 6f 0f"));
        // The checksum is the byte that brings the sum to zero: c0+d0+01+00 is 401, which is 145
        // mod 256, and 256-145 = 111 = 0x6F.
        QCOMPARE(PacketChecksum(QByteArray::fromHex("C0D00100")), quint8(0x6F));
    }

    void countsWithAndWithoutCarry()
    {
        int carry = 0;
        // A count of 3 gives 1 pulse with a carry of 1. The next 3 plus the carry makes 4, which
        // is 2 pulses with no carry, and the cycle repeats.
        QCOMPARE(PulsosComCarry(3, carry), 1);
        QCOMPARE(carry, 1);
        QCOMPARE(PulsosComCarry(3, carry), 2);
        QCOMPARE(carry, 0);
        QCOMPARE(PulsosComCarry(3, carry), 1);
        // Without carry, each odd count simply drops its half pulse, so 3 always gives 1.
        QCOMPARE(PulsosSemCarry(3), 1);
        QCOMPARE(PulsosSemCarry(3), 1);
        // A full 16-bit count with a carry pending does not overflow.
        carry = 1;
        // 0xFFFF plus a carry of 1 is 0x10000, beyond 16 bits. It must halve to 0x8000, so the sum
        // is formed in a wider type.
        QCOMPARE(PulsosComCarry(0xFFFF, carry), 0x8000);
        QCOMPARE(carry, 0);
    }

    void interfaceCount()
    {
        const ReplyBuffer b = DataPacket(QByteArray::fromHex("01020000"));
        // The count is the first two data bytes, high byte first: 01 02 gives 0x0102.
        QCOMPARE(ContagemInterface(b), quint16(0x0102));
        QVERIFY(!ContagemZero(b));
        QVERIFY(ContagemZero(DataPacket(QByteArray::fromHex("0000"))));
        QVERIFY(!ContagemZero(DataPacket(QByteArray::fromHex("0001"))));
    }

    void heartRateFromPeriod_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("bpm");
        // The period is the sum of two 16-bit halves: 0x01F4 + 0x01F4 = 1000. Every row fits 60000
        // / period, so 1000 gives 60.
        QTest::newRow("A=B=500") << QByteArray::fromHex("01F401F4") << 1000 << 60;
        // 0x03C0 = 960, and 60000 / 960 = 62.5 rounds to the even 62.
        QTest::newRow("62.5 ties down to even") << QByteArray::fromHex("03C00000") << 960 << 62;
        // 0x0640 = 1600, and 60000 / 1600 = 37.5 rounds to the even 38.
        QTest::newRow("37.5 ties up to even") << QByteArray::fromHex("00000640") << 1600 << 38;
        // 0x100 + 0x100 = 512, and 60000 / 512 ≈ 117.19 rounds to 117.
        QTest::newRow("rounds to nearest") << QByteArray::fromHex("01000100") << 512 << 117;
        // 65535 + 1001 = 66536 wraps mod 65536 to 1000, which gives 60.
        QTest::newRow("16-bit wrap") << QByteArray::fromHex("FFFF03E9") << 1000 << 60;
        QTest::newRow("zero period, no division") << QByteArray::fromHex("00000000") << 0 << 0;
        // 0xFFFF + 1 wraps to a period of 0, which yields 0 instead of a division by zero.
        QTest::newRow("wraps to zero") << QByteArray::fromHex("FFFF0001") << 0 << 0;
    }
    void heartRateFromPeriod()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, period);
        QFETCH(int, bpm);
        const ReplyBuffer b = DataPacket(data);
        QCOMPARE(int(PeriodoReceiver(b)), period);
        QCOMPARE(FCDoPeriodo(PeriodoReceiver(b)), bpm);
    }

    void type2Line_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("valid"); // 14 characters with a digit among 9-13
        // Characters 9 to 13 (counting from 1) are " 12 3". Blanks are skipped and the digits read
        // as 123.
        QTest::newRow("blank 1 2 blank 3") << QStringLiteral("ABCDEFGH 12 3X") << 123 << true;
        QTest::newRow("0 0 blank 1 7") << QStringLiteral("ABCDEFGH00 17X") << 17 << true;
        QTest::newRow("only zeros") << QStringLiteral("ABCDEFGH  0  X") << 0 << true;
        // Characters 9 to 13 are "   4 ". The digits in 1–8 and in 14 are ignored.
        QTest::newRow("digits outside 9-13 ignored")
            << QStringLiteral("12345678   4 9") << 4 << true;
        // Exactly 14 characters but no digit in 9–13, so the line is invalid and its number is 0.
        QTest::newRow("no digits") << QStringLiteral("ABCDEFGH     X") << 0 << false;
        // A length other than 14 makes the number -1 and the line invalid.
        QTest::newRow("13 characters") << QStringLiteral("ABCDEFGH 12 3") << -1 << false;
        QTest::newRow("15 characters") << QStringLiteral("ABCDEFGH 12 3XY") << -1 << false;
    }
    void type2Line()
    {
        QFETCH(QString, line);
        QFETCH(int, number);
        QFETCH(bool, valid);
        QCOMPARE(NumeroLinhaTipo2(line), number);
        QCOMPARE(LinhaTipo2Valida(line), valid);
    }
};

QTEST_GUILESS_MAIN(TestPackets)
#include "tst_packets.moc"
