// End to end over real pseudo-terminals: the built ventrix-sim serves both devices and
// ventrix-cli probe identifies them, or reports what is wrong.
#include "core/settings.h"
#include "device/port_list.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <unistd.h>

namespace
{
// Holds the running simulator and the two pseudo-terminal paths it printed on start-up. startSim
// fills it and endSim stops it.
struct Sim {
    QProcess process;
    QString interfacePath;
    QString receiverPath;
};
// When ventrix-cli does not finish normally within its time-out, exitCode stays -1 and output
// stays empty, so such a run fails any comparison with a real code.
struct Probe {
    QString output;
    int exitCode = -1;
};
} // namespace

class TestSimTool : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;
    // Both folders are temporary and removed with the test object. initTestCase points
    // XDG_RUNTIME_DIR and XDG_CONFIG_HOME at them, and environment() starts from the system
    // environment, so child processes see the same folders.
    QTemporaryDir m_config;

    QProcessEnvironment environment() const
    {
        // The simulator announces its ports in the runtime folder: a private one for the test.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        // The offscreen platform lets the child Qt programs run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
    // The simulator writes its announcement here: a pid line, then the interface and receiver
    // paths.
    QString portsFile() const { return m_runtime.path() + QStringLiteral("/ventrix-sim/ports"); }

    bool startSim(Sim &sim, const QStringList &options)
    {
        sim.process.setProcessEnvironment(environment());
        // VENTRIX_SIM_PATH is a build-time definition; initTestCase skips the whole case when it
        // is empty.
        sim.process.start(QStringLiteral(VENTRIX_SIM_PATH), options);
        if (!sim.process.waitForStarted(5000))
            return false;
        QString out;
        // Standard output can arrive in several pieces, so it is gathered until it holds the
        // receiver line and ends in a newline. Each wait gives up after 5 s, so a simulator that
        // never prints both lines fails here instead of hanging.
        while (!out.contains(QLatin1String("receiver: ")) || !out.endsWith(QLatin1Char('\n'))) {
            if (!sim.process.waitForReadyRead(5000))
                return false;
            out += QString::fromLocal8Bit(sim.process.readAllStandardOutput());
        }
        // The anchored pattern accepts exactly two lines with the interface first; any extra text
        // on standard output makes startSim fail.
        const QRegularExpression lines(QStringLiteral("^interface: (\\S+)\\nreceiver: (\\S+)\\n$"));
        const auto match = lines.match(out);
        if (!match.hasMatch())
            return false;
        sim.interfacePath = match.captured(1);
        sim.receiverPath = match.captured(2);
        return true;
    }

    // The signal must end the simulator with a normal exit and code 0 within 5 s. A crash, a
    // non-zero code or a hang makes endSim return false.
    bool endSim(Sim &sim, int signal = SIGTERM)
    {
        ::kill(pid_t(sim.process.processId()), signal);
        return sim.process.waitForFinished(5000) &&
               sim.process.exitStatus() == QProcess::NormalExit && sim.process.exitCode() == 0;
    }

    Probe probe(const QString &port) { return cli({QStringLiteral("probe"), port}); }

    // ventrix-cli with `args`; with `asUser` as an unprivileged user (root passes every file
    // permission, so a refused port needs another user).
    Probe cli(const QStringList &args, bool asUser = false, int timeoutMs = 10000)
    {
        QProcess cli;
        cli.setProcessEnvironment(environment());
        // setpriv is used only when running as root, dropping to uid and gid 65534 with no
        // supplementary groups. A non-root run is already subject to file permissions and starts
        // the CLI directly.
        if (asUser && ::geteuid() == 0)
            cli.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups"),
                                  QStringLiteral(VENTRIX_CLI_PATH)} +
                          args);
        else
            cli.start(QStringLiteral(VENTRIX_CLI_PATH), args);
        Probe result;
        // Only standard output is kept, trimmed, so comparisons ignore the trailing newline. A
        // time-out or crash leaves the default Probe.
        if (cli.waitForFinished(timeoutMs) && cli.exitStatus() == QProcess::NormalExit) {
            result.output = QString::fromLocal8Bit(cli.readAllStandardOutput()).trimmed();
            result.exitCode = cli.exitCode();
        }
        return result;
    }

