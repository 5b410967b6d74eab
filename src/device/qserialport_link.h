#pragma once
// A serial link on a real port, or on a pseudo-terminal, through QSerialPort. Blocking reads wait
// with waitForReadyRead, so the link works on a thread without an event loop.
#include "device/serial_link.h"

#include <QSerialPort>

class QSerialPortLink : public SerialLink
{
public:
    QSerialPortLink() = default;
    ~QSerialPortLink() override;

    // Opens deviceName (a QSerialPort name or a full path) and configures it. The control lines
    // are raised but their failure is not: pseudo-terminals refuse them.
    bool open(const QString &deviceName, int baud, int dataBits, char parity, int stopBits,
              bool softFlow, bool hardFlow, int rxBuffer);

    bool isOpen() const override { return m_port.isOpen(); }
    void close() override;
    QString portName() const override { return m_port.portName(); }
    bool readByte(quint8 &byte, int timeoutMs) override;
    bool readExact(quint8 *dest, int count, int timeoutMs) override;
    bool peekByte(quint8 &byte) override;
    bool write(const QByteArray &bytes) override;
    bool purge() override;
    qint64 bytesAvailable() override;
    bool setDataTerminalReady(bool on) override;
    bool setRequestToSend(bool on) override;
    bool readFailed() const override { return m_readFailed || !isOpen(); }

private:
    bool waitForData(int timeoutMs);

    QSerialPort m_port;
    bool m_readFailed = false; // the last read ended by a port error
};
