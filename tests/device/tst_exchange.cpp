// The one request/reply exchange: what it sends, when it reads and what counts as an answer.
#include "device/exchange.h"
#include "tst_serial_script.h"

#include <QTest>

class TestExchange : public QObject
{
    Q_OBJECT
private slots:
    void outcome_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("deviceId"); // -1: any
        QTest::addColumn<int>("outcome");
        // Identify replies carrying device ids 25 and 41. A row with id -1 clears deviceId so that
        // a reply from any device counts.
        const QByteArray interface = BuildPacket(CommandIdentify, QByteArray(1, char(25)));
        const QByteArray receiver = BuildPacket(CommandIdentify, QByteArray(1, char(41)));
        QTest::newRow("the awaited id") << interface << 25 << int(ExchangeResult::Answered);
        QTest::newRow("another device's id") << receiver << 25 << int(ExchangeResult::OtherDevice);
        QTest::newRow("any id") << receiver << -1 << int(ExchangeResult::Answered);
        QTest::newRow("another command")
            << BuildPacket(CommandStart, {}) << -1 << int(ExchangeResult::InvalidReply);
        QByteArray badChecksum = interface;
        // Changing the next-to-last byte of a correct reply makes it an invalid reply.
        badChecksum[badChecksum.size() - 2] = char(badChecksum.at(badChecksum.size() - 2) + 1);
        QTest::newRow("a malformed reply")
            << badChecksum << 25 << int(ExchangeResult::InvalidReply);
        QTest::newRow("nothing") << QByteArray() << 25 << int(ExchangeResult::NoAnswer);
    }
    void outcome()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, deviceId);
        QFETCH(int, outcome);
        // The raw pointer keeps access to the written bytes after ownership moves into the link.
        auto script = std::make_unique<ScriptSerialLink>(stream);
        ScriptSerialLink *raw = script.get();
        std::unique_ptr<SerialLink> link = std::move(script);
        // With false as the last argument, the scripted reply that is already waiting is still
        // read. With the default, as in the purge test, the same stream gives NoAnswer.
        Request r = IdentifyRequest(quint8(deviceId), 10, 0, false);
        if (deviceId < 0)
            r.deviceId.reset();
        QCOMPARE(int(Exchange(link, r)), outcome);
        // The identify command is written in every row, whatever the reply turns out to be.
        QCOMPARE(raw->written(), CmdIdentify);
    }

    void purgeDropsWhatWaitedBeforeTheCommand()
    {
        std::unique_ptr<SerialLink> link =
            std::make_unique<ScriptSerialLink>(BuildPacket(CommandIdentify, QByteArray(1, 25)));
        QCOMPARE(Exchange(link, IdentifyRequest(25, 10)), ExchangeResult::NoAnswer);
    }

    void portFailingWhileReadingIsAPortError()
    {
        auto script = std::make_unique<ScriptSerialLink>();
        script->failAtEnd();
        std::unique_ptr<SerialLink> link = std::move(script);
        QCOMPARE(Exchange(link, IdentifyRequest(25, 10, 0, false)), ExchangeResult::PortError);
    }

    void interruptedPauseSendsNothing()
    {
        auto script = std::make_unique<ScriptSerialLink>();
        ScriptSerialLink *raw = script.get();
        std::unique_ptr<SerialLink> link = std::move(script);
        int paused = 0;
        // A pause that returns false stops the exchange before anything is sent. The pause is
        // given the 200 ms from the request.
        const auto pause = [&paused](int ms) {
            paused = ms;
            return false;
        };
        QCOMPARE(Exchange(link, IdentifyRequest(25, 10, 200), pause), ExchangeResult::Interrupted);
        QCOMPARE(paused, 200);
        QVERIFY(raw->written().isEmpty());
    }

    void unwritableLinkIsNotSent()
    {
        // An empty link pointer cannot be written to, so the result is NotSent.
        std::unique_ptr<SerialLink> link;
        QCOMPARE(Exchange(link, IdentifyRequest(25, 10)), ExchangeResult::NotSent);
    }
};

QTEST_GUILESS_MAIN(TestExchange)
#include "tst_exchange.moc"
