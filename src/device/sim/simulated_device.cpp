/*
 * Paces a device model's data items in real time and holds the bytes the device has sent but the
 * host has not read yet, with every public method taking the one mutex. Items are made on demand
 * rather than by a timer: each host call first runs catchUp, which makes every item whose due time
 * has passed. read sleeps on the condition variable until bytes are pending, the next item falls
 * due, or its deadline passes. Changes made from another thread (rate, faults, reset, writes)
 * notify that variable so a waiting read looks again. Two function-local static devices serve the
 * in-process simulator's port names.
 */
#include "device/sim/simulated_device.h"

#include "device/serial_link.h"

namespace
{
// An item or reply that would push the pending bytes past this is dropped whole, never cut.
constexpr qsizetype LineBufferBytes = 8192; // what the host's receive buffer holds
// After this many items in one catchUp the schedule restarts from now. For example, rate 1000
// after a 200 s pause would make 200000 items; it stops at 100000, and the next item is due 1 ms
// later.
constexpr int MaxCatchUpItems = 100000;     // bound on the items made after a long pause
} // namespace

SimulatedDevice::SimulatedDevice(DeviceKind kind) : m_kind(kind), m_model(kind) {}

// Integer nanoseconds between items: rate 3 gives 333333333 ns. Fast mode gives zero, so callers
// test m_rate before relying on the value.
SimulatedDevice::Clock::duration SimulatedDevice::period() const
{
    using namespace std::chrono;
    return m_rate > 0 ? duration_cast<Clock::duration>(nanoseconds(1'000'000'000LL / m_rate))
                      : Clock::duration::zero();
}

// Caller holds m_mutex. If emission started since the last look, the first item is due one period
// from now, not at a stale m_nextDue. Take rate 2 with m_nextDue 1.2 s in the past: items due at
// -1.2, -0.7 and -0.2 s are made, and the next is due 0.3 s ahead.
void SimulatedDevice::catchUp(Clock::time_point now)
{
    const bool emitting = m_model.emitting();
    if (emitting && !m_wasEmitting)
        m_nextDue = now + period();
    if (m_rate > 0) {
        int made = 0;
        while (m_model.emitting() && m_nextDue <= now) {
            const QByteArray item = m_model.nextData();
            // Bytes sent with no port open, or beyond a full receive buffer, are lost.
            if (m_attached && m_output.size() + item.size() <= LineBufferBytes)
                m_output.append(item);
            m_nextDue += period();
            if (++made >= MaxCatchUpItems) {
                m_nextDue = now + period();
                break;
            }
        }
    }
    // Recorded after production, because making items can stop the model; the next start of
    // emission is then scheduled afresh.
    m_wasEmitting = m_model.emitting();
}

// Caller holds m_mutex. Used after a change that may switch emission on; it also wakes a waiting
// read so the read recomputes how long to sleep.
void SimulatedDevice::scheduleAfterChange(Clock::time_point now)
{
    const bool emitting = m_model.emitting();
    if (emitting && !m_wasEmitting)
        m_nextDue = now + period();
    m_wasEmitting = emitting;
    m_changed.notify_all();
}

// Fast mode makes one item only when the host is attached and nothing is pending, so a new item
// appears once the reader has taken the previous bytes.
void SimulatedDevice::produceIfFast()
{
    if (m_rate == 0 && m_attached && m_output.isEmpty() && m_model.emitting())
        m_output.append(m_model.nextData());
}

void SimulatedDevice::setRate(int itemsPerSecond)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    // Items due under the old rate are made first. The schedule then restarts one new period from
    // now, and a negative rate becomes fast mode.
    catchUp(now);
    m_rate = std::max(0, itemsPerSecond);
    m_nextDue = now + period();
    m_changed.notify_all();
}

int SimulatedDevice::rate() const
{
    std::lock_guard lock(m_mutex);
    return m_rate;
}

void SimulatedDevice::setFaults(const SimFaults &faults)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    catchUp(now);
    m_model.setFaults(faults);
    scheduleAfterChange(now);
}

SimFaults SimulatedDevice::faults() const
{
    std::lock_guard lock(m_mutex);
    return m_model.faults();
}

void SimulatedDevice::reset()
{
    std::lock_guard lock(m_mutex);
    m_model.reset();
    m_output.clear();
    // Clearing this makes the next start of emission count as fresh, so its first item comes one
    // period later.
    m_wasEmitting = false;
    m_changed.notify_all();
}

