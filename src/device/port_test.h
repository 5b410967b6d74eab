#pragma once
// The port dialog's logic without widgets: the list of ports with their availability, the item
// texts and the port an item names, and the communication test of each device. The list and the
// tests open ports, so they run as jobs on the device thread (device_thread.h); the window shows
// what they return.
#include "core/messages.h"
#include "device/devices.h"
#include "device/exchange.h"

#include <QList>
#include <QString>
#include <optional>

// --- The list of ports -----------------------------------------------------------------------

enum class PortAvailability { Available, NotAvailable, NoPermission };

struct PortEntry {
    QString port;
    PortAvailability availability = PortAvailability::NotAvailable;
};

// "Disponível", "Não disponível" or "Sem permissão".
QString AvailabilityText(PortAvailability a);
// Every port of ListSerialPortNames with its availability (each one opened and closed again).
// A port held by the program's own links shows "Não disponível", as any port in use.
QList<PortEntry> ListPortEntries();
PortAvailability ProbeAvailability(const QString &port);

// The item of the list: the port name whole, "*" when it is the stored port (compared without
// regard to case), ";" and the availability: "COM3*;Disponível", "/dev/pts/3;Não disponível".
QString PortItemText(const PortEntry &entry, const QString &storedPort);
bool SamePortName(const QString &a, const QString &b);
// The port an item names: the text before the last ";", without the "*" mark at its end. Port
// names never end in "*" nor hold ";" on any platform, so every name comes back whole.
QString PortFromItem(const QString &item);

// --- The communication tests -----------------------------------------------------------------

enum class PortTestOutcome {
    CannotOpen,   // the port did not open
    NoPermission, // the port exists but this user may not open it
    Found,        // the device answered with its id
    NotAnswering, // the port opened, the device did not answer
    Incompatible, // text-line hardware (type 2) found on the interface's port
};

struct PortTestResult {
    PortTestOutcome outcome = PortTestOutcome::CannotOpen;
    // Interface only: the hardware type this test found (unset when it found none).
    std::optional<HardwareType> hardwareType;
};

// Receiver: identify (1000 ms), then up to ten times stop, 250 ms, purge, identify (250 ms).
PortTestResult TestReceiverPort(const QString &port, const ExchangePause &pause = {});
// Interface: purge, identify (300 ms), then up to twice stop, 200 ms, purge, 200 ms, identify
// (300 ms); without an answer the port is opened again at 19200 baud to look for the text-line
// hardware.
PortTestResult TestInterfacePort(const QString &port, const ExchangePause &pause = {});
PortTestResult TestPort(DeviceKind kind, const QString &port, const ExchangePause &pause = {});

// "Comunicação - Limiar" or "Comunicação - FC": the dialog's caption and its messages'.
QString PortDialogCaption(DeviceKind kind);
// What the operator is told after a test (kind of box and text).
struct PortTestMessage {
    MessageKind kind;
    QString text;
};
PortTestMessage MessageForTest(DeviceKind kind, const QString &port, const PortTestResult &r);

// The message when a port exists but is refused for permission (dialout group).
QString MensagemSemPermissao(const QString &port);