private slots:
    void initTestCase()
    {
        // Empty paths mean the tools were not built, so the case is skipped rather than failed.
        if (QStringLiteral(VENTRIX_SIM_PATH).isEmpty() ||
            QStringLiteral(VENTRIX_CLI_PATH).isEmpty())
            QSKIP("ventrix-sim or ventrix-cli not built");
        QVERIFY(m_runtime.isValid() && m_config.isValid());
        // This process reads the announcement and the setting Simulador as the program does.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }

    void identifiesBothDevicesAndAnnouncesThePorts()
    {
        Sim sim;
        QVERIFY(startSim(sim, {}));
        QFile ports(portsFile());
        QVERIFY(ports.open(QIODevice::ReadOnly));
        // The file must hold exactly the simulator's own process id on a pid line, then the two
        // paths, each followed by a newline.
        QCOMPARE(QString::fromLocal8Bit(ports.readAll()),
                 QStringLiteral("pid %1\n").arg(sim.process.processId()) + sim.interfacePath +
                     '\n' + sim.receiverPath + '\n');
        ports.close();

        const Probe interface = probe(sim.interfacePath);
        // The interface must answer with device 25 and the receiver with device 41, each with exit
        // code 0.
        QCOMPARE(interface.output, QStringLiteral("device 25"));
        QCOMPARE(interface.exitCode, 0);
        const Probe receiver = probe(sim.receiverPath);
        QCOMPARE(receiver.output, QStringLiteral("device 41"));
        QCOMPARE(receiver.exitCode, 0);

        QVERIFY(endSim(sim));
        QVERIFY(!QFile::exists(portsFile())); // removed on a clean exit
    }

    void portsOfAKilledSimulatorAreNotOffered()
    {
        // Killed without a chance to clean up, the simulator leaves its announcement; its
        // pseudo-terminal paths may soon belong to other people's terminals.
        Sim sim;
        QVERIFY(startSim(sim, {}));
        const QStringList paths{sim.interfacePath, sim.receiverPath};
        // The simulator counts as offered only when both of its paths are listed.
        auto offered = [&paths] {
            const QStringList ports = ListSerialPortNames();
            return ports.contains(paths.at(0)) && ports.contains(paths.at(1));
        };
        // Settings writes land under m_config. The listing shows the simulator ports only while
        // Simulador is true, and the setting is left true so the next check tests the killed
        // process rather than the setting.
        Settings::gravarSimulador(true);
        QVERIFY(offered());
        Settings::gravarSimulador(false);
        QVERIFY(!offered());
        Settings::gravarSimulador(true);

        ::kill(pid_t(sim.process.processId()), SIGKILL);
        QVERIFY(sim.process.waitForFinished(5000));
        QVERIFY(QFile::exists(portsFile()));
        QVERIFY(!ListSerialPortNames().contains(paths.at(0)));
        QVERIFY(!ListSerialPortNames().contains(paths.at(1)));
        // The stale file is removed by hand so later tests start without it.
        QFile::remove(portsFile());
    }

    void faults_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("exitCode");
        // Each row pairs simulator options with probe's expected output and exit code. Noise and
        // unpaced streaming still identify the interface; each spoiled reply, silence and type-2
        // hardware give no device with code 1.
        QTest::newRow("noise before the reply") << QStringList{"--noise", "6"} << "device 25" << 0;
        QTest::newRow("wrong checksum")
            << QStringList{"--bad-reply", "checksum"} << "no device" << 1;
        QTest::newRow("wrong end byte") << QStringList{"--bad-reply", "end"} << "no device" << 1;
        QTest::newRow("error command") << QStringList{"--bad-reply", "error"} << "no device" << 1;
        QTest::newRow("length above 8") << QStringList{"--bad-reply", "length"} << "no device" << 1;
        QTest::newRow("silent") << QStringList{"--silent", "interface"} << "no device" << 1;
        QTest::newRow("type-2 hardware") << QStringList{"--type2"} << "no device" << 1;
        QTest::newRow("fast streaming") << QStringList{"--rate", "0"} << "device 25" << 0;
    }
    void faults()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, output);
        QFETCH(int, exitCode);
        Sim sim;
        QVERIFY(startSim(sim, options));
        // The clock covers the whole probe, so a CLI that keeps waiting well past its identify
        // time-out fails the 5 s bound.
        QElapsedTimer clock;
        clock.start();
        const Probe result = probe(sim.interfacePath);
        // Nothing valid answering costs the identify time-out, not more (bound kept loose).
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(result.output, output);
        QCOMPARE(result.exitCode, exitCode);
        // SIGINT must also give a clean exit that removes the announcement.
        QVERIFY(endSim(sim, SIGINT));
        QVERIFY(!QFile::exists(portsFile()));
    }

    void portThatDoesNotOpen()
    {
        const Probe result = probe(QStringLiteral("/dev/ventrix-no-such-port"));
        QCOMPARE(result.output, QStringLiteral("cannot open /dev/ventrix-no-such-port"));
        // A port that does not open gives its own message and exit code 2, apart from code 1 for a
        // port that opens but has no device.
        QCOMPARE(result.exitCode, 2);
    }

    // ventrix-cli sensor: the interface brought up, one line per packet with the pulses counted
    // with the carry, the index with --calibracao, the interface stopped at the end.
    void sensorPrintsEveryPacket()
    {
        Sim sim;
        // The interface is started unpaced, so packets are available as soon as the CLI reads
        // them.
        QVERIFY(startSim(sim, {QStringLiteral("--rate"), QStringLiteral("0")}));
        const Probe result =
            cli({QStringLiteral("sensor"), QStringLiteral("--port"), sim.interfacePath,
                 QStringLiteral("--seconds"), QStringLiteral("1"), QStringLiteral("--calibracao"),
                 QStringLiteral("3,0")});
        QCOMPARE(result.exitCode, 0);
        QStringList lines = result.output.split(QLatin1Char('\n'));
        QVERIFY2(lines.size() > 3, qPrintable(result.output));
        // The last line carries the index with four decimals. It is taken off so the remaining
        // lines are all packet lines.
        const QRegularExpression ic(QStringLiteral("^ic=(\\d+\\.\\d{4})$"));
        const auto icMatch = ic.match(lines.takeLast());
        QVERIFY(icMatch.hasMatch());
        const QRegularExpression packet(
            QStringLiteral("^count=(\\d+) pulses=(\\d+) total=(\\d+)$"));
        int carry = 0;
        int total = 0;
        for (const QString &line : lines) {
            const auto m = packet.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            const int count = m.captured(1).toInt();
            // Each line follows the carry rule. With carry 1 and count 4, pulses are (4+1)/2 = 2
            // and the carry stays 1. With count 3 and carry 1, pulses are 2 and the carry becomes
            // 0.
            QCOMPARE(m.captured(2).toInt(), (count + carry) / 2);
            carry = (count + carry) % 2;
            total += m.captured(2).toInt();
            // The printed total wraps at 65536, while the local total keeps the unwrapped sum used
            // for the index.
            QCOMPARE(m.captured(3).toInt(), total % 65536);
        }
        QVERIFY(total > 0);
        // The index must equal 3.0 divided by the pulses, from the --calibracao value 3,0 written
        // with a decimal comma. For 150 pulses this gives 0.0200.
        QCOMPARE(icMatch.captured(1), QString::number(3.0 / total, 'f', 4));
        QVERIFY(endSim(sim));
    }

    void sensorFailures_data()
    {
        QTest::addColumn<QStringList>("simOptions");
        QTest::addColumn<QString>("port"); // empty: the simulator's interface
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("silent") << QStringList{"--silent", "interface"} << QString() << "no device"
                                << 1;
        // A receiver on the sensor's port is not accepted: the output is no device, with code 1.
        QTest::newRow("receiver on the port") << QStringList{} << "receiver"
                                              << "no device" << 1;
        QTest::newRow("no such port") << QStringList{} << "/dev/ventrix-no-such-port"
                                      << "cannot open /dev/ventrix-no-such-port" << 2;
    }
    void sensorFailures()
    {
        QFETCH(QStringList, simOptions);
        QFETCH(QString, port);
        QFETCH(QString, output);
        QFETCH(int, exitCode);
        Sim sim;
        QVERIFY(startSim(sim, simOptions));
        // The row's port is resolved here because the simulator's paths exist only after startSim.
        // Empty means the interface and the word receiver means the receiver path; any other text
        // is used as given.
        if (port.isEmpty())
            port = sim.interfacePath;
        else if (port == QLatin1String("receiver"))
            port = sim.receiverPath;
        const Probe result = cli({QStringLiteral("sensor"), QStringLiteral("--port"), port,
                                  QStringLiteral("--seconds"), QStringLiteral("1")});
        QCOMPARE(result.output, output);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY(endSim(sim));
    }

    // A port this user may not open: the permission message with the fix, in probe and sensor.
    void portRefusedForPermission()
    {
        Sim sim;
        QVERIFY(startSim(sim, {}));
        QFile port(sim.interfacePath);
        const QFile::Permissions before = port.permissions();
        // Every permission bit is cleared, and the runs below go as the unprivileged user, so the
        // open is refused.
        QVERIFY(port.setPermissions(QFile::Permissions()));
        const QString message =
            QStringLiteral("Sem permissão para abrir a porta %1.\nNeste sistema as portas seriais "
                           "pertencem ao grupo dialout: adicione o usuário ao grupo dialout (por "
                           "exemplo: sudo usermod -aG dialout NOME_DO_USUARIO) e entre novamente "
                           "no sistema.")
                .arg(sim.interfacePath);
        // probe and sensor must both give the same permission message with code 2.
        const Probe probed = cli({QStringLiteral("probe"), sim.interfacePath}, true);
        const Probe sensed =
            cli({QStringLiteral("sensor"), QStringLiteral("--port"), sim.interfacePath,
                 QStringLiteral("--seconds"), QStringLiteral("1")},
                true);
        // Permissions are restored before any QCOMPARE, since a failing comparison returns from
        // the test at once and would leave the pseudo-terminal without permissions.
        port.setPermissions(before);
        QCOMPARE(probed.output, message);
        QCOMPARE(probed.exitCode, 2);
        QCOMPARE(sensed.output, message);
        QCOMPARE(sensed.exitCode, 2);
        QVERIFY(endSim(sim));
    }

    void helpListsEveryOption()
    {
        QProcess sim;
        sim.start(QStringLiteral(VENTRIX_SIM_PATH), {QStringLiteral("--help")});
        QVERIFY(sim.waitForFinished(5000));
        const QString help = QString::fromLocal8Bit(sim.readAllStandardOutput());
        // Each option the simulator takes must appear in its help text; a missing one fails with
        // the option's name as the message.
        for (const char *option : {"--rate", "--silent", "--noise", "--bad-checksum", "--bad-reply",
                                   "--zero-count", "--receiver-stops-after", "--type2",
                                   "--litres-per-pulse", "--quebra", "--ruido",
                                   "--answer-identify-after", "--help"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
    }

    void badOptionIsRefused()
    {
        QProcess sim;
        sim.setProcessEnvironment(environment());
        sim.start(QStringLiteral(VENTRIX_SIM_PATH),
                  {QStringLiteral("--bad-reply"), QStringLiteral("x")});
        QVERIFY(sim.waitForFinished(5000));
        // An unknown --bad-reply value must make the simulator exit with a non-zero code within 5
        // s instead of serving ports.
        QVERIFY(sim.exitCode() != 0);
    }

    // The simulated person's options take only values the model holds.
    void personOptionOutOfRangeIsRefused_data()
    {
        QTest::addColumn<QStringList>("options");
        // Each row sits just past a limit: 29 and 86401 for the break, 4 and -1 for the variation,
        // plus a break with a unit suffix.
        QTest::newRow("break too early") << QStringList{"--quebra", "29"};
        QTest::newRow("break past the longest test") << QStringList{"--quebra", "86401"};
        QTest::newRow("break not a number") << QStringList{"--quebra", "10min"};
        QTest::newRow("variation above 3") << QStringList{"--ruido", "4"};
        QTest::newRow("negative variation") << QStringList{"--ruido", "-1"};
    }
    void personOptionOutOfRangeIsRefused()
    {
        QFETCH(QStringList, options);
        QProcess sim;
        sim.setProcessEnvironment(environment());
        sim.start(QStringLiteral(VENTRIX_SIM_PATH), options);
        QVERIFY(sim.waitForFinished(5000));
        // A refused value gives exit code 2 and a message on standard error.
        QCOMPARE(sim.exitCode(), 2);
        QVERIFY(!QString::fromLocal8Bit(sim.readAllStandardError()).isEmpty());
    }

    void personOptionsAreTaken()
    {
        Sim sim;
        // A break of 300 and a variation of 3 are accepted: the simulator starts and identify
        // still works.
        QVERIFY(startSim(sim, {QStringLiteral("--quebra"), QStringLiteral("300"),
                               QStringLiteral("--ruido"), QStringLiteral("3")}));
        QCOMPARE(probe(sim.interfacePath).output, QStringLiteral("device 25"));
        QVERIFY(endSim(sim));
    }
};

QTEST_GUILESS_MAIN(TestSimTool)
#include "tst_sim_tool.moc"
