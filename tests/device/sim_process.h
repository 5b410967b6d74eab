/*
 * Starts the built simulator with XDG_RUNTIME_DIR set to the given folder, then reads its standard
 * output until both pseudo-terminal paths are known. On destruction, it stops the simulator with
 * SIGTERM. interfacePath and receiverPath hold values only after start has returned true.
 */
#pragma once
// Test helper: the built ventrix-sim serving both devices on pseudo-terminals, in a private
// runtime folder. Needs VENTRIX_SIM_PATH (tests/device/extra.cmake).
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>

class SimProcess
{
public:
    QString interfacePath;
    QString receiverPath;

    bool start(const QStringList &options, const QString &runtimeDir)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(VENTRIX_SIM_PATH), options);
        if (!m_process.waitForStarted(5000))
            return false;
        QString out;
        // Output can arrive in pieces, so reading continues until the receiver line has arrived
        // complete, or until 5 s pass without new data.
        while (!out.contains(QLatin1String("receiver: ")) || !out.endsWith(QLatin1Char('\n'))) {
            if (!m_process.waitForReadyRead(5000))
                return false;
            out += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        }
        // The pattern is anchored at both ends, so any output beyond exactly these two lines makes
        // start fail.
        const QRegularExpression lines(QStringLiteral("^interface: (\\S+)\\nreceiver: (\\S+)\\n$"));
        const auto match = lines.match(out);
        if (!match.hasMatch())
            return false;
        interfacePath = match.captured(1);
        receiverPath = match.captured(2);
        return true;
    }
    ~SimProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_process.processId()), SIGTERM);
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
};
