#pragma once
// A simulated device on its line: the device model plus the pacing of its data items and the
// bytes sent but not yet read. Thread-safe: the device thread reads and writes through a link
// while a test or the demonstration switches faults from another thread.
//
// Pacing: `rate` data items per second in real time (default 1), or 0 for "as fast as the
// reader takes them": the next item is made as soon as the reader asks and nothing is waiting.
#include "device/sim/device_model.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>

class SimulatedDevice
{
public:
    explicit SimulatedDevice(DeviceKind kind);

    DeviceKind kind() const { return m_kind; }

    void setRate(int itemsPerSecond);
    int rate() const;
    void setFaults(const SimFaults &faults);
    SimFaults faults() const;
    // Power cycle: stopped, buffers empty, clocks at zero; faults and rate kept.
    void reset();

    // Host side. attach fails while another link holds the line (ports are exclusive).
    bool attach(int baud);
    void detach();
    bool attached() const;
    void write(const QByteArray &bytes);
    // Takes up to maxBytes the device has sent by now; with waitMs > 0, waits up to that long
    // for the first byte. Returns the bytes taken (possibly none).
    QByteArray read(int maxBytes, int waitMs = 0);
    qint64 bytesAvailable();
    // The next byte without taking it, without waiting.
    bool peek(quint8 &byte);
    // Discards what was sent and not read; the simulated person starts from rest again.
    void purge();
    // For a transport that pushes bytes (the pseudo-terminal server): milliseconds until the
    // next item is due in real time, or -1 when none will come by itself (not emitting, or
    // fast mode).
    int msUntilNextItem();

    // Observation, for tests and the ventrix-sim status.
    bool streaming() const;
    bool configured() const;
    int exerciseSecond() const;
    int dataItemsSent() const;
    int commandsReceived(quint8 command) const;

private:
    using Clock = std::chrono::steady_clock;
    void catchUp(Clock::time_point now);
    void produceIfFast();
    void scheduleAfterChange(Clock::time_point now);
    Clock::duration period() const;

    const DeviceKind m_kind;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    DeviceModel m_model;
    int m_rate = 1;
    bool m_attached = false;
    bool m_wasEmitting = false;
    QByteArray m_output; // sent by the device, not yet read by the host
    Clock::time_point m_nextDue;
};

// The program-wide simulated devices of the in-process simulator, reached by the port names
// SimPortInterface and SimPortReceiver (device/serial_link.h).
SimulatedDevice &SimulatedInterface();
SimulatedDevice &SimulatedReceiver();
// The device behind a simulator port name, or nullptr.
SimulatedDevice *SimulatedDeviceForPort(const QString &portName);
