/*
 * Implements the serial link on QSerialPort without an event loop: open configures the port,
 * raises the control lines and purges it, and reads wait in waitForReadyRead slices bounded by a
 * QDeadlineTimer. m_readFailed records whether the last read ended by a port error rather than by
 * the time running out, which is what readFailed() reports. Nearly every method calls clearError
 * afterwards, so an error left by one call cannot make the next one fail.
 */
#include "device/qserialport_link.h"

#include <QDeadlineTimer>

QSerialPortLink::~QSerialPortLink()
{
    close();
}

// Parity letters match in either case; stop bits 0, 1 and 2 mean one, one and a half and two; data
// bits must be 5 to 8. Any other value returns false before the port is touched. Hardware flow
// control wins when both flags are set, and the && chain stops at the first setter that fails.
static bool ApplySettings(QSerialPort &port, int baud, int dataBits, char parity, int stopBits,
                          bool softFlow, bool hardFlow)
{
    QSerialPort::Parity p = QSerialPort::NoParity;
    switch (QChar::toLower(char16_t(parity))) {
    case 'n':
        p = QSerialPort::NoParity;
        break;
    case 'e':
        p = QSerialPort::EvenParity;
        break;
    case 'o':
        p = QSerialPort::OddParity;
        break;
    case 'm':
        p = QSerialPort::MarkParity;
        break;
    case 's':
        p = QSerialPort::SpaceParity;
        break;
    default:
        return false;
    }
    QSerialPort::StopBits s = QSerialPort::OneStop;
    switch (stopBits) {
    case 0:
        s = QSerialPort::OneStop;
        break;
    case 1:
        s = QSerialPort::OneAndHalfStop;
        break;
    case 2:
        s = QSerialPort::TwoStop;
        break;
    default:
        return false;
    }
    if (dataBits < 5 || dataBits > 8)
        return false;
    const auto flow = hardFlow   ? QSerialPort::HardwareControl
                      : softFlow ? QSerialPort::SoftwareControl
                                 : QSerialPort::NoFlowControl;
    return port.setBaudRate(baud) && port.setDataBits(QSerialPort::DataBits(dataBits)) &&
           port.setParity(p) && port.setStopBits(s) && port.setFlowControl(flow);
}

bool QSerialPortLink::open(const QString &deviceName, int baud, int dataBits, char parity,
                           int stopBits, bool softFlow, bool hardFlow, int rxBuffer)
{
    // Opening an already open link closes it first, so the link always starts from a closed port
    // with no old error.
    close();
    m_port.setPortName(deviceName);
    if (!m_port.open(QIODevice::ReadWrite))
        return false;
    if (!ApplySettings(m_port, baud, dataBits, parity, stopBits, softFlow, hardFlow)) {
        // A port that opened but refused its settings is closed again, so a failed open never
        // leaves the link open.
        m_port.close();
        return false;
    }
    // The buffer is never smaller than DefaultRxBuffer: rxBuffer 0 gives DefaultRxBuffer.
    m_port.setReadBufferSize(std::max(rxBuffer, DefaultRxBuffer));
    // The results of both control-line calls are ignored, so open still succeeds when the port
    // refuses them.
    setDataTerminalReady(true);
    setRequestToSend(true);
    // Drops whatever the port held before this open, so the first exchange reads only fresh bytes.
    purge();
    m_port.clearError();
    return true;
}

void QSerialPortLink::close()
{
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
}

// Returns at once when bytes are already buffered. Otherwise it waits until the deadline; a
// timeout error is cleared and the wait goes on, while any other error sets m_readFailed. A
// negative timeout counts as 0: one wait of 0 ms, then false.
bool QSerialPortLink::waitForData(int timeoutMs)
{
    if (m_port.bytesAvailable() > 0)
        return true;
    QDeadlineTimer deadline(std::max(0, timeoutMs));
    while (m_port.isOpen()) {
        const qint64 left = deadline.remainingTime();
        m_port.waitForReadyRead(int(std::max<qint64>(left, 0)));
        if (m_port.bytesAvailable() > 0)
            return true;
        if (deadline.hasExpired())
            return false;
        if (m_port.error() != QSerialPort::NoError && m_port.error() != QSerialPort::TimeoutError) {
            m_readFailed = true;
            return false;
        }
        m_port.clearError();
    }
    return false;
}

bool QSerialPortLink::readByte(quint8 &byte, int timeoutMs)
{
    return readExact(&byte, 1, timeoutMs);
}

// One deadline covers all bytes. For example, with 10 bytes and 1000 ms, if 4 bytes arrive after
// 600 ms, the other 6 get the remaining 400 ms. Bytes already read stay in dest even when the call
// returns false. A count of 0 returns true without waiting.
bool QSerialPortLink::readExact(quint8 *dest, int count, int timeoutMs)
{
    m_readFailed = false;
    if (!m_port.isOpen() || count < 0)
        return false;
    QDeadlineTimer deadline(std::max(0, timeoutMs));
    int got = 0;
    while (got < count) {
        if (!waitForData(int(deadline.remainingTime())))
            break;
        const qint64 n = m_port.read(reinterpret_cast<char *>(dest) + got, count - got);
        if (n < 0) {
            m_readFailed = true;
            break;
        }
        got += int(n);
    }
    m_port.clearError();
    return got == count;
}

// Goes through bytesAvailable so bytes still in the driver are taken in first; peek leaves the
// byte in the buffer for the next read.
bool QSerialPortLink::peekByte(quint8 &byte)
{
    if (bytesAvailable() <= 0)
        return false;
    char c = 0;
    if (m_port.peek(&c, 1) != 1)
        return false;
    byte = quint8(c);
    return true;
}

bool QSerialPortLink::write(const QByteArray &bytes)
{
    if (!m_port.isOpen())
        return false;
    m_port.clearError();
    qint64 written = 0;
    // QSerialPort may accept fewer bytes than asked, so the loop writes the rest. A write of 0 or
    // fewer bytes ends the call with false.
    while (written < bytes.size()) {
        const qint64 n = m_port.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            return false;
        written += n;
    }
    // Without an event loop the bytes leave QSerialPort's buffer only here.
    while (m_port.bytesToWrite() > 0)
        if (!m_port.waitForBytesWritten(1000))
            return false;
    return m_port.error() == QSerialPort::NoError;
}

bool QSerialPortLink::purge()
{
    if (!m_port.isOpen())
        return false;
    const bool ok = m_port.clear(QSerialPort::AllDirections);
    // Also drop what QSerialPort has already taken in (clear() does, but be explicit for any
    // bytes read ahead after it).
    m_port.skip(m_port.bytesAvailable());
    m_port.clearError();
    return ok;
}

// Returns 0 for a closed port. The zero wait may leave an error behind when nothing came, so that
// error is cleared before the count is read.
qint64 QSerialPortLink::bytesAvailable()
{
    if (!m_port.isOpen())
        return 0;
    // Let QSerialPort take in what the driver holds, without waiting.
    m_port.waitForReadyRead(0);
    m_port.clearError();
    return m_port.bytesAvailable();
}

bool QSerialPortLink::setDataTerminalReady(bool on)
{
    const bool ok = m_port.isOpen() && m_port.setDataTerminalReady(on);
    m_port.clearError();
    return ok;
}

bool QSerialPortLink::setRequestToSend(bool on)
{
    // RTS cannot be set by hand under hardware flow control.
    const bool ok = m_port.isOpen() && m_port.flowControl() != QSerialPort::HardwareControl &&
                    m_port.setRequestToSend(on);
    m_port.clearError();
    return ok;
}
