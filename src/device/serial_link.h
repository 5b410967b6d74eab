#pragma once
// Serial link to the threshold interface and the heart-rate receiver.
//
// A SerialLink is one open port. Two kinds exist: QSerialPortLink talks to a real port (or a
// pseudo-terminal served by ventrix-sim) and VirtualSerialLink talks to a device model of the
// in-process simulator. The free functions below are what the rest of the program calls; none
// of them throws, every failure is a false result or a status. All blocking calls wait at most the
// timeout they are given and must be used from one thread at a time (the device thread).
#include "device/packets.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class SerialLink
{
public:
    virtual ~SerialLink() = default;

    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    virtual QString portName() const = 0;

    // One byte within timeoutMs; false on time-out or error.
    virtual bool readByte(quint8 &byte, int timeoutMs) = 0;
    // Exactly count bytes within timeoutMs (for the whole read); false when fewer arrived.
    // The bytes that did arrive are stored in dest all the same.
    virtual bool readExact(quint8 *dest, int count, int timeoutMs) = 0;
    // The next byte without taking it, without waiting; false when none is there (or the link
    // cannot peek).
    virtual bool peekByte(quint8 &) { return false; }
    // Writes all bytes; false when any write error occurred.
    virtual bool write(const QByteArray &bytes) = 0;
    // Discards everything not yet read and everything not yet sent.
    virtual bool purge() = 0;
    // Bytes waiting to be read, without blocking.
    virtual qint64 bytesAvailable() = 0;
    // Control lines; a port that refuses them (a pseudo-terminal) returns false.
    virtual bool setDataTerminalReady(bool on) = 0;
    virtual bool setRequestToSend(bool on) = 0;
    // Whether the last failed read ended by an error of the port (a device unplugged, a closed
    // line) rather than by its time-out.
    virtual bool readFailed() const { return !isOpen(); }
};

// Names of the ports of the in-process simulator. OpenPort (device/link_factory.h) on one of them
// connects a VirtualSerialLink to the program-wide simulated device (SimulatedInterface() and
// SimulatedReceiver() in device/sim/simulated_device.h).
inline const QString SimPortInterface = QStringLiteral("SIMULADOR-LIMIAR");
inline const QString SimPortReceiver = QStringLiteral("SIMULADOR-FC");
QStringList SimulatedPortNames(); // {SimPortInterface, SimPortReceiver}

// Pseudo-terminal paths announced by a running ventrix-sim in <runtime folder>/ventrix-sim/ports:
// the line "pid N" with the simulator's process id, then one path per line. A simulator killed
// without cleaning up leaves its file behind, and its paths may by then belong to other people's
// terminals: only the announcement of a ventrix-sim that is still running counts, and of it only
// the paths that exist. Empty when none runs.
QString SimulatorPortsFilePath();
QByteArray SimulatorAnnouncement(qint64 pid, const QStringList &paths);
QStringList AnnouncedSimulatorPorts();
// Whether process `pid` is a running ventrix-sim (on Linux its name is checked too, so a process
// id used again by another program does not count; elsewhere only that the process lives).
bool SimulatorRunning(qint64 pid);
inline const QString SimulatorProgramName = QStringLiteral("ventrix-sim");

// QSerialPort name for a port name of the settings: a full path (/dev/pts/3) is kept,
// a platform name (COM3, ttyUSB0) is passed as it stands.
QString SerialDeviceName(const QString &portName);

// Default settings of every link to either device.
constexpr int DefaultBaud = 115200;
constexpr int DefaultDataBits = 8;
constexpr char DefaultParity = 'n';
constexpr int DefaultStopBits = 2; // stop-bits code: 0 = one, 1 = one and a half, 2 = two
constexpr int DefaultRxBuffer = 8192;

// Closes and empties the link; true when it is empty afterwards (always).
bool ClosePort(std::unique_ptr<SerialLink> &link);
// True when link exists and its port is open.
bool LinkOpen(const std::unique_ptr<SerialLink> &link);
bool SendPacket(const std::unique_ptr<SerialLink> &link, const QByteArray &bytes);
bool PurgePort(const std::unique_ptr<SerialLink> &link);
// What reading one framed packet found.
enum class ReplyStatus {
    Received,     // a well-formed packet (checksum, end byte, length <= 8) of the awaited command
    NoAnswer,     // nothing within the time-out
    Invalid,      // bytes that are no well-formed packet (noise, a bad checksum, a cut packet)
    OtherCommand, // a well-formed packet of another command
    PortError,    // the link is closed or the port failed while reading
};
// Reads one framed packet into buffer; `expected` is the awaited command (0 = any command).
// The buffer keeps what was read.
[[nodiscard]] ReplyStatus ReadReply(const std::unique_ptr<SerialLink> &link, ReplyBuffer &buffer,
                                    quint8 expected, int timeoutMs);
// One line ended by CR, LF or CR LF (line end excluded); text empty on failure.
bool ReadLine(const std::unique_ptr<SerialLink> &link, QString &text, int timeoutMs);
// Exactly 14 bytes (one line of the type-2 hardware); text empty on failure.
bool ReadChunk(const std::unique_ptr<SerialLink> &link, QString &text, int timeoutMs);
