/*
 * Splits the device side into a window-side DeviceThread and a DeviceWorker that is moved onto its
 * own QThread. The window side first records each request in the shared DeviceControl atomics,
 * then queues the matching call to the worker, so the worker's calls run in request order. The
 * worker drives two single-shot timers, one for poller ticks and one for acquisition steps. Each
 * timer re-arms itself only while the generation it started under is still current. Every change
 * goes back as a queued DeviceStatus to receiveStatus, which lays the grey overlay on before
 * emitting statusChanged; shutdown() must run last.
 */
#include "device/device_thread.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

// Requests of the window thread that the device thread reads while it works.
struct DeviceControl {
    // The worker reads these flags directly, so a switch made on the window thread takes effect
    // inside a running tick before the worker's queue reaches the matching call.
    std::atomic<bool> polling{false};
    std::atomic<bool> acquiring{false};
    // Bumped whenever polling goes off or acquisition starts or stops: a tick or acquisition
    // run that began under an older generation ends at its next step.
    std::atomic<quint64> generation{0};
};

namespace
{
// Pause between acquisition steps when neither link is open: there is nothing whose pace the
// steps could follow, so they must not spin.
constexpr int IdleAcquisitionPause = 10;
// Slice of the poller's pauses: how soon a pause notices that polling was switched off.
constexpr int PauseSlice = 5;
} // namespace

// Lives on the device thread; everything in it runs there.
class DeviceWorker : public QObject
{
public:
    // m_links is declared before m_poller, so it already exists when the poller is built from it.
    // The environment lambdas capture this worker, so they read its m_control and
    // m_tickGeneration.
    DeviceWorker(const DeviceThread::Options &options, std::shared_ptr<DeviceControl> control,
                 DeviceThread *front)
        : m_control(std::move(control)), m_front(front), m_waitScale(options.waitScale),
          m_poller(m_links, environment(options))
    {
        // The settings from the options are applied before the thread starts, so every tick and
        // job sees them.
        m_links.apply(options.settings);
        // Parenting the timers to the worker makes moveToThread carry them to the device thread,
        // where they are started and stopped.
        m_tickTimer.setSingleShot(true);
        m_tickTimer.setParent(this);
        m_acquireTimer.setSingleShot(true);
        m_acquireTimer.setParent(this);
        connect(&m_tickTimer, &QTimer::timeout, this, &DeviceWorker::onTick);
        connect(&m_acquireTimer, &QTimer::timeout, this, &DeviceWorker::onAcquire);
    }

    ~DeviceWorker() override
    {
        // The timers are members: take them off the child list before QObject deletes children.
        m_tickTimer.setParent(nullptr);
        m_acquireTimer.setParent(nullptr);
    }

    // The first tick is armed only when no acquisition is on. stopAcquisition arms it later if
    // polling is still on by then. Status is sent even when unchanged, so the window hears back
    // after every switch.
    void setPolling(bool on)
    {
        if (on && !m_control->acquiring)
            m_tickTimer.start(m_poller.interval());
        else
            m_tickTimer.stop();
        sendStatus(true);
    }

    // sendStatus(false) sends only when the snapshot differs from the last one sent.
    void runJob(const DeviceThread::Job &job)
    {
        job(m_links);
        sendStatus(false);
    }

    // The generation is the one the window side bumped for this start. A later stop or restart
    // bumps it again, and onAcquire then sees the mismatch and stops re-arming. A 0 ms timer runs
    // the first step once the event loop is back.
    void startAcquisition(DeviceThread::Job step, quint64 generation)
    {
        m_tickTimer.stop();
        m_step = std::move(step);
        m_acquisitionGeneration = generation;
        m_acquireTimer.start(0);
        sendStatus(true);
    }

    void stopAcquisition()
    {
        m_acquireTimer.stop();
        m_step = {};
        // Ticks resume only if polling is on and no new acquisition was requested after this stop
        // was queued.
        if (m_control->polling && !m_control->acquiring)
            m_tickTimer.start(m_poller.interval());
        sendStatus(true);
    }

