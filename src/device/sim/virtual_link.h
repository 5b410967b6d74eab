#pragma once
// A serial link to a device of the in-process simulator. Opening it takes the device's line
// (like an exclusive serial port); closing or destroying it gives the line back.
#include "device/serial_link.h"

class SimulatedDevice;

class VirtualSerialLink : public SerialLink
{
public:
    VirtualSerialLink(SimulatedDevice &device, QString portName);
    ~VirtualSerialLink() override;

    // False when another link holds the device's line.
    bool open(int baud);

    bool isOpen() const override { return m_open; }
    void close() override;
    QString portName() const override { return m_portName; }
    bool readByte(quint8 &byte, int timeoutMs) override;
    bool readExact(quint8 *dest, int count, int timeoutMs) override;
    bool peekByte(quint8 &byte) override;
    bool write(const QByteArray &bytes) override;
    bool purge() override;
    qint64 bytesAvailable() override;
    bool setDataTerminalReady(bool) override { return m_open; }
    bool setRequestToSend(bool) override { return m_open; }

    SimulatedDevice &device() { return m_device; }

private:
    SimulatedDevice &m_device;
    QString m_portName;
    bool m_open = false;
};
