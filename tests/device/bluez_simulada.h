#pragma once
// Test helper: a simulated BlueZ (tests/device/bluez_simulada.py: python-dbusmock's bluez5
// template on a private D-Bus bus, with Heart Rate Service straps) driven line by line. Needs
// VENTRIX_BLUEZ_SIMULADA, the script's path (tests/device/extra.cmake).
//
// Programs that should use it get ambiente(): DBUS_SYSTEM_BUS_ADDRESS names the private bus and
// BLUETOOTH_FORCE_DBUS_LE_VERSION selects Qt's D-Bus LE backend (Qt would otherwise ask the
// bluetoothd binary for its version, and there is none behind the simulation).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

class BluezSimulada
{
public:
    // Empty when the simulation can run here; otherwise what is missing (the test skips then).
    static QString motivoAusencia()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return QStringLiteral("dbus-daemon is not installed (scripts/install-deps.sh)");
        if (python().isEmpty())
            return QStringLiteral("no python3 with dbusmock (python3-dbusmock, "
                                  "scripts/install-deps.sh)");
        return {};
    }

    // The interpreter that has dbusmock: Debian's own first (a python of the user's PATH may be
    // another installation without Debian's modules).
    static QString python()
    {
        for (const QString &p :
             {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable("python3")}) {
            if (p.isEmpty() || !QFileInfo(p).isExecutable())
                continue;
            QProcess q;
            q.start(p, {QStringLiteral("-c"), QStringLiteral("import dbus, dbusmock")});
            if (q.waitForFinished(20000) && q.exitStatus() == QProcess::NormalExit &&
                q.exitCode() == 0)
                return p;
        }
        return {};
    }

    bool iniciar()
    {
        m_processo.setProcessChannelMode(QProcess::SeparateChannels);
        m_processo.start(python(), {QStringLiteral(VENTRIX_BLUEZ_SIMULADA)});
        const QString primeira = linha(30000);
        if (!primeira.startsWith(QLatin1String("bus ")))
            return false;
        m_barramento = primeira.mid(4);
        return true;
    }

    ~BluezSimulada()
    {
        if (m_processo.state() == QProcess::NotRunning)
            return;
        m_processo.write("quit\n");
        if (!m_processo.waitForFinished(10000)) {
            m_processo.kill();
            m_processo.waitForFinished(5000);
        }
    }

    QString barramento() const { return m_barramento; }

    // The environment of a program that should talk to this BlueZ.
    QProcessEnvironment ambiente() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_barramento);
        env.insert(QStringLiteral("BLUETOOTH_FORCE_DBUS_LE_VERSION"), QStringLiteral("5.66"));
        return env;
    }
    // The same for this process (before its first use of Qt Bluetooth).
    void usarNesteProcesso() const
    {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_barramento.toUtf8());
        qputenv("BLUETOOTH_FORCE_DBUS_LE_VERSION", "5.66");
    }

    // One command; its answer line ("ok", "sem-inscricao", "erro ...", a state line).
    QString comando(const QString &c)
    {
        m_processo.write(c.toUtf8() + '\n');
        return linha(20000);
    }

    // Waits until somebody subscribed to the strap's measurements `conexoes` times in all
    // (1: the first connection, 2: after one re-connection). Events of this thread are processed
    // meanwhile, so a strap connection living here goes on.
    bool esperarInscricao(const QString &endereco, int conexoes, int ms = 30000)
    {
        const QString esperado =
            QStringLiteral("connected=1 notifying=1 connects=%1").arg(conexoes);
        QElapsedTimer relogio;
        relogio.start();
        while (relogio.elapsed() < ms) {
            if (comando(QStringLiteral("state ") + endereco) == esperado)
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            QThread::msleep(50);
        }
        return false;
    }

    QString saidaErro() { return QString::fromUtf8(m_processo.readAllStandardError()); }

private:
    QString linha(int ms)
    {
        QDeadlineTimer prazo(ms);
        while (!m_processo.canReadLine()) {
            if (prazo.hasExpired() || m_processo.state() == QProcess::NotRunning)
                return {};
            m_processo.waitForReadyRead(100);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return QString::fromUtf8(m_processo.readLine()).trimmed();
    }

    QProcess m_processo;
    QString m_barramento;
};