bool SimulatedDevice::attach(int baud)
{
    std::lock_guard lock(m_mutex);
    if (m_attached)
        return false;
    catchUp(Clock::now()); // what was sent while no port was open is gone
    m_output.clear();
    m_model.setBaud(baud);
    m_attached = true;
    return true;
}

void SimulatedDevice::detach()
{
    std::lock_guard lock(m_mutex);
    // Brings the model's items up to now while still attached; the host's unread bytes are then
    // dropped.
    catchUp(Clock::now());
    m_attached = false;
    m_output.clear();
    m_model.setBaud(0);
}

bool SimulatedDevice::attached() const
{
    std::lock_guard lock(m_mutex);
    return m_attached;
}

void SimulatedDevice::write(const QByteArray &bytes)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    // Items already due are queued before the reply, keeping the order in which the device would
    // have sent them.
    catchUp(now);
    const QByteArray reply = m_model.receive(bytes);
    if (m_attached && m_output.size() + reply.size() <= LineBufferBytes)
        m_output.append(reply);
    scheduleAfterChange(now);
}

// maxBytes of zero or less returns nothing even when bytes wait. With waitMs 0 the loop makes a
// single pass.
QByteArray SimulatedDevice::read(int maxBytes, int waitMs)
{
    std::unique_lock lock(m_mutex);
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, waitMs));
    for (;;) {
        const auto now = Clock::now();
        catchUp(now);
        produceIfFast();
        if (!m_output.isEmpty()) {
            const QByteArray taken = m_output.left(std::max(0, maxBytes));
            m_output.remove(0, taken.size());
            return taken;
        }
        if (now >= deadline)
            return {};
        auto until = deadline;
        // Waking at the due time lets the next pass make that item, instead of sleeping on to the
        // deadline.
        if (m_rate > 0 && m_model.emitting() && m_nextDue < until)
            until = m_nextDue;
        m_changed.wait_until(lock, until);
    }
}

qint64 SimulatedDevice::bytesAvailable()
{
    std::lock_guard lock(m_mutex);
    catchUp(Clock::now());
    produceIfFast();
    return m_output.size();
}

bool SimulatedDevice::peek(quint8 &byte)
{
    std::lock_guard lock(m_mutex);
    catchUp(Clock::now());
    produceIfFast();
    if (m_output.isEmpty())
        return false;
    byte = quint8(m_output.at(0));
    return true;
}

void SimulatedDevice::purge()
{
    std::lock_guard lock(m_mutex);
    // Items due before the purge are made now and discarded with the rest, so they never appear
    // after it.
    catchUp(Clock::now());
    m_output.clear();
    m_model.restartExercise();
}

int SimulatedDevice::msUntilNextItem()
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    catchUp(now);
    if (m_rate == 0 || !m_model.emitting())
        return -1;
    using namespace std::chrono;
    // Truncated to whole milliseconds and never negative: an item due in 2.7 ms gives 2.
    return int(std::max<long long>(0, duration_cast<milliseconds>(m_nextDue - now).count()));
}

bool SimulatedDevice::streaming() const
{
    std::lock_guard lock(m_mutex);
    return m_model.streaming();
}

bool SimulatedDevice::configured() const
{
    std::lock_guard lock(m_mutex);
    return m_model.configured();
}

int SimulatedDevice::exerciseSecond() const
{
    std::lock_guard lock(m_mutex);
    return m_model.exerciseSecond();
}

int SimulatedDevice::dataItemsSent() const
{
    std::lock_guard lock(m_mutex);
    return m_model.dataItemsSent();
}

int SimulatedDevice::commandsReceived(quint8 command) const
{
    std::lock_guard lock(m_mutex);
    return m_model.commandsReceived(command);
}

SimulatedDevice &SimulatedInterface()
{
    // Function-local static: created on first use, one instance for the whole program.
    static SimulatedDevice device(DeviceKind::Interface);
    return device;
}

SimulatedDevice &SimulatedReceiver()
{
    static SimulatedDevice device(DeviceKind::Receiver);
    return device;
}

SimulatedDevice *SimulatedDeviceForPort(const QString &portName)
{
    // Port names match case-insensitively; any other name gives nullptr.
    if (portName.compare(SimPortInterface, Qt::CaseInsensitive) == 0)
        return &SimulatedInterface();
    if (portName.compare(SimPortReceiver, Qt::CaseInsensitive) == 0)
        return &SimulatedReceiver();
    return nullptr;
}