    // Stop on exit; afterwards the worker belongs to `home` and the device thread ends.
    void shutdown(QThread *home)
    {
        m_tickTimer.stop();
        m_acquireTimer.stop();
        m_step = {};
        // CmdStop goes only to a link that exists; ClosePort is called for both devices either
        // way.
        for (Device *device : {&m_links.m_interface, &m_links.m_receiver}) {
            if (device->m_link)
                SendPacket(device->m_link, CmdStop);
            ClosePort(device->m_link);
        }
        // Qt requires moveToThread to be called from the object's current thread, which is this
        // one. Once wait() returns, the window thread can delete the worker.
        moveToThread(home);
        QThread::currentThread()->quit();
    }

private:
    // The poller waits through pause() and asks tickStopping() whether to go on, so switching
    // polling off cuts a tick short during its pauses.
    SensorPoller::Environment environment(const DeviceThread::Options &options)
    {
        SensorPoller::Environment env;
        env.listPorts = options.listPorts;
        env.storeScanResult = options.storeScanResult;
        env.stopping = [this] { return tickStopping(); };
        env.wait = [this](int ms) { pause(ms); };
        return env;
    }

    // A changed generation also stops the tick. If polling is switched off and on again during a
    // tick, the flag reads true again but the generation is higher.
    bool tickStopping() const
    {
        return !m_control->polling || m_control->acquiring ||
               m_control->generation != m_tickGeneration;
    }

    // Sleeps in slices of at most PauseSlice ms and checks tickStopping between slices; the time
    // left comes from the clock. Example: 300 ms at waitScale 0.1 gives a total of 30, about six 5
    // ms sleeps.
    void pause(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        const qint64 total = qint64(ms * m_waitScale);
        for (qint64 left = total; left > 0 && !tickStopping(); left = total - clock.elapsed())
            QThread::msleep(std::min<qint64>(left, PauseSlice));
    }

    void onTick()
    {
        // Checked again because the timer may fire after a switch whose queued call has not
        // reached the worker yet.
        if (!m_control->polling || m_control->acquiring)
            return;
        // Recording the generation here lets tickStopping catch any switch made while this tick
        // runs.
        m_tickGeneration = m_control->generation;
        m_poller.tick();
        sendStatus(true);
        // The interval is read after the tick, which may have changed it.
        if (!tickStopping())
            m_tickTimer.start(m_poller.interval());
    }

    void onAcquire()
    {
        // A timeout from an older generation, or one that fires after a stop, does nothing.
        if (!m_step || m_control->generation != m_acquisitionGeneration)
            return;
        m_step(m_links);
        sendStatus(false);
        // Checked again after the step, because a stop may have been made while it ran; then no
        // further step is armed.
        if (!m_step || m_control->generation != m_acquisitionGeneration)
            return;
        const bool anyLink = m_links.m_interface.linkOpen() || m_links.m_receiver.linkOpen();
        // With a link open, the step's own read time-outs pace the loop. Re-arming at 0 still lets
        // queued jobs run between steps.
        m_acquireTimer.start(anyLink ? 0 : IdleAcquisitionPause);
    }

    DeviceStatus snapshot() const
    {
        DeviceStatus s;
        s.interfaceState = m_links.m_interface.m_state;
        s.receiverState = m_links.m_receiver.m_state;
        s.interfacePictures = m_links.m_interface.m_pictures;
        s.receiverPictures = m_links.m_receiver.m_pictures;
        s.tick = m_poller.ticks();
        s.interval = m_poller.interval();
        s.settings = m_links.settings();
        return s;
    }

    // With always true, the status is sent even when equal. m_lastSent is updated on every send,
    // so the comparison is always against what the window last received.
    void sendStatus(bool always)
    {
        const DeviceStatus s = snapshot();
        if (!always && s == m_lastSent)
            return;
        m_lastSent = s;
        // The lambda holds a copy of s and runs on m_front's thread through its event queue.
        QMetaObject::invokeMethod(
            m_front, [front = m_front, s] { front->receiveStatus(s); }, Qt::QueuedConnection);
    }

    friend class DeviceThread;

