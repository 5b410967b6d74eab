// The port dialog's logic: the item texts and the port an item names, and both communication
// tests over real pseudo-terminals served by ventrix-sim.
#include "device/port_test.h"
#include "sim_process.h"

#include <QElapsedTimer>
#include <QTest>

// Each communication test starts its own simulator process through SimProcess, with m_runtime as
// the runtime directory. That process lives only as long as the test that started it.
class TestPortTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_runtime;

private slots:
    // This skips the whole case when no simulator path was compiled in. The runtime directory is
    // checked here because every SimProcess::start call receives its path.
    void initTestCase()
    {
        if (QStringLiteral(VENTRIX_SIM_PATH).isEmpty())
            QSKIP("ventrix-sim not built");
        QVERIFY(m_runtime.isValid());
    }

    // Item text = port name whole, "*" for the stored port (any case), ";" and availability;
    // the port read back from the item is the name as listed.
    void itemText_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("availability");
        QTest::addColumn<QString>("item");
        // The stored port is compared without regard to case, so the stored "com3" still marks the
        // listed "COM3" with "*". The item keeps the listed spelling, and that spelling is what
        // PortFromItem has to return.
        QTest::newRow("stored com3, listed COM3")
            << "COM3"
            << "com3" << int(PortAvailability::Available) << "COM3*;Disponível";
        // The stored "COM1" is a prefix of "COM10" but not the whole name, so there is no star.
        // The comparison is on whole names.
        QTest::newRow("COM10") << "COM10"
                               << "COM1" << int(PortAvailability::Available) << "COM10;Disponível";
        // An empty stored port marks nothing, and a port in use gets the "Não disponível" suffix.
        QTest::newRow("COM12 in use")
            << "COM12"
            << "" << int(PortAvailability::NotAvailable) << "COM12;Não disponível";
        QTest::newRow("ttyUSB0 refused") << "/dev/ttyUSB0"
                                         << "/dev/ttyUSB0" << int(PortAvailability::NoPermission)
                                         << "/dev/ttyUSB0*;Sem permissão";
        // The stored "/dev/pts/30" only starts with the listed "/dev/pts/3", so again there is no
        // star.
        QTest::newRow("pseudo-terminal")
            << "/dev/pts/3"
            << "/dev/pts/30" << int(PortAvailability::Available) << "/dev/pts/3;Disponível";
        QTest::newRow("simulator")
            << "SIMULADOR-FC"
            << "SIMULADOR-FC" << int(PortAvailability::Available) << "SIMULADOR-FC*;Disponível";
    }
    void itemText()
    {
        QFETCH(QString, port);
        QFETCH(QString, stored);
        QFETCH(int, availability);
        QFETCH(QString, item);
        // This is a round trip: the item text built from port, stored name and availability must
        // give back exactly the listed port once the star and the ";availability" suffix are
        // removed.
        QCOMPARE(PortItemText({port, PortAvailability(availability)}, stored), item);
        QCOMPARE(PortFromItem(item), port);
    }

    // The simulator ignores the first three identify packets, as the option and the test name
    // state. TestReceiverPort therefore has to send at least four before it gets Found.
    // MessageForTest then turns that result into an Information message that names the port.
    void receiverAnsweringTheFourthIdentifyIsFound()
    {
        SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--answer-identify-after"), QStringLiteral("3")},
                          m_runtime.path()));
        const PortTestResult r = TestReceiverPort(sim.receiverPath);
        QCOMPARE(r.outcome, PortTestOutcome::Found);
        const PortTestMessage m = MessageForTest(DeviceKind::Receiver, sim.receiverPath, r);
        QCOMPARE(m.kind, MessageKind::Information);
        QCOMPARE(m.text, QStringLiteral("Comunicação com Equipamento estabelecida com sucesso na "
                                        "porta ") +
                             sim.receiverPath + QLatin1Char('!'));
    }

    void interfaceTest_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("hardwareType"); // 0: none found
        QTest::newRow("interface") << QStringList{} << int(PortTestOutcome::Found) << 1;
        QTest::newRow("answers the third identify")
            << QStringList{"--answer-identify-after", "2"} << int(PortTestOutcome::Found) << 1;
        QTest::newRow("silent") << QStringList{"--silent", "interface"}
                                << int(PortTestOutcome::NotAnswering) << 0;
        // With "--type2" the interface reports hardware type 2 and is still judged Incompatible. A
        // result can therefore carry a type even when the outcome is not Found.
        QTest::newRow("type-2 lines at 19200 baud")
            << QStringList{"--type2"} << int(PortTestOutcome::Incompatible) << 2;
    }
    void interfaceTest()
    {
        QFETCH(QStringList, options);
        QFETCH(int, outcome);
        QFETCH(int, hardwareType);
        SimProcess sim;
        QVERIFY(sim.start(options, m_runtime.path()));
        const PortTestResult r = TestInterfacePort(sim.interfacePath);
        QCOMPARE(int(r.outcome), outcome);
        // r.hardwareType is dereferenced only when it is set. HardwareTypeNumber turns the stored
        // type into the number that the data rows compare against.
        QCOMPARE(r.hardwareType ? HardwareTypeNumber(*r.hardwareType) : 0, hardwareType);
    }

    // A receiver that stays silent gives NotAnswering. MessageForTest turns this into an Error
    // whose text does not depend on the port.
    void silentReceiverGivesTheFailureMessage()
    {
        SimProcess sim;
        QVERIFY(
            sim.start({QStringLiteral("--silent"), QStringLiteral("receiver")}, m_runtime.path()));
        const PortTestResult r = TestReceiverPort(sim.receiverPath);
        QCOMPARE(r.outcome, PortTestOutcome::NotAnswering);
        const PortTestMessage m = MessageForTest(DeviceKind::Receiver, sim.receiverPath, r);
        QCOMPARE(m.kind, MessageKind::Error);
        QCOMPARE(m.text, QStringLiteral("Porta Serial encontrada, mas Comunicação com o "
                                        "Equipamento não pôde ser estabelicida!\nVerifique se o "
                                        "Equipamento está ligado e os cabos conectados "
                                        "corretamente."));
    }

    // No simulator is needed here. The path does not exist, so both device kinds get CannotOpen
    // through TestPort and the same message naming the port.
    void portThatDoesNotOpen()
    {
        const QString port = QStringLiteral("/dev/ventrix-no-such-port");
        for (const DeviceKind kind : {DeviceKind::Interface, DeviceKind::Receiver}) {
            const PortTestResult r = TestPort(kind, port);
            QCOMPARE(r.outcome, PortTestOutcome::CannotOpen);
            QCOMPARE(MessageForTest(kind, port, r).text,
                     QStringLiteral("Impossível estabelecer Comunicação na porta "
                                    "/dev/ventrix-no-such-port."));
        }
        // A path that cannot be opened counts as NotAvailable, not as NoPermission.
        QCOMPARE(ProbeAvailability(port), PortAvailability::NotAvailable);
    }
};

QTEST_GUILESS_MAIN(TestPortTest)
#include "tst_port_test.moc"
