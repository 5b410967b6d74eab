#include "device/port_list.h"

#include "core/settings.h"
#include "device/serial_link.h"

#include <QSerialPortInfo>

QString NormalizedPortName(const QString &name)
{
    for (const QChar c : name)
        if (!c.isLetterOrNumber())
            return name;
    return name.toUpper();
}

QStringList MachineSerialPorts()
{
    QStringList ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
#ifdef Q_OS_WIN
        ports << NormalizedPortName(info.portName());
#else
        ports << NormalizedPortName(info.systemLocation());
#endif
    }
    return ports;
}

QStringList SerialPortNames(bool announcedSimulator, bool inProcessSimulator)
{
    QStringList ports = MachineSerialPorts();
    if (announcedSimulator)
        ports << AnnouncedSimulatorPorts();
    if (inProcessSimulator)
        ports << SimulatedPortNames();
    ports.removeDuplicates();
    return ports;
}

QStringList ListSerialPortNames()
{
    const bool simulator = Settings::lerSimulador();
    return SerialPortNames(simulator, simulator);
}

QString ListSerialPorts()
{
    return ListSerialPortNames().join(QLatin1Char(','));
}
