#pragma once
// The two serial devices as the program holds them: the threshold interface (id 25) and the
// heart-rate receiver (id 41). Each is one `Device` (its link, state, failure count, status
// pictures and port); `DeviceLinks` holds the two, with the hardware type of the interface and
// the heart-rate acquisition mode. The device thread owns the one `DeviceLinks` of the program.
#include "core/settings.h"
#include "device/serial_link.h"

#include <QFlags>
#include <QMetaType>
#include <QString>
#include <memory>

// Device states, the same for both devices.
enum class DeviceState : quint8 {
    NoDevice = 0,   // link closed or unusable: close and scan
    Chosen = 1,     // port chosen by the operator and identified once: identify again
    Identified = 2, // configure next
    Configured = 3, // start the stream next
    Streaming = 4,  // read data packets
};
// The state as a number (the monitor prints it, tests compare it).
inline int StateNumber(DeviceState s)
{
    return int(s);
}

// Hardware type of the threshold interface (the setting HardwareLimiar): framed packets or the
// older text-line hardware. A stored value of another number is kept as it stands.
enum class HardwareType : quint8 {
    Packets = 1,
    TextLines = 2,
};
inline HardwareType HardwareTypeFromNumber(int n)
{
    return HardwareType(quint8(n));
}
inline int HardwareTypeNumber(HardwareType t)
{
    return int(t);
}

// The status pictures of the toolbar. Within a panel a later picture covers an earlier one:
// interface red, green, orange, grey; receiver red, green, black, orange, grey.
enum class StatusPicture : quint8 {
    Red = 0x01,
    Green = 0x02,
    Black = 0x04, // receiver only: manual heart-rate acquisition
    Orange = 0x08,
    Grey = 0x10, // polling switched off
};
Q_DECLARE_FLAGS(StatusPictures, StatusPicture)
Q_DECLARE_OPERATORS_FOR_FLAGS(StatusPictures)

// The visible pictures bottom to top joined by "+" ("red", "green", "red+black"); "" when none.
QString StatusPicturesText(StatusPictures pictures);
// The picture on top (the one the operator sees), or no flag when none is visible.
StatusPictures TopStatusPicture(StatusPictures pictures);

// The device settings the program runs with: read from the store at start, then held once, by
// the device thread (DeviceLinks), which the scan and the port commands change. The window sees
// them in DeviceStatus::settings.
struct DeviceSettings {
    QString Serial = Settings::SerialInicio;   // interface port
    QString Serial2 = Settings::Serial2Inicio; // receiver port
    HardwareType HardwareLimiar = HardwareTypeFromNumber(Settings::HardwareLimiarPadrao);
    bool AquisicaoFC = Settings::AquisicaoFCPrograma; // automatic heart-rate acquisition
    // HardwareLimiar, Serial, Serial2 and AquisicaoFC as the start of the program reads them.
    static DeviceSettings fromStore();
};
bool operator==(const DeviceSettings &a, const DeviceSettings &b);

// One device: its link (InterfaceLink or ReceiverLink), where it is in being brought up, the
// failed steps since its last success, its status pictures (without grey, which is the device
// thread's business) and its port (Serial or Serial2).
struct Device {
    std::unique_ptr<SerialLink> m_link;
    DeviceState m_state = DeviceState::NoDevice;
    int m_failures = 0;
    StatusPictures m_pictures = StatusPicture::Red;
    QString m_port;

    bool linkOpen() const { return LinkOpen(m_link); }
};

// Everything the device thread owns. Only the device thread touches it; other code reaches it
// through DeviceThread::post() or the acquisition step.
struct DeviceLinks {
    Device m_interface;
    Device m_receiver;
    HardwareType m_hardwareType = HardwareType::Packets;
    bool m_aquisicaoFC = true; // automatic heart-rate acquisition

    DeviceLinks()
    {
        m_interface.m_port = QStringLiteral("COM1");
        m_receiver.m_port = QStringLiteral("COM2");
    }

    Device &device(DeviceKind kind)
    {
        return kind == DeviceKind::Receiver ? m_receiver : m_interface;
    }
    void apply(const DeviceSettings &s);
    DeviceSettings settings() const;
};

// Snapshot of the device side for the window, sent after every tick, job and acquisition step.
struct DeviceStatus {
    DeviceState interfaceState = DeviceState::NoDevice;
    DeviceState receiverState = DeviceState::NoDevice;
    StatusPictures interfacePictures = StatusPicture::Red; // visible set, grey included
    StatusPictures receiverPictures = StatusPicture::Red;
    int tick = 0;     // ticks run so far
    int interval = 0; // poller interval in ms after the last tick
    bool polling = false;
    bool acquiring = false;
    DeviceSettings settings; // the memory copies held on the device thread

    bool operator==(const DeviceStatus &) const;
};
Q_DECLARE_METATYPE(DeviceStatus)
