// End to end over pseudo-terminals: ventrix-cli monitor runs the real poller on its device
// thread against a running ventrix-sim, brings both devices to state 4 with green pictures and,
// once ventrix-sim has ended, lets both fall back to state 0 with red pictures.
#include "app/settings.h"
#include "device/port_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestPollerMonitor : public QObject
{
    Q_OBJECT

    QTemporaryDir runtime;
    // Exported as XDG_CONFIG_HOME to this process and to both child processes, so the Simulador
    // setting written below and anything the tools store stay inside this temporary directory.
    QTemporaryDir config;

    // Helper programs are looked up in a tools directory that sits beside the test executable's
    // directory, so the test only runs when ventrix-sim and ventrix-cli were built in the same
    // tree.
    static QString tool(const QString &name)
    {
        return QDir(QCoreApplication::applicationDirPath())
            .absoluteFilePath(QStringLiteral("../tools/") + name);
    }

    // Both child processes get the same runtime directory, which is how the monitor finds the
    // ports file that ventrix-sim writes under it; the offscreen platform lets them run without a
    // display.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path()); // no real settings
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

private slots:
    void bothDevicesComeUpAndFallBackWhenTheSimulatorEnds()
    {
        if (!QFile::exists(tool(QStringLiteral("ventrix-sim"))) ||
            !QFile::exists(tool(QStringLiteral("ventrix-cli"))))
            QSKIP("ventrix-sim or ventrix-cli not built");
        QVERIFY(runtime.isValid() && config.isValid());
        // The simulator's ports are scanned while the setting Simulador is on.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        // XDG_CONFIG_HOME was pointed at the temporary directory just before this write, so the
        // setting lands where the monitor, started with the same variable, will read it.
        Settings::gravarBooleano(Settings::Secao, SimuladorSetting, true);

        QProcess sim;
        sim.setProcessEnvironment(environment());
        sim.start(tool(QStringLiteral("ventrix-sim")), {});
        QVERIFY(sim.waitForStarted());
        const QString ports = runtime.path() + QStringLiteral("/ventrix-sim/ports");
        // The monitor is started only after the ports file exists, so its first port scan already
        // sees the simulator's terminals; the file is polled for up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ports), 10000);

        QProcess monitor;
        monitor.setProcessEnvironment(environment());
        monitor.start(
            tool(QStringLiteral("ventrix-cli")),
            {QStringLiteral("monitor"), QStringLiteral("--seconds"), QStringLiteral("25")});
        QVERIFY(monitor.waitForStarted());

        const QRegularExpression line(QStringLiteral(
            R"(^tick (\d+) interval=(\d+) interface=([0-4]):([a-z+]*) receiver=([0-4]):([a-z+]*)$)"));
        QStringList lines;
        int upTick = 0;
        int downTick = 0;
        QElapsedTimer clock;
        clock.start();
        // The loop ends at the first fall back to red, after 30 s, or when the monitor exits on
        // its own after its 25 seconds.
        while (!downTick && clock.elapsed() < 30000 && monitor.state() != QProcess::NotRunning) {
            monitor.waitForReadyRead(200);
            while (monitor.canReadLine()) {
                const QString text = QString::fromUtf8(monitor.readLine()).trimmed();
                lines << text;
                const auto m = line.match(text);
                // Any output line that does not match the tick format fails the test at once and
                // shows that line.
                QVERIFY2(m.hasMatch(), qPrintable(text));
                const int tick = m.captured(1).toInt();
                // The state digit and picture of each device are joined, e.g. "interface=4:green
                // receiver=4:green" gives "4green4green".
                const QString state = m.captured(3) + m.captured(4) + m.captured(5) + m.captured(6);
                if (!upTick && state == QStringLiteral("4green4green")) {
                    upTick = tick;
                    // The simulator is ended from inside the read loop, right at the first
                    // all-green tick, so the ticks counted from upTick measure how fast the poller
                    // notices the loss.
                    sim.terminate();
                    QVERIFY(sim.waitForFinished(5000));
                } else if (upTick && state == QStringLiteral("0red0red")) {
                    downTick = tick;
                }
            }
        }
        monitor.kill();
        monitor.waitForFinished();
        if (sim.state() != QProcess::NotRunning) {
            sim.kill();
            sim.waitForFinished();
        }
        // Both devices must be up within three ticks and down again within four ticks after that,
        // e.g. upTick 2 allows downTick 3 to 6; on failure the whole output is shown.
        QVERIFY2(upTick > 0 && upTick <= 3, qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY2(downTick > upTick && downTick <= upTick + 4,
                 qPrintable(lines.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestPollerMonitor)
#include "tst_poller_monitor.moc"
