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

QStringList SerialPortNames(bool includeInProcessSimulator)
{
    QStringList ports = MachineSerialPorts();
    ports << AnnouncedSimulatorPorts();
    if (includeInProcessSimulator)
        ports << SimulatedPortNames();
    ports.removeDuplicates();
    return ports;
}

QStringList ListSerialPortNames()
{
    return SerialPortNames(Settings::lerBooleano(Settings::Secao, SimuladorSetting, false));
}

QString ListSerialPorts()
{
    return ListSerialPortNames().join(QLatin1Char(','));
}
