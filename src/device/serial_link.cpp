#include "device/serial_link.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <exception>
#include <limits>
#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

QStringList SimulatedPortNames()
{
    return {SimPortInterface, SimPortReceiver};
}

QString SimulatorPortsFilePath()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    return runtime + QStringLiteral("/ventrix-sim/ports");
}

namespace
{
const QByteArray PidPrefix = QByteArrayLiteral("pid ");
// An announcement names two ports; anything much longer is not one.
constexpr qint64 MaxAnnouncementBytes = 4096;
} // namespace

QByteArray SimulatorAnnouncement(qint64 pid, const QStringList &paths)
{
    QByteArray text = PidPrefix + QByteArray::number(pid) + '\n';
    for (const QString &path : paths)
        text += path.toLocal8Bit() + '\n';
    return text;
}

bool SimulatorRunning(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
#if defined(Q_OS_LINUX)
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "PID (NAME) STATE ...": the name may hold parentheses itself, so the last one ends it.
    const QByteArray text = stat.read(1024);
    const qsizetype open = text.indexOf('(');
    const qsizetype close = text.lastIndexOf(')');
    if (open < 0 || close < open || close + 2 >= text.size())
        return false;
    const char state = text.at(close + 2);
    return text.mid(open + 1, close - open - 1) == SimulatorProgramName.toLatin1() &&
           state != 'Z' && state != 'X'; // a zombie has closed its terminals already
#elif defined(Q_OS_UNIX)
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    return false; // no pseudo-terminals, no ventrix-sim
#endif
}

QStringList AnnouncedSimulatorPorts()
{
    QFile file(SimulatorPortsFilePath());
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<QByteArray> lines = file.read(MaxAnnouncementBytes).split('\n');
    const QByteArray first = lines.isEmpty() ? QByteArray() : lines.takeFirst().trimmed();
    bool ok = false;
    const qint64 pid =
        first.startsWith(PidPrefix) ? first.mid(PidPrefix.size()).toLongLong(&ok) : 0;
    if (!ok || !SimulatorRunning(pid))
        return {};
    QStringList ports;
    for (const QByteArray &raw : lines) {
        const QString path = QString::fromLocal8Bit(raw).trimmed();
        if (!path.isEmpty() && QFileInfo::exists(path))
            ports.append(path);
    }
    return ports;
}

#ifdef Q_OS_UNIX
// The port list upper-cases names (so a stored "/DEV/PTS/3" or "TTYUSB0" must still find
// /dev/pts/3 or /dev/ttyUSB0): resolve each path component without regard to case when the
// name as given does not exist.
static QString ResolveCaseInsensitive(const QString &path)
{
    if (QFileInfo::exists(path))
        return path;
    QString resolved = QStringLiteral("/");
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString exact = QDir(resolved).filePath(part);
        if (QFileInfo::exists(exact)) {
            resolved = exact;
            continue;
        }
        const QStringList entries =
            QDir(resolved).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        const auto match = std::find_if(entries.begin(), entries.end(), [&](const QString &e) {
            return e.compare(part, Qt::CaseInsensitive) == 0;
        });
        if (match == entries.end())
            return path;
        resolved = QDir(resolved).filePath(*match);
    }
    return resolved;
}
#endif

QString SerialDeviceName(const QString &portName)
{
#ifdef Q_OS_UNIX
    if (portName.startsWith(QLatin1Char('/')))
        return ResolveCaseInsensitive(portName);
    const QString inDev = ResolveCaseInsensitive(QStringLiteral("/dev/") + portName);
    return QFileInfo::exists(inDev) ? inDev : portName;
#else
    return portName; // QSerialPort adds the "\\.\" prefix to COMn itself
#endif
}

bool ClosePort(std::unique_ptr<SerialLink> &link)
{
    try {
        if (link)
            link->close();
    } catch (const std::exception &) {
    }
    link.reset();
    return true;
}

bool LinkOpen(const std::unique_ptr<SerialLink> &link)
{
    return link && link->isOpen();
}

bool SendPacket(const std::unique_ptr<SerialLink> &link, const QByteArray &bytes)
{
    try {
        return LinkOpen(link) && link->write(bytes);
    } catch (const std::exception &) {
        return false;
    }
}

