/*
 * Adapts the SerialLink interface to a SimulatedDevice. open takes the device's line through
 * attach, each I/O call reaches the device only while the link is open, and close gives the line
 * back through detach.
 */
#include "device/sim/virtual_link.h"

#include "device/sim/simulated_device.h"

#include <QDeadlineTimer>
#include <cstring>

VirtualSerialLink::VirtualSerialLink(SimulatedDevice &device, QString portName)
    : m_device(device), m_portName(std::move(portName))
{
}

VirtualSerialLink::~VirtualSerialLink()
{
    close();
}

bool VirtualSerialLink::open(int baud)
{
    // A second open on an open link succeeds without attaching again. If another link holds the
    // line, attach fails and this link stays closed.
    if (m_open)
        return true;
    m_open = m_device.attach(baud);
    if (m_open)
        m_device.purge(); // as a real port, purged on connection
    return m_open;
}

void VirtualSerialLink::close()
{
    if (m_open)
        m_device.detach();
    m_open = false;
}

bool VirtualSerialLink::readByte(quint8 &byte, int timeoutMs)
{
    return readExact(&byte, 1, timeoutMs);
}

bool VirtualSerialLink::readExact(quint8 *dest, int count, int timeoutMs)
{
    if (!m_open || count < 0)
        return false;
    // One deadline is shared by all the device reads, so the whole count must arrive within
    // timeoutMs. On a timeout part-way, false is returned with the earlier bytes already copied
    // into dest and taken from the device. A count of 0 returns true.
    QDeadlineTimer deadline(std::max(0, timeoutMs));
    int got = 0;
    while (got < count) {
        const QByteArray bytes = m_device.read(count - got, int(deadline.remainingTime()));
        if (bytes.isEmpty())
            return false;
        std::memcpy(dest + got, bytes.constData(), size_t(bytes.size()));
        got += int(bytes.size());
    }
    return true;
}

bool VirtualSerialLink::peekByte(quint8 &byte)
{
    return m_open && m_device.peek(byte);
}

bool VirtualSerialLink::write(const QByteArray &bytes)
{
    if (!m_open)
        return false;
    m_device.write(bytes);
    return true;
}

bool VirtualSerialLink::purge()
{
    if (!m_open)
        return false;
    m_device.purge();
    return true;
}

qint64 VirtualSerialLink::bytesAvailable()
{
    return m_open ? m_device.bytesAvailable() : 0;
}
