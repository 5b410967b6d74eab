// Reading the sensor's pulses (calibration, sensor test, ventrix-cli sensor) and the
// calibration result.
#include "device/leitura_sensor.h"
#include "tst_serial_script.h"

#include <QTest>

namespace
{
// Wraps a 16-bit count as a data-command packet, high byte first: 0x1234 becomes the bytes 0x12,
// 0x34.
QByteArray DataPacket(quint16 count)
{
    QByteArray data;
    data.append(char(count >> 8));
    data.append(char(count & 0xFF));
    return BuildPacket(CommandData, data);
}
} // namespace

class TestLeituraSensor : public QObject
{
    Q_OBJECT
private slots:
    // The calibration reader counts with the carry, as a test's acquisition does: an odd count
    // carries its half pulse to the next packet instead of losing it.
    void packetsCountWithTheCarry_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QList<int>>("pulses");
        // Counts are halved and the odd half carried over: 5 gives 2 with a carry of 1, then 1+5=6
        // gives 3, then 5 gives 2 again.
        QTest::newRow("5, 5, 5") << QList<int>{5, 5, 5} << QList<int>{2, 3, 2};
        QTest::newRow("even counts") << QList<int>{4, 6} << QList<int>{2, 3};
        // A carried 1 plus the next count of 1 makes 2, which is one pulse, so the pulses
        // alternate 0, 1, 0, 1.
        QTest::newRow("1, 1, 1, 1") << QList<int>{1, 1, 1, 1} << QList<int>{0, 1, 0, 1};
        // 65535 gives 32767 with a carry of 1, and the next 1 plus the carry makes 2, which is 1
        // pulse.
        QTest::newRow("largest count") << QList<int>{65535, 1} << QList<int>{32767, 1};
    }
    void packetsCountWithTheCarry()
    {
        QFETCH(QList<int>, counts);
        QFETCH(QList<int>, pulses);
        // For packet hardware, both reading modes must give the same counts and pulses.
        for (const LeituraTipo2 tipo2 : {LeituraTipo2::Bloco, LeituraTipo2::Linha}) {
            QByteArray stream;
            for (int c : counts)
                stream += DataPacket(quint16(c));
            // ScriptSerialLink plays back exactly this byte stream. Once it is used up, reads find
            // nothing.
            std::unique_ptr<SerialLink> link = std::make_unique<ScriptSerialLink>(stream);
            LeitorPulsos leitor(HardwareType::Packets, tipo2);
            for (qsizetype i = 0; i < counts.size(); ++i) {
                const LeituraPulsos l = leitor.ler(link, 10);
                QVERIFY(l.recebida);
                QCOMPARE(l.contagem, counts[i]);
                QCOMPARE(l.pulsos, pulses[i]);
            }
            // With the stream exhausted, the reader reports nothing received rather than a zero
            // reading.
            QVERIFY(!leitor.ler(link, 10).recebida); // nothing more: no pulses
        }
    }

    void packetOfAnotherCommandAddsNothing()
    {
        // A start packet comes before the data. The first read must not turn it into pulses.
        std::unique_ptr<SerialLink> link =
            std::make_unique<ScriptSerialLink>(BuildPacket(CommandStart, {}) + DataPacket(4));
        LeitorPulsos leitor(HardwareType::Packets, LeituraTipo2::Bloco);
        QCOMPARE(leitor.ler(link, 10).pulsos, 0);
    }

    // The text-line hardware: characters 9 to 13 of a 14-character text are the pulses; the
    // calibration reads 14-byte chunks, the sensor test lines.
    void textLines_data()
    {
        QTest::addColumn<int>("tipo2");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("recebida");
        QTest::addColumn<int>("pulsos");
        // Thirteen bytes are one short of a chunk, so nothing is received.
        QTest::newRow("chunk 00 17") << int(LeituraTipo2::Bloco) << QByteArray("ABCDEFGH00 17")
                                     << false << 0; // 13 bytes: no chunk
        QTest::newRow("chunk ...0 17")
            << int(LeituraTipo2::Bloco) << QByteArray("ABCDEFGH00 17X") << true << 17;
        // A full 14-byte chunk with no digits still counts as received, with 0 pulses.
        QTest::newRow("chunk without digits")
            << int(LeituraTipo2::Bloco) << QByteArray("ABCDEFGH     X") << true << 0;
        QTest::newRow("line 00 17")
            << int(LeituraTipo2::Linha) << QByteArray("ABCDEFGH00 17X\r\n") << true << 17;
        // The line has 8 characters before CR LF, not 14, so it is not received.
        QTest::newRow("short line")
            << int(LeituraTipo2::Linha) << QByteArray("ABCDEF17\r\n") << false << 0;
    }
    void textLines()
    {
        QFETCH(int, tipo2);
        QFETCH(QByteArray, stream);
        QFETCH(bool, recebida);
        QFETCH(int, pulsos);
        std::unique_ptr<SerialLink> link = std::make_unique<ScriptSerialLink>(stream);
        LeitorPulsos leitor(HardwareType::TextLines, LeituraTipo2(tipo2));
        const LeituraPulsos l = leitor.ler(link, 10);
        QCOMPARE(l.recebida, recebida);
        QCOMPARE(l.pulsos, pulsos);
    }

    void calibrationResult_data()
    {
        QTest::addColumn<double>("litros");
        QTest::addColumn<int>("pulsos");
        QTest::addColumn<QString>("texto");
        // 3 / 1200 = 0.0025, printed with four decimals and a comma.
        QTest::newRow("3,00 l, 1200 pulses") << 3.0 << 1200 << QStringLiteral("0,0025");
        // Zero pulses yields a plain "0", not a four-decimal value.
        QTest::newRow("0,50 l, no pulses") << 0.5 << 0 << QStringLiteral("0");
        // Zero litres over 100 pulses still prints four decimals.
        QTest::newRow("no litres") << 0.0 << 100 << QStringLiteral("0,0000");
        // 9999.9 litres over one pulse shows that large indices keep all four decimals.
        QTest::newRow("large index") << 9999.9 << 1 << QStringLiteral("9999,9000");
        // A negative pulse count is treated like zero pulses and yields "0".
        QTest::newRow("negative count") << 1.0 << -5 << QStringLiteral("0");
    }
    void calibrationResult()
    {
        QFETCH(double, litros);
        QFETCH(int, pulsos);
        QFETCH(QString, texto);
        QCOMPARE(ResultadoCalibracao(litros, pulsos), texto);
    }
};

QTEST_GUILESS_MAIN(TestLeituraSensor)
#include "tst_leitura_sensor.moc"
