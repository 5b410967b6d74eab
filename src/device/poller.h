#pragma once
// The device status poller: brings the threshold interface and the heart-rate receiver through
// their states (identify, configure, start streaming, receive data), counts failures, drops a
// device after repeated failures and scans every serial port when a device is missing.
//
// Everything here is plain, blocking code meant for the device thread (device_thread.h): the
// waits and reads block the calling thread, never the window. Tests run `SensorPoller::tick()`
// directly on their own thread against the in-process simulator.
#include "core/settings.h"
#include "device/serial_link.h"

#include <QFlags>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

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
    QString Serial = Settings::SerialInicio;                // interface port
    QString Serial2 = Settings::Serial2Inicio;              // receiver port
    quint8 HardwareLimiar = Settings::HardwareLimiarPadrao; // 1 framed packets, 2 text lines
    bool AquisicaoFC = Settings::AquisicaoFCPrograma;       // automatic heart-rate acquisition
    // HardwareLimiar, Serial, Serial2 and AquisicaoFC as the start of the program reads them.
    static DeviceSettings fromStore();
};

// Everything the device thread owns: the program's two links, the state of each device, the
// memory copies of the device settings and the status pictures (without grey, which is the
// device thread's business). Only the device thread touches it; other code reaches it through
// DeviceThread::post() or the acquisition step.
struct DeviceLinks {
    std::unique_ptr<SerialLink> InterfaceLink;
    std::unique_ptr<SerialLink> ReceiverLink;

    quint8 InterfaceState = 0; // 0 no device .. 4 streaming
    quint8 ReceiverState = 0;
    int InterfaceFailures = 0; // failed steps since the last success
    int ReceiverFailures = 0;

    quint8 HardwareType = 1;
    QString Serial = QStringLiteral("COM1");
    QString Serial2 = QStringLiteral("COM2");
    bool AquisicaoFC = true;

    StatusPictures InterfacePictures = StatusPicture::Red;
    StatusPictures ReceiverPictures = StatusPicture::Red;

    void apply(const DeviceSettings &s);
    DeviceSettings settings() const;
};

// Device states, the same for both devices.
enum DeviceStateValue : quint8 {
    StateNoDevice = 0,   // link closed or unusable: close and scan
    StateChosen = 1,     // port chosen by the operator and identified once: identify again
    StateIdentified = 2, // configure next
    StateConfigured = 3, // start the stream next
    StateStreaming = 4,  // read data packets
};

class SensorPoller
{
public:
    struct Environment {
        // Port names to scan (ListSerialPortNames by default).
        std::function<QStringList()> listPorts;
        // Blocking pause; may return early once `stopping` turns true.
        std::function<void(int ms)> wait;
        // True once polling was switched off: the tick ends at its next step.
        std::function<bool()> stopping;
        // Opens a link with the default settings (OpenPort by default); tests wrap it to watch
        // which ports are probed.
        std::function<bool(std::unique_ptr<SerialLink> &, const QString &)> openPort;
        // Writes what the scan found to the settings store (Serial, HardwareLimiar, Serial2).
        std::function<void(const DeviceLinks &)> storeScanResult;
    };

    static constexpr int InitialInterval = 1000;
    static constexpr int BothPresentInterval = 3000;
    static constexpr int IntervalStep = 3000;
    static constexpr int IntervalGrowthLimit = 9000;

    explicit SensorPoller(DeviceLinks &links, Environment env = {});

    // One run of the poller. False when it ended early because polling was switched off
    // (states stay as the finished steps left them; pictures are not touched then).
    bool tick();
    // Probes every listed port not already in use and assigns the devices found.
    void PortScan();

    int interval() const { return interval_; }
    void setInterval(int ms) { interval_ = ms; }
    int ticks() const { return ticks_; }

private:
    bool stopping() const { return env_.stopping && env_.stopping(); }
    bool pause(int ms); // false when polling was switched off meanwhile
    bool scanNeeded() const;

    void scanDecision();
    bool bringUpStep(bool receiver, quint8 from, int pauseMs, const QByteArray &packet,
                     quint8 command, int timeoutMs,
                     const std::function<bool(const ReplyBuffer &)> &accepted = {});
    void identify(bool receiver);
    void configure(bool receiver);
    void start(bool receiver);
    void readInterfaceData(bool &interfaceOk);
    void readReceiverData(bool &receiverOk);
    void showInterfacePictures(bool interfaceOk);
    void showReceiverPictures(bool receiverOk);
    bool probePort(const QString &port);

    DeviceLinks &l_;
    Environment env_;
    int interval_ = InitialInterval;
    int ticks_ = 0;
};

// The settings writes of the scan: Serial and HardwareLimiar when the interface is up, Serial2
// when the receiver is up.
void StoreScanResult(const DeviceLinks &links);

// Snapshot of the device side for the window, sent after every tick, job and acquisition step.
struct DeviceStatus {
    quint8 interfaceState = 0;
    quint8 receiverState = 0;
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

bool operator==(const DeviceSettings &a, const DeviceSettings &b);