bool PurgePort(const std::unique_ptr<SerialLink> &link)
{
    try {
        return LinkOpen(link) && link->purge();
    } catch (const std::exception &) {
        return false;
    }
}

// A read that brought too few bytes: the port failed, or the time ran out.
static ReplyStatus ShortRead(const SerialLink &link, ReplyStatus onTimeout)
{
    return link.readFailed() ? ReplyStatus::PortError : onTimeout;
}

static ReplyStatus ReadReplyOn(SerialLink &link, ReplyBuffer &buffer, quint8 expected,
                               int timeoutMs)
{
    // Header search: bytes before the start byte are noise. Every byte may take the full
    // time-out, but the search as a whole gives up after twice the time-out, so a line that
    // streams bytes without a start byte (a device at another baud rate) cannot hold the
    // thread for ever.
    QDeadlineTimer searchDeadline(2 * qint64(std::max(0, timeoutMs)));
    quint8 byte = 0;
    bool noise = false;
    do {
        const int wait = int(std::min<qint64>(timeoutMs, searchDeadline.remainingTime()));
        if (!link.readByte(byte, wait))
            return ShortRead(link, noise ? ReplyStatus::Invalid : ReplyStatus::NoAnswer);
        if (byte != PacketStart) {
            noise = true;
            if (searchDeadline.hasExpired())
                return ReplyStatus::Invalid;
        }
    } while (byte != PacketStart);
    buffer[0] = PacketStart;

    // Once the start byte came, whatever falls short is a cut packet.
    if (!link.readExact(buffer.data() + 1, PacketDataOffset - 1, timeoutMs))
        return ShortRead(link, ReplyStatus::Invalid);
    const int n = buffer[PacketLengthOffset];
    if (n > PacketMaxData) // would not fit the buffer: nothing more is taken
        return ReplyStatus::Invalid;
    if (!link.readExact(buffer.data() + PacketDataOffset, n + 2, timeoutMs))
        return ShortRead(link, ReplyStatus::Invalid);

    const quint8 checksum = buffer[PacketDataOffset + n];
    const quint8 end = buffer[PacketDataOffset + n + 1];
    if (checksum != PacketChecksum(buffer.data() + 1, PacketDataOffset - 1 + n) || end != PacketEnd)
        return ReplyStatus::Invalid;
    if (expected != 0 && buffer[PacketCommandOffset] != expected)
        return ReplyStatus::OtherCommand;
    return ReplyStatus::Received;
}

ReplyStatus ReadReply(const std::unique_ptr<SerialLink> &link, ReplyBuffer &buffer, quint8 expected,
                      int timeoutMs)
{
    buffer.fill(0xFF);
    try {
        if (!LinkOpen(link))
            return ReplyStatus::PortError;
        return ReadReplyOn(*link, buffer, expected, timeoutMs);
    } catch (const std::exception &) {
        return ReplyStatus::PortError;
    }
}

bool ReadLine(const std::unique_ptr<SerialLink> &link, QString &text, int timeoutMs)
{
    text.clear();
    try {
        if (!LinkOpen(link))
            return false;
        QDeadlineTimer deadline(std::max(0, timeoutMs));
        QByteArray line;
        quint8 byte = 0;
        for (;;) {
            if (!link->readByte(byte, int(deadline.remainingTime())))
                return false;
            if (byte == '\r' || byte == '\n')
                break;
            line.append(char(byte));
        }
        // A CR LF ending: take the LF too when it is already there, so the next line does not
        // start with it.
        quint8 next = 0;
        if (byte == '\r' && link->peekByte(next) && next == '\n')
            link->readByte(next, 0);
        text = QString::fromLatin1(line);
        return true;
    } catch (const std::exception &) {
        text.clear();
        return false;
    }
}

bool ReadChunk(const std::unique_ptr<SerialLink> &link, QString &text, int timeoutMs)
{
    text.clear();
    try {
        if (!LinkOpen(link))
            return false;
        std::array<quint8, Type2LineLength> chunk{};
        if (!link->readExact(chunk.data(), Type2LineLength, timeoutMs))
            return false;
        text = QString::fromLatin1(reinterpret_cast<const char *>(chunk.data()), Type2LineLength);
        return true;
    } catch (const std::exception &) {
        text.clear();
        return false;
    }
}
