#pragma once
// The factory that knows every kind of serial link: OpenPort gives a VirtualSerialLink for a port
// of the in-process simulator and a QSerialPortLink for anything else (a real port or a
// pseudo-terminal of ventrix-sim). It sits above serial_link, qserialport_link and sim/, so none
// of them needs to know the others.
#include "device/serial_link.h"

#include <QString>
#include <memory>

// What opening a port came to.
enum class PortStatus {
    Open,
    NotFound,     // no port of that name (or an empty name)
    NoPermission, // a device file this user may not read and write (on Linux: not in `dialout`)
    Failed,       // it exists but did not open or take the settings (in use, refused)
};

// Opens link on portName with the given settings; any link held before is closed first.
// Unless Open, the link is left empty.
[[nodiscard]] PortStatus OpenPort(std::unique_ptr<SerialLink> &link, const QString &portName,
                                  int baud = DefaultBaud, int dataBits = DefaultDataBits,
                                  char parity = DefaultParity, int stopBits = DefaultStopBits,
                                  bool softFlow = false, bool hardFlow = false,
                                  int rxBuffer = DefaultRxBuffer);
// OpenPort with the default settings on a temporary link, then ClosePort.
PortStatus ProbePort(const QString &portName);
bool PortAvailable(const QString &portName); // ProbePort(portName) == PortStatus::Open
bool IsSimulatedPort(const QString &portName);
