// The list of serial ports: machine ports, ports announced by ventrix-sim, in-process ports.
#include "core/settings.h"
#include "device/port_list.h"
#include "device/serial_link.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestPortList : public QObject
{
    Q_OBJECT

    QTemporaryDir runtime;

    void announce(const QStringList &paths)
    {
        const QString file = SimulatorPortsFilePath();
        QVERIFY(!file.isEmpty());
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(paths.join(QLatin1Char('\n')).toLocal8Bit() + '\n');
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QVERIFY(SimulatorPortsFilePath().startsWith(runtime.path()));
    }

    void init()
    {
        QFile::remove(Settings::localArmazenamento());
        QFile::remove(SimulatorPortsFilePath());
    }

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
        const QStringList machine = MachineSerialPorts();
        const QStringList with = SerialPortNames(true);
        QCOMPARE(with.mid(0, machine.size()), machine);
        QCOMPARE(with.mid(with.size() - 2), (QStringList{SimPortInterface, SimPortReceiver}));
        const QStringList without = SerialPortNames(false);
        QVERIFY(!without.contains(SimPortInterface));
        QVERIFY(!without.contains(SimPortReceiver));
    }

    void announcedPortsThatStillExistAreListed()
    {
        QFile existing(runtime.filePath(QStringLiteral("pts-7")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        const QString gone = runtime.filePath(QStringLiteral("pts-8"));
        announce({existing.fileName(), gone});
        const QStringList ports = SerialPortNames(true);
        QVERIFY(ports.contains(existing.fileName()));
        QVERIFY(!ports.contains(gone));
        // Announced ports stand before the in-process ones (the scan walks from the end).
        QCOMPARE(ports.indexOf(existing.fileName()), ports.size() - 3);
    }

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
        QCOMPARE(ListSerialPorts(), ports.join(QLatin1Char(',')));
    }
};

QTEST_GUILESS_MAIN(TestPortList)
#include "tst_port_list.moc"
