#pragma once
// The list of serial ports the poller scans and the port dialog offers: the machine's ports and,
// while the demonstration mode (setting `Simulador`) is on, the ports a running ventrix-sim
// announces and the two ports of the in-process simulator.
#include <QString>
#include <QStringList>

// A platform port name made of letters and digits is upper-cased ("com3" -> "COM3"); a device
// path ("/dev/ttyUSB0", "\\.\COM3") is kept as it is, since paths may be case-sensitive.
QString NormalizedPortName(const QString &name);

// The machine's serial ports: on Windows their names (COM3), elsewhere their device paths
// (/dev/ttyUSB0), which the link opens as they stand.
QStringList MachineSerialPorts();

// Machine ports, then the ports of a running ventrix-sim when `announcedSimulator` (see
// AnnouncedSimulatorPorts), then the two in-process simulator ports when `inProcessSimulator`;
// without repetitions.
QStringList SerialPortNames(bool announcedSimulator, bool inProcessSimulator);

// Whether the setting `Simulador` (default false) is on.
bool SimulatorSettingOn();

// The same with both kinds of simulator ports while the setting `Simulador` is on. Reads the
// setting on every call, so switching the demonstration mode takes effect at the next scan.
QStringList ListSerialPortNames();

// ListSerialPortNames as comma-separated text.
QString ListSerialPorts();

// Setting that switches the in-process simulator's ports on.
inline const QString SimuladorSetting = QStringLiteral("Simulador");
