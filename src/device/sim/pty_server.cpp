#include "device/sim/pty_server.h"

#include "device/sim/simulated_device.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace
{
constexpr int FastPollMs = 1;  // fast mode: how often the reader's queue is looked at
constexpr int IdlePollMs = 50; // nothing scheduled: look again for state changes
} // namespace

PtyDeviceServer::PtyDeviceServer(SimulatedDevice &device, QObject *parent)
    : QObject(parent), m_device(device)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PtyDeviceServer::pump);
}

PtyDeviceServer::~PtyDeviceServer()
{
    m_timer.stop();
    delete m_readNotifier;
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_device.detach();
}

bool PtyDeviceServer::start()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        m_error =
            QStringLiteral("pseudo-terminal: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    const char *name = ::ptsname(m_master);
    if (!name) {
        m_error = QStringLiteral("ptsname: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_slave < 0) {
        m_error =
            QStringLiteral("%1: %2").arg(m_slavePath, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Raw line, so nothing is echoed or translated before a reader configures it.
    termios tio{};
    if (::tcgetattr(m_slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
    }
    int on = 1;
    ::ioctl(m_master, TIOCPKT, &on);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);

    m_device.detach();
    m_device.attach(0); // a pseudo-terminal has no baud rate to get wrong
    m_readNotifier = new QSocketNotifier(qintptr(m_master), QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyDeviceServer::onReadable);
    scheduleNext();
    return true;
}

void PtyDeviceServer::onReadable()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        // Packet mode: the first byte says whether data follows (0) or the slave side changed
        // state, such as a flush of its queues.
        if (buffer[0] == TIOCPKT_DATA) {
            if (n > 1)
                m_device.write(QByteArray(buffer + 1, int(n - 1)));
        } else if (buffer[0] & (TIOCPKT_FLUSHREAD | TIOCPKT_FLUSHWRITE)) {
            m_toWrite.clear();
            m_device.purge();
        }
    }
    pump();
}

bool PtyDeviceServer::slaveQueueEmpty() const
{
    int waiting = 0;
    return ::ioctl(m_slave, FIONREAD, &waiting) != 0 || waiting == 0;
}

void PtyDeviceServer::pump()
{
    const bool fast = m_device.rate() == 0;
    // In fast mode only make the next item when the reader has taken the previous one.
    if (m_toWrite.isEmpty() && (!fast || slaveQueueEmpty()))
        m_toWrite = m_device.read(8192, 0);
    while (!m_toWrite.isEmpty()) {
        const ssize_t n = ::write(m_master, m_toWrite.constData(), size_t(m_toWrite.size()));
        if (n <= 0)
            break; // the reader's queue is full: try again later
        m_toWrite.remove(0, qsizetype(n));
    }
    scheduleNext();
}

void PtyDeviceServer::scheduleNext()
{
    int wait = m_device.rate() == 0 ? FastPollMs : m_device.msUntilNextItem();
    if (wait < 0 || wait > IdlePollMs)
        wait = IdlePollMs;
    if (!m_toWrite.isEmpty())
        wait = std::min(wait, 10);
    m_timer.start(wait);
}
