#pragma once
// The device status poller: brings the threshold interface and the heart-rate receiver through
// their states (identify, configure, start streaming, receive data), counts failures, drops a
// device after repeated failures and scans every serial port when a device is missing.
//
// Everything here is plain, blocking code meant for the device thread (device_thread.h): the
// waits and reads block the calling thread, never the window. Tests run `SensorPoller::tick()`
// directly on their own thread against the in-process simulator.
#include "device/devices.h"
#include "device/exchange.h"

#include <QStringList>
#include <functional>
#include <memory>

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

    int interval() const { return m_interval; }
    void setInterval(int ms) { m_interval = ms; }
    int ticks() const { return m_ticks; }

private:
    bool stopping() const { return m_env.stopping && m_env.stopping(); }
    bool pause(int ms); // false when polling was switched off meanwhile
    bool scanNeeded() const;

    void scanDecision();
    bool bringUpStep(DeviceKind kind, DeviceState from, const Request &request);
    void identify(DeviceKind kind);
    void configure(DeviceKind kind);
    void start(DeviceKind kind);
    void readInterfaceData(bool &interfaceOk);
    void readReceiverData(bool &receiverOk);
    void showInterfacePictures(bool interfaceOk);
    void showReceiverPictures(bool receiverOk);
    bool probePort(const QString &port);

    DeviceLinks &m_links;
    Environment m_env;
    int m_interval = InitialInterval;
    int m_ticks = 0;
};

// The settings writes of the scan: Serial and HardwareLimiar when the interface is up, Serial2
// when the receiver is up.
void StoreScanResult(const DeviceLinks &links);
