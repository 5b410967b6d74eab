#pragma once
// The device thread: the one place where serial links are opened, read, written and closed.
//
// A DeviceThread is created by the window (or ventrix-cli) and lives on that thread; it starts a
// worker thread that owns `DeviceLinks` (devices.h: each device's link, state, failure count,
// status pictures and port, the hardware type and AquisicaoFC). On that thread run, one at a time
// and in the order they were asked for:
//
//   - the status poller's ticks (SensorPoller, poller.h), while polling is on;
//   - jobs posted by other users of the links (port dialog, calibration, sensor test, the test's
//     countdown), each a function called with the DeviceLinks;
//   - the steps of the test's acquisition, while acquisition is on.
//
// Nothing here ever waits for the device thread: every call below returns at once. Results come
// back as queued signals (statusChanged) or through whatever the job itself posts back, e.g.
//
//   devices.post([receiver](DeviceLinks &l) {
//       const bool ok = PortAvailable(port);          // runs on the device thread
//       QMetaObject::invokeMethod(receiver, [receiver, ok] { receiver->show(ok); });
//   });
//
// All member functions must be called from the thread that created the DeviceThread.
#include "device/poller.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class DeviceWorker;
struct DeviceControl;

class DeviceThread : public QObject
{
    Q_OBJECT
public:
    using Job = std::function<void(DeviceLinks &)>;

    struct Options {
        DeviceSettings settings = DeviceSettings::fromStore();
        // Ports the scan walks (ListSerialPortNames: machine and, with the setting `Simulador`,
        // a running ventrix-sim and the in-process simulator).
        std::function<QStringList()> listPorts;
        // What the scan found goes to the settings store (StoreScanResult); tests may replace it.
        std::function<void(const DeviceLinks &)> storeScanResult;
        // Scale of the poller's pauses (1.0 = the devices' own timing); tests shorten them.
        double waitScale = 1.0;
    };

    explicit DeviceThread(QObject *parent = nullptr);
    explicit DeviceThread(Options options, QObject *parent = nullptr);
    ~DeviceThread() override; // shutdown() when not done yet

    // EnableDevicePolling. On: the poller's timer starts with its current interval (1000 ms at
    // first), the grey pictures go. Off: no further tick starts, a tick in progress ends at its
    // next step, and the grey pictures show at once (statusChanged is emitted before this returns).
    void setPollingEnabled(bool on);
    bool pollingEnabled() const { return m_polling; }

    // Runs job on the device thread after everything asked for before it. The job may block
    // (reads with time-outs); it reports back by posting to the receiver's thread itself.
    void post(Job job);

    // The test's acquisition: while on, `step` is called again and again on the device thread
    // (each call reads at most one packet per device with short time-outs, so it runs at the
    // pace the packets come) and jobs posted meanwhile run between two steps. No poller tick
    // runs meanwhile. The grey pictures are hidden while acquisition is on, since the step
    // drives the coloured pictures itself through each Device::m_pictures; statusChanged follows
    // every change. After stopAcquisition() no further step starts; a step already running
    // completes, so results it posts may still arrive and the caller should drop them once it has
    // stopped.
    void startAcquisition(Job step);
    void stopAcquisition();
    bool acquiring() const { return m_acquiring; }

    // AquisicaoFC of the device settings (the store is the caller's business). status() shows
    // the new value at once.
    void setAquisicaoFC(bool on);

    // Stop on exit: polling and acquisition off, CmdStop to each existing link (failures
    // ignored), both links closed, the thread ended. Waits for the thread to finish (at most the
    // step in progress, about a second and a half); for the end of the program only.
    void shutdown();

    // Last status known on this thread (with the grey pictures as polling stands now).
    DeviceStatus status() const { return m_status; }

signals:
    // Emitted after every tick, after any job or acquisition step that changed something, and
    // at once when polling or acquisition is switched.
    void statusChanged(const DeviceStatus &status);

private:
    friend class DeviceWorker;
    void receiveStatus(DeviceStatus status);
    void overlayGrey();
    void emitStatus();

    QThread m_thread;
    DeviceWorker *m_worker = nullptr; // lives on m_thread, deleted by shutdown()
    bool m_polling = false;
    bool m_acquiring = false;
    bool m_shutDown = false;
    DeviceStatus m_status;
    std::shared_ptr<DeviceControl> m_control; // shared with the worker
};