    std::shared_ptr<DeviceControl> m_control;
    DeviceThread *m_front;
    double m_waitScale;
    DeviceLinks m_links;
    SensorPoller m_poller;
    QTimer m_tickTimer;
    QTimer m_acquireTimer;
    DeviceThread::Job m_step;
    quint64 m_tickGeneration = 0;
    quint64 m_acquisitionGeneration = 0;
    DeviceStatus m_lastSent;
};

// --- DeviceThread (window side) --------------------------------------------------------------

DeviceThread::DeviceThread(QObject *parent) : DeviceThread(Options(), parent) {}

DeviceThread::DeviceThread(Options options, QObject *parent)
    : QObject(parent), m_control(std::make_shared<DeviceControl>())
{
    // Registering the type lets DeviceStatus cross threads in queued calls.
    qRegisterMetaType<DeviceStatus>();
    m_status.settings = options.settings;
    m_status.interval = SensorPoller::InitialInterval;
    // status() shows grey pictures before the worker's first report.
    overlayGrey();
    m_thread.setObjectName(QStringLiteral("ventrix-devices"));
    // The worker is built on this thread and moved before the thread starts, so its first event
    // already runs on the device thread.
    m_worker = new DeviceWorker(options, m_control, this);
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

DeviceThread::~DeviceThread()
{
    shutdown();
}

// The worker's pictures never carry grey; it is added here whenever neither polling nor
// acquisition is on.
void DeviceThread::overlayGrey()
{
    const bool grey = !(m_polling || m_acquiring);
    m_status.interfacePictures.setFlag(StatusPicture::Grey, grey);
    m_status.receiverPictures.setFlag(StatusPicture::Grey, grey);
    m_status.polling = m_polling;
    m_status.acquiring = m_acquiring;
}

void DeviceThread::emitStatus()
{
    overlayGrey();
    emit statusChanged(m_status);
}

void DeviceThread::receiveStatus(DeviceStatus status)
{
    // Statuses still queued when shutdown happened are dropped.
    if (m_shutDown)
        return;
    m_status = status;
    emitStatus();
}

void DeviceThread::setPollingEnabled(bool on)
{
    if (m_shutDown)
        return;
    // The atomics are set before the call is queued. Only switching off bumps the generation,
    // which ends a tick in progress.
    m_polling = on;
    m_control->polling = on;
    if (!on)
        ++m_control->generation;
    emitStatus();
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, on] { w->setPolling(on); }, Qt::QueuedConnection);
}

void DeviceThread::post(Job job)
{
    if (m_shutDown || !job)
        return;
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, job = std::move(job)] { w->runJob(job); }, Qt::QueuedConnection);
}

void DeviceThread::startAcquisition(Job step)
{
    if (m_shutDown || !step)
        return;
    m_acquiring = true;
    m_control->acquiring = true;
    // The incremented value is handed to the worker, so it can tell this run from any later one.
    const quint64 generation = ++m_control->generation;
    emitStatus();
    QMetaObject::invokeMethod(
        m_worker,
        [w = m_worker, step = std::move(step), generation] {
            w->startAcquisition(step, generation);
        },
        Qt::QueuedConnection);
}

void DeviceThread::stopAcquisition()
{
    // A stop without a running acquisition does nothing and leaves the generation unchanged.
    if (m_shutDown || !m_acquiring)
        return;
    m_acquiring = false;
    m_control->acquiring = false;
    ++m_control->generation;
    emitStatus();
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->stopAcquisition(); }, Qt::QueuedConnection);
}

void DeviceThread::setAquisicaoFC(bool on)
{
    if (m_shutDown)
        return;
    // The local copy changes at once; the job changes the device thread's copy in its turn.
    m_status.settings.AquisicaoFC = on;
    post([on](DeviceLinks &l) { l.m_aquisicaoFC = on; });
}

void DeviceThread::shutdown()
{
    if (m_shutDown)
        return;
    // The flags go down first, so a tick or step in progress ends early. wait() then blocks until
    // the worker quits the thread. After that, the worker has been moved back to this thread and
    // is deleted here.
    m_shutDown = true;
    m_control->polling = false;
    m_control->acquiring = false;
    ++m_control->generation;
    QThread *home = thread();
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, home] { w->shutdown(home); }, Qt::QueuedConnection);
    m_thread.wait();
    delete m_worker;
    m_worker = nullptr;
}
