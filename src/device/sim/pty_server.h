#pragma once
// Serves a simulated device on a pseudo-terminal, so the real serial code (QSerialPortLink) can
// talk to it: the slave side's path is what a program opens as its port. Runs on the thread of
// the event loop it was created on (QSocketNotifier and a timer); several servers share one loop.
//
// The master is put in packet mode so that a purge of the slave side (tcflush by the reader)
// becomes visible here and reaches the device model, as it does for the in-process link.
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;
class SimulatedDevice;

class PtyDeviceServer : public QObject
{
    Q_OBJECT
public:
    explicit PtyDeviceServer(SimulatedDevice &device, QObject *parent = nullptr);
    ~PtyDeviceServer() override;

    // Creates the pseudo-terminal; false (with a message in errorText) when the system refuses.
    bool start();
    QString errorText() const { return m_error; }
    // Path of the slave side (/dev/pts/N), empty before start().
    QString slavePath() const { return m_slavePath; }

private:
    void onReadable();
    void pump();
    void scheduleNext();
    bool slaveQueueEmpty() const;

    SimulatedDevice &m_device;
    int m_master = -1;
    int m_slave = -1; // kept open so the master never sees a hang-up between readers
    QString m_slavePath;
    QString m_error;
    QSocketNotifier *m_readNotifier = nullptr;
    QTimer m_timer;
    QByteArray m_toWrite; // taken from the device, not yet accepted by the pseudo-terminal
};
