/*
 * Collects the port names from Qt's port enumeration, normalised. When the simulator setting is
 * on, it adds both kinds of simulator ports, drops repeats and returns the list for scanning and
 * for the port dialog.
 */
#include "device/port_list.h"

#include "app/settings.h"
#include "device/serial_link.h"

#include <QSerialPortInfo>

QString NormalizedPortName(const QString &name)
{
    // A single character that is not a letter or digit keeps the whole name unchanged.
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
    // removeDuplicates keeps the first occurrence, so a name found among the machine ports keeps
    // its place ahead of the simulator entries.
    ports.removeDuplicates();
    return ports;
}

bool SimulatorSettingOn()
{
    return Settings::lerBooleano(Settings::Secao, SimuladorSetting, false);
}

QStringList ListSerialPortNames()
{
    const bool simulator = SimulatorSettingOn();
    // One setting switches on both kinds of simulator ports.
    return SerialPortNames(simulator, simulator);
}

QString ListSerialPorts()
{
    return ListSerialPortNames().join(QLatin1Char(','));
}
