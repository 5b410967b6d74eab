// ventrix-cli ble scan / ble monitor end to end, against a simulated BlueZ on a private D-Bus bus
// (bluez_simulada.h): discovery, connection, service discovery, subscription, notifications at
// 1 Hz, contact loss, a strap that drops and comes back, an adapter that disappears.
#include "bluez_simulada.h"

#include <QProcess>
#include <QTest>

namespace
{
const QString Cinta = QStringLiteral("C0:FF:EE:00:00:01");
const QString Outro = QStringLiteral("11:22:33:44:55:66");
} // namespace

// Each case starts its own simulated BlueZ, runs ventrix-cli as a child process with that bus in
// its environment, and then checks stdout, stderr and the exit code.
class TestBleCli : public QObject
{
    Q_OBJECT

    // ventrix-cli with the simulation's environment, started (not waited for).
    void iniciarCli(QProcess &p, BluezSimulada &bluez, const QStringList &args)
    {
        // The environment has to be set before start; otherwise the child would use the machine's
        // real system bus.
        p.setProcessEnvironment(bluez.ambiente());
        p.start(QStringLiteral(VENTRIX_CLI_PATH), args);
        QVERIFY(p.waitForStarted(10000));
    }
    void terminar(QProcess &p)
    {
        // Sixty seconds leaves margin over the longest --seconds used here, which is 30.
        QVERIFY2(p.waitForFinished(60000), "ventrix-cli did not end");
        // A crash fails here before any exit code is compared.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    }
    // One notification a second, as a strap sends them; each must reach a subscriber.
    void notificar(BluezSimulada &bluez, const QStringList &valores)
    {
        for (const QString &v : valores) {
            QCOMPARE(bluez.comando(QStringLiteral("notify %1 %2").arg(Cinta, v)),
                     QStringLiteral("ok"));
            // The pause matches a rate of one notification per second and gives each one time to
            // reach the CLI before the next is sent.
            QTest::qWait(1000);
        }
    }

private slots:
    void initTestCase()
    {
        // A QSKIP in initTestCase skips every case in the class.
        const QString ausente = BluezSimulada::motivoAusencia();
        if (!ausente.isEmpty())
            QSKIP(qPrintable(QStringLiteral("simulated BlueZ unavailable: ") + ausente));
    }

    // The other device advertises no Heart Rate Service, so stdout must hold only the strap:
    // address, name and signal strength, separated by tabs.
    void scanListsOnlyDevicesAdvertisingTheHeartRateService()
    {
        BluezSimulada bluez;
        QVERIFY(bluez.iniciar());
        QCOMPARE(bluez.comando(QStringLiteral("adapter")), QStringLiteral("ok"));
        QCOMPARE(bluez.comando(QStringLiteral("strap %1 Polar H10 A1").arg(Cinta)),
                 QStringLiteral("ok"));
        QCOMPARE(bluez.comando(QStringLiteral("other %1 Fone").arg(Outro)), QStringLiteral("ok"));
        QProcess cli;
        iniciarCli(cli, bluez, {"ble", "scan", "--seconds", "2"});
        terminar(cli);
        const QString erro = QString::fromUtf8(cli.readAllStandardError());
        QVERIFY2(cli.exitCode() == 0, qPrintable(erro));
        QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()),
                 QStringLiteral("C0:FF:EE:00:00:01\tPolar H10 A1\t-58\n"));
    }

    // No adapter command is sent, so the private bus has no adapter; both subcommands must fail
    // with exit 1 and write nothing to stdout.
    void noAdapterIsAMessageAndExit1_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("scan") << QStringList{"ble", "scan", "--seconds", "2"};
        QTest::newRow("monitor") << QStringList{"ble", "monitor",   "--address",
                                                Cinta, "--seconds", "2"};
    }
    void noAdapterIsAMessageAndExit1()
    {
        QFETCH(QStringList, args);
        BluezSimulada bluez;
        QVERIFY(bluez.iniciar());
        QProcess cli;
        iniciarCli(cli, bluez, args);
        terminar(cli);
        QCOMPARE(cli.exitCode(), 1);
        QCOMPARE(cli.readAllStandardOutput(), QByteArray());
        QVERIFY(QString::fromUtf8(cli.readAllStandardError())
                    .contains(QStringLiteral(
                        "Nenhum adaptador Bluetooth foi encontrado neste computador")));
    }

    // An adapter that exists but is powered off gives a different message from a missing one, with
    // the same exit code.
    void adapterSwitchedOffIsAMessageAndExit1()
    {
        BluezSimulada bluez;
        QVERIFY(bluez.iniciar());
        QCOMPARE(bluez.comando(QStringLiteral("adapter")), QStringLiteral("ok"));
        QCOMPARE(bluez.comando(QStringLiteral("power off")), QStringLiteral("ok"));
        QProcess cli;
        iniciarCli(cli, bluez, {"ble", "scan", "--seconds", "2"});
        terminar(cli);
        QCOMPARE(cli.exitCode(), 1);
        QVERIFY(QString::fromUtf8(cli.readAllStandardError())
                    .contains(QStringLiteral("O Bluetooth está desligado")));
    }

    void monitorPrintsEveryNotificationAsReceived()
    {
        BluezSimulada bluez;
        QVERIFY(bluez.iniciar());
        QCOMPARE(bluez.comando(QStringLiteral("adapter")), QStringLiteral("ok"));
        QCOMPARE(bluez.comando(QStringLiteral("strap %1 Polar H10").arg(Cinta)),
                 QStringLiteral("ok"));
        QProcess cli;
        iniciarCli(cli, bluez, {"ble", "monitor", "--address", Cinta, "--seconds", "12"});
        // Notifications sent before subscription would reach nobody, so sending waits for it.
        QVERIFY(bluez.esperarInscricao(Cinta, 1));
        notificar(bluez, {
                             QStringLiteral("0048"),         // 72, contact unknown
                             QStringLiteral("164a00043303"), // 74, contact, RR 1000 and 800
                             QStringLiteral("144b3a03"),     // 75, contact lost, RR 807
                             QStringLiteral("0f2c010203"),   // 300 (16 bits), contact, energy
                             QStringLiteral("10"),           // refused: nothing printed
                         });
        terminar(cli);
        const QString erro = QString::fromUtf8(cli.readAllStandardError());
        QVERIFY2(cli.exitCode() == 0, qPrintable(erro));
        // The refused measurement produces no stdout line; it appears only on stderr.
        QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()),
                 QStringLiteral("fc=72 contato=? rr=\n"
                                "fc=74 contato=sim rr=1000,800\n"
                                "fc=75 contato=nao rr=807\n"
                                "fc=300 contato=sim rr=\n"));
        QVERIFY2(erro.contains(QStringLiteral("medida inválida recusada: 10")), qPrintable(erro));
    }

    void monitorConnectsAgainWhenTheStrapComesBack()
    {
        BluezSimulada bluez;
        QVERIFY(bluez.iniciar());
        QCOMPARE(bluez.comando(QStringLiteral("adapter")), QStringLiteral("ok"));
        QCOMPARE(bluez.comando(QStringLiteral("strap %1 Polar H10").arg(Cinta)),
                 QStringLiteral("ok"));
        QProcess cli;
        iniciarCli(cli, bluez, {"ble", "monitor", "--address", Cinta, "--seconds", "20"});
        QVERIFY(bluez.esperarInscricao(Cinta, 1));
        notificar(bluez, {QStringLiteral("0050")});
        QCOMPARE(bluez.comando(QStringLiteral("drop %1").arg(Cinta)), QStringLiteral("ok"));
        // The wait keeps the strap away long enough for at least one reconnection attempt to fail.
        QTest::qWait(3000); // at least one attempt fails while the strap is away
        QCOMPARE(bluez.comando(QStringLiteral("back %1").arg(Cinta)), QStringLiteral("ok"));
        // A count of 2 confirms that the CLI subscribed again after the drop, not that the old
        // subscription survived.
        QVERIFY(bluez.esperarInscricao(Cinta, 2));
        notificar(bluez, {QStringLiteral("0051")});
        terminar(cli);
        const QString erro = QString::fromUtf8(cli.readAllStandardError());
        QVERIFY2(cli.exitCode() == 0, qPrintable(erro));
        QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()),
                 QStringLiteral("fc=80 contato=? rr=\nfc=81 contato=? rr=\n"));
        // The drop is reported on stderr, while stdout keeps only the readings.
        QVERIFY2(erro.contains(QStringLiteral("desconectou")), qPrintable(erro));
    }

    void monitorEndsWithExit1WhenTheAdapterDisappears()
    {
        BluezSimulada bluez;
        QVERIFY(bluez.iniciar());
        QCOMPARE(bluez.comando(QStringLiteral("adapter")), QStringLiteral("ok"));
        QCOMPARE(bluez.comando(QStringLiteral("strap %1 Polar H10").arg(Cinta)),
                 QStringLiteral("ok"));
        QProcess cli;
        iniciarCli(cli, bluez, {"ble", "monitor", "--address", Cinta, "--seconds", "30"});
        QVERIFY(bluez.esperarInscricao(Cinta, 1));
        notificar(bluez, {QStringLiteral("0050")});
        // Removing the adapter mid-run ends the CLI with exit 1 well before its 30 seconds; the
        // reading made earlier stays on stdout.
        QCOMPARE(bluez.comando(QStringLiteral("remove-adapter")), QStringLiteral("ok"));
        terminar(cli);
        QCOMPARE(cli.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()),
                 QStringLiteral("fc=80 contato=? rr=\n"));
        QVERIFY(QString::fromUtf8(cli.readAllStandardError())
                    .contains(QStringLiteral(
                        "Nenhum adaptador Bluetooth foi encontrado neste computador")));
    }
};

// A QCoreApplication is created so that QProcess and the helper's processEvents calls have an
// event loop, without a GUI.
QTEST_GUILESS_MAIN(TestBleCli)
#include "tst_ble_cli.moc"
