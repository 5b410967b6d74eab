// Random byte streams through ReadReply (and the simulator's command parser): the reader never
// reads or writes outside its 15-byte buffer, always makes progress, and accepts only
// well-formed packets. Also built with AddressSanitizer and UBSan (see extra.cmake), where the
// reply buffer lives alone on the heap so any access past its 15 bytes is caught.
#include "device/serial_link.h"
#include "device/sim/device_model.h"
#include "tst_serial_script.h"

#include <QRandomGenerator>
#include <QTest>

namespace
{
// Streams that look like packets often enough to reach every branch of the reader.
QByteArray RandomStream(QRandomGenerator &rng)
{
    QByteArray s;
    const int parts = int(rng.bounded(1, 6));
    for (int p = 0; p < parts; ++p) {
        switch (rng.bounded(4)) {
        case 0: { // plain noise, start bytes likely
            const int n = int(rng.bounded(0, 24));
            for (int i = 0; i < n; ++i)
                s.append(rng.bounded(4) == 0 ? char(PacketStart) : char(rng.bounded(256)));
            break;
        }
        case 1: { // a well-formed packet
            QByteArray data;
            const int n = int(rng.bounded(0, PacketMaxData + 1));
            for (int i = 0; i < n; ++i)
                data.append(char(rng.bounded(256)));
            s.append(BuildPacket(quint8(rng.bounded(256)), data));
            break;
        }
        case 2: { // a packet with a flipped bit
            QByteArray packet =
                BuildPacket(quint8(rng.bounded(256)), QByteArray(int(rng.bounded(0, 9)), '\x11'));
            const int at = int(rng.bounded(packet.size()));
            packet[at] = char(packet.at(at) ^ (1 << rng.bounded(8)));
            s.append(packet);
            break;
        }
        default: { // a header announcing any length, followed by whatever
            s.append(char(PacketStart)).append('\xC0').append('\xD0');
            s.append(char(rng.bounded(256))).append(char(rng.bounded(256)));
            const int n = int(rng.bounded(0, 300));
            for (int i = 0; i < n; ++i)
                s.append(char(rng.bounded(256)));
            break;
        }
        }
    }
    return s;
}

bool WellFormed(const ReplyBuffer &b)
{
    const int n = b[PacketLengthOffset];
    if (b[0] != PacketStart || n > PacketMaxData)
        return false;
    unsigned sum = 0;
    for (int i = 1; i <= PacketDataOffset + n; ++i)
        sum += b[i];
    return sum % 256 == 0 && b[PacketDataOffset + n + 1] == PacketEnd;
}
} // namespace

class TestSerialFuzz : public QObject
{
    Q_OBJECT
private slots:
    void readReplyOnRandomStreams()
    {
        QRandomGenerator rng(20240611);
        int accepted = 0;
        for (int round = 0; round < 20000; ++round) {
            const QByteArray stream = RandomStream(rng);
            auto owned = std::make_unique<ScriptSerialLink>(stream);
            ScriptSerialLink *script = owned.get();
            std::unique_ptr<SerialLink> link = std::move(owned);
            const quint8 expected = rng.bounded(3) == 0 ? 0 : quint8(rng.bounded(256));
            // Alone on the heap: one byte past it is an error the sanitizer sees.
            auto reply = std::make_unique<ReplyBuffer>();
            while (script->position() < stream.size()) {
                const qsizetype before = script->position();
                const ReplyStatus status = ReadReply(link, *reply, expected, 0);
                QVERIFY(script->position() > before);      // always makes progress
                QVERIFY(status != ReplyStatus::PortError); // the script's port never fails
                const bool ok = status == ReplyStatus::Received;
                if (!ok)
                    continue;
                ++accepted;
                QVERIFY(WellFormed(*reply));
                QVERIFY(expected == 0 || ReplyCommand(*reply) == expected);
                const int n = ReplyLength(*reply);
                // Exactly one packet was taken, ending where the reader stopped.
                QCOMPARE(quint8(stream.at(script->position() - 1)), PacketEnd);
                QCOMPARE(quint8(stream.at(script->position() - (n + 7))), PacketStart);
                for (int i = PacketDataOffset + n + 2; i < int(reply->size()); ++i)
                    QCOMPARE((*reply)[i], quint8(0xFF));
            }
        }
        QVERIFY(accepted > 1000); // the generator does reach the accepting path
    }

    void lineReadersOnRandomStreams()
    {
        QRandomGenerator rng(7);
        for (int round = 0; round < 5000; ++round) {
            QByteArray stream;
            const int n = int(rng.bounded(0, 40));
            for (int i = 0; i < n; ++i)
                stream.append(rng.bounded(5) == 0 ? (rng.bounded(2) ? '\r' : '\n')
                                                  : char(rng.bounded(256)));
            std::unique_ptr<SerialLink> link = std::make_unique<ScriptSerialLink>(stream);
            QString text;
            if (round % 2) {
                while (ReadLine(link, text, 0))
                    QVERIFY(!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')));
            } else {
                while (ReadChunk(link, text, 0))
                    QCOMPARE(text.size(), Type2LineLength);
            }
            QVERIFY(text.isEmpty()); // the failed read at the end leaves no text
        }
    }

    void simulatorCommandParserOnRandomStreams()
    {
        QRandomGenerator rng(99);
        DeviceModel model(DeviceKind::Receiver);
        for (int round = 0; round < 5000; ++round) {
            const QByteArray reply = model.receive(RandomStream(rng));
            // Whatever it makes of the input, every answer it gives is a well-formed packet.
            std::unique_ptr<SerialLink> link = std::make_unique<ScriptSerialLink>(reply);
            ReplyBuffer b;
            while (ReadReply(link, b, 0, 0) == ReplyStatus::Received)
                QVERIFY(WellFormed(b));
        }
        QVERIFY(model.commandsReceived(CommandIdentify) > 0);
    }
};

QTEST_GUILESS_MAIN(TestSerialFuzz)
#include "tst_serial_fuzz.moc"
