// The list of serial ports: machine ports, ports announced by ventrix-sim, in-process ports.
#include "app/settings.h"
#include "device/port_list.h"
#include "device/serial_link.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestPortList : public QObject
{
    Q_OBJECT

    QTemporaryDir runtime;

    // Writes the announcement file as ventrix-sim does: its process id, then its port paths.
    void announce(const QByteArray &firstLine, const QStringList &paths)
    {
        const QString file = SimulatorPortsFilePath();
        QVERIFY(!file.isEmpty());
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // An empty first line writes no pid line at all, which gives the "none" row a file of
        // paths only.
        QByteArray text = firstLine.isEmpty() ? QByteArray() : firstLine + '\n';
        for (const QString &path : paths)
            text += path.toLocal8Bit() + '\n';
        // A short write fails the test instead of leaving a partial announcement.
        QVERIFY(f.write(text) == text.size());
    }
    // Builds the first line of the announcement, e.g. 1234 gives "pid 1234".
    static QByteArray pidLine(qint64 pid) { return "pid " + QByteArray::number(pid); }

    // A process that the system names ventrix-sim (a copy of sleep under that name), standing
    // in for a running simulator.
    bool startStandIn(QProcess &process)
    {
        // Returns false when no sleep program is found, so callers skip instead of failing.
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        const QString standIn = runtime.filePath(QStringLiteral("bin/ventrix-sim"));
        if (sleep.isEmpty() || !QDir().mkpath(QFileInfo(standIn).path()))
            return false;
        // The copy is made once per runtime directory and reused by later tests; owner read and
        // execute are all it needs.
        if (!QFileInfo::exists(standIn) &&
            (!QFile::copy(sleep, standIn) ||
             !QFile::setPermissions(standIn, QFile::ReadOwner | QFile::ExeOwner)))
            return false;
        // Sleeping 60 seconds keeps the process alive for the whole test.
        process.start(standIn, {QStringLiteral("60")});
        // Still running a moment later: a multi-call sleep would end at once under this name.
        return process.waitForStarted(5000) && !process.waitForFinished(100);
    }
    // Called at the end of every row that uses a QProcess, including rows where it was never
    // started.
    static void stop(QProcess &process)
    {
        process.kill();
        process.waitForFinished(5000);
    }

private slots:
    // XDG_RUNTIME_DIR is set before any lookup, and the check proves the announcement file now
    // lies inside the temporary directory.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QVERIFY(SimulatorPortsFilePath().startsWith(runtime.path()));
    }

    // Each row starts with no settings file and no announcement.
    void init()
    {
        QFile::remove(Settings::localArmazenamento());
        QFile::remove(SimulatorPortsFilePath());
    }

    // Platform-style names are upper-cased; device paths, Windows device paths included, are kept
    // as given.
    void normalizedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("platform name upper-cased") << "com3"
                                                   << "COM3";
        QTest::newRow("already upper") << "COM12"
                                       << "COM12";
        QTest::newRow("device path kept") << "/dev/ttyUSB0"
                                          << "/dev/ttyUSB0";
        QTest::newRow("windows device path kept") << "\\\\.\\com3"
                                                  << "\\\\.\\com3";
    }
    void normalizedName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(NormalizedPortName(name), expected);
    }

    void machinePortsComeFirstAndInProcessPortsLast()
    {
        // With true as the second argument the two in-process ports are appended after the machine
        // ports, interface then receiver; with false neither appears.
        const QStringList machine = MachineSerialPorts();
        const QStringList with = SerialPortNames(false, true);
        QCOMPARE(with.mid(0, machine.size()), machine);
        QCOMPARE(with.mid(with.size() - 2), (QStringList{SimPortInterface, SimPortReceiver}));
        const QStringList without = SerialPortNames(false, false);
        QVERIFY(!without.contains(SimPortInterface));
        QVERIFY(!without.contains(SimPortReceiver));
    }

    void announcedPortsOfARunningSimulatorAreListedWhileTheSettingIsOn()
    {
#ifndef Q_OS_LINUX
        QSKIP("the stand-in simulator needs Linux process names");
#endif
        QProcess simulator;
        if (!startStandIn(simulator))
            QSKIP("no sleep program to stand in for the simulator");
        // One announced path exists and one was never created; only the existing one may be
        // listed.
        QFile existing(runtime.filePath(QStringLiteral("pts-7")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        const QString gone = runtime.filePath(QStringLiteral("pts-8"));
        announce(pidLine(simulator.processId()), {existing.fileName(), gone});
        Settings::gravarBooleano(Settings::Secao, SimuladorSetting, true);
        // The list is taken before the process is stopped, so the announcing process is alive
        // during the scan.
        const QStringList ports = ListSerialPortNames();
        stop(simulator);
        QVERIFY(ports.contains(existing.fileName()));
        QVERIFY(!ports.contains(gone));
        // Announced ports stand before the in-process ones (the scan walks from the end).
        QCOMPARE(ports.indexOf(existing.fileName()), ports.size() - 3);
    }

    // Each row breaks one condition: the announcing process has ended, it is not named
    // ventrix-sim, the pid line is missing or unparsable, or the setting is off.
    void announcedPortsNotListed_data()
    {
        QTest::addColumn<QString>("announcer");
        QTest::addColumn<bool>("simulatorSetting");
        QTest::newRow("simulator ended") << "ended" << true;
        QTest::newRow("process that is not the simulator") << "this test" << true;
        QTest::newRow("no process id") << "none" << true;
        QTest::newRow("garbled process id") << "garbled" << true;
        QTest::newRow("setting Simulador off") << "running" << false;
    }
    void announcedPortsNotListed()
    {
        // A simulator killed without cleaning up leaves its announcement; the paths may then
        // belong to other people's terminals, which the scan would write to.
        QFETCH(QString, announcer);
        QFETCH(bool, simulatorSetting);
        QProcess simulator;
        QByteArray firstLine;
        // Both rows need a process named ventrix-sim; for "ended" it is stopped before announcing,
        // so the pid names a finished process.
        if (announcer == QLatin1String("ended") || announcer == QLatin1String("running")) {
#ifndef Q_OS_LINUX
            QSKIP("the stand-in simulator needs Linux process names");
#endif
            if (!startStandIn(simulator))
                QSKIP("no sleep program to stand in for the simulator");
            firstLine = pidLine(simulator.processId());
            if (announcer == QLatin1String("ended"))
                stop(simulator);
        } else if (announcer == QLatin1String("this test")) {
            // A running process, but one that does not carry the simulator's name.
            firstLine = pidLine(QCoreApplication::applicationPid());
        } else if (announcer == QLatin1String("garbled")) {
            // A pid with a non-digit in it.
            firstLine = "pid 12x";
        }
        QFile existing(runtime.filePath(QStringLiteral("pts-9")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        announce(firstLine, {existing.fileName()});
        Settings::gravarBooleano(Settings::Secao, SimuladorSetting, simulatorSetting);
        const QStringList ports = ListSerialPortNames();
        const QStringList withSimulators = SerialPortNames(true, false);
        stop(simulator);
        QVERIFY(!ports.contains(existing.fileName()));
        // For the running row the announcement itself is valid, so only the list that follows the
        // setting must leave the path out.
        if (announcer != QLatin1String("running"))
            QVERIFY(!withSimulators.contains(existing.fileName()));
    }

    // A setting never written counts as off.
    void simulatorSettingAddsTheInProcessPorts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("listed");
        QTest::newRow("absent: off") << QString() << false;
        QTest::newRow("on") << "1" << true;
        QTest::newRow("off") << "0" << false;
    }
    void simulatorSettingAddsTheInProcessPorts()
    {
        QFETCH(QString, stored);
        QFETCH(bool, listed);
        if (!stored.isNull())
            Settings::gravarBooleano(Settings::Secao, SimuladorSetting, stored == "1");
        const QStringList ports = ListSerialPortNames();
        QCOMPARE(ports.contains(SimPortInterface), listed);
        QCOMPARE(ports.contains(SimPortReceiver), listed);
        // ListSerialPorts is expected to give the same list joined with commas.
        QCOMPARE(ListSerialPorts(), ports.join(QLatin1Char(',')));
    }
};

QTEST_GUILESS_MAIN(TestPortList)
#include "tst_port_list.moc"
