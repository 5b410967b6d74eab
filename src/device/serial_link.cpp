#include "device/serial_link.h"

// First cut: the public interface only; the implementations follow.
bool IsSimulatedPort(const QString &portName)
{
    return portName == SimPortInterface || portName == SimPortReceiver;
}
QStringList SimulatedPortNames()
{
    return {SimPortInterface, SimPortReceiver};
}
QString SimulatorPortsFilePath()
{
    return {};
}
QStringList AnnouncedSimulatorPorts()
{
    return {};
}
QString SerialDeviceName(const QString &portName)
{
    return portName;
}
bool OpenPort(std::unique_ptr<SerialLink> &link, const QString &, int, int, char, int, bool, bool,
              int)
{
    link.reset();
    return false;
}
bool ClosePort(std::unique_ptr<SerialLink> &link)
{
    link.reset();
    return true;
}
bool LinkOpen(const std::unique_ptr<SerialLink> &link)
{
    return link && link->isOpen();
}
bool SendPacket(const std::unique_ptr<SerialLink> &, const QByteArray &)
{
    return false;
}
bool PurgePort(const std::unique_ptr<SerialLink> &)
{
    return false;
}
bool ReadReply(const std::unique_ptr<SerialLink> &, ReplyBuffer &buffer, quint8, int)
{
    buffer.fill(0xFF);
    return false;
}
bool ReadLine(const std::unique_ptr<SerialLink> &, QString &text, int)
{
    text.clear();
    return false;
}
bool ReadChunk(const std::unique_ptr<SerialLink> &, QString &text, int)
{
    text.clear();
    return false;
}
bool PortAvailable(const QString &)
{
    return false;
}
