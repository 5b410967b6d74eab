#include "device/device_thread.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

// Requests of the window thread that the device thread reads while it works.
struct DeviceControl {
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
    DeviceWorker(const DeviceThread::Options &options, std::shared_ptr<DeviceControl> control,
                 DeviceThread *front)
        : control_(std::move(control)), front_(front), waitScale_(options.waitScale),
          poller_(links_, environment(options))
    {
        links_.apply(options.settings);
        tickTimer_.setSingleShot(true);
        tickTimer_.setParent(this);
        acquireTimer_.setSingleShot(true);
        acquireTimer_.setParent(this);
        connect(&tickTimer_, &QTimer::timeout, this, &DeviceWorker::onTick);
        connect(&acquireTimer_, &QTimer::timeout, this, &DeviceWorker::onAcquire);
    }

    ~DeviceWorker() override
    {
        // The timers are members: take them off the child list before QObject deletes children.
        tickTimer_.setParent(nullptr);
        acquireTimer_.setParent(nullptr);
    }

    void setPolling(bool on)
    {
        if (on && !control_->acquiring)
            tickTimer_.start(poller_.interval());
        else
            tickTimer_.stop();
        sendStatus(true);
    }

    void runJob(const DeviceThread::Job &job)
    {
        job(links_);
        sendStatus(false);
    }

    void startAcquisition(DeviceThread::Job step, quint64 generation)
    {
        tickTimer_.stop();
        step_ = std::move(step);
        acquisitionGeneration_ = generation;
        acquireTimer_.start(0);
        sendStatus(true);
    }

    void stopAcquisition()
    {
        acquireTimer_.stop();
        step_ = {};
        if (control_->polling && !control_->acquiring)
            tickTimer_.start(poller_.interval());
        sendStatus(true);
    }

    // Stop on exit; afterwards the worker belongs to `home` and the device thread ends.
    void shutdown(QThread *home)
    {
        tickTimer_.stop();
        acquireTimer_.stop();
        step_ = {};
        if (links_.InterfaceLink)
            SendPacket(links_.InterfaceLink, CmdStop);
        if (links_.ReceiverLink)
            SendPacket(links_.ReceiverLink, CmdStop);
        ClosePort(links_.InterfaceLink);
        ClosePort(links_.ReceiverLink);
        moveToThread(home);
        QThread::currentThread()->quit();
    }

private:
    SensorPoller::Environment environment(const DeviceThread::Options &options)
    {
        SensorPoller::Environment env;
        env.listPorts = options.listPorts;
        env.storeScanResult = options.storeScanResult;
        env.stopping = [this] { return tickStopping(); };
        env.wait = [this](int ms) { pause(ms); };
        return env;
    }

    bool tickStopping() const
    {
        return !control_->polling || control_->acquiring || control_->generation != tickGeneration_;
    }

    void pause(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        const qint64 total = qint64(ms * waitScale_);
        for (qint64 left = total; left > 0 && !tickStopping(); left = total - clock.elapsed())
            QThread::msleep(std::min<qint64>(left, PauseSlice));
    }

    void onTick()
    {
        if (!control_->polling || control_->acquiring)
            return;
        tickGeneration_ = control_->generation;
        poller_.tick();
        sendStatus(true);
        if (!tickStopping())
            tickTimer_.start(poller_.interval());
    }

    void onAcquire()
    {
        if (!step_ || control_->generation != acquisitionGeneration_)
            return;
        step_(links_);
        sendStatus(false);
        if (!step_ || control_->generation != acquisitionGeneration_)
            return;
        const bool anyLink = LinkOpen(links_.InterfaceLink) || LinkOpen(links_.ReceiverLink);
        acquireTimer_.start(anyLink ? 0 : IdleAcquisitionPause);
    }

    DeviceStatus snapshot() const
    {
        DeviceStatus s;
        s.interfaceState = links_.InterfaceState;
        s.receiverState = links_.ReceiverState;
        s.interfacePictures = links_.InterfacePictures;
        s.receiverPictures = links_.ReceiverPictures;
        s.tick = poller_.ticks();
        s.interval = poller_.interval();
        s.settings = links_.settings();
        return s;
    }

    void sendStatus(bool always)
    {
        const DeviceStatus s = snapshot();
        if (!always && s == lastSent_)
            return;
        lastSent_ = s;
        QMetaObject::invokeMethod(
            front_, [front = front_, s] { front->receiveStatus(s); }, Qt::QueuedConnection);
    }

    friend class DeviceThread;

    std::shared_ptr<DeviceControl> control_;
    DeviceThread *front_;
    double waitScale_;
    DeviceLinks links_;
    SensorPoller poller_;
    QTimer tickTimer_;
    QTimer acquireTimer_;
    DeviceThread::Job step_;
    quint64 tickGeneration_ = 0;
    quint64 acquisitionGeneration_ = 0;
    DeviceStatus lastSent_;
};

// --- DeviceThread (window side) --------------------------------------------------------------

DeviceThread::DeviceThread(QObject *parent) : DeviceThread(Options(), parent) {}

DeviceThread::DeviceThread(Options options, QObject *parent)
    : QObject(parent), control_(std::make_shared<DeviceControl>())
{
    qRegisterMetaType<DeviceStatus>();
    status_.settings = options.settings;
    status_.interval = SensorPoller::InitialInterval;
    overlayGrey();
    thread_.setObjectName(QStringLiteral("ventrix-devices"));
    worker_ = new DeviceWorker(options, control_, this);
    worker_->moveToThread(&thread_);
    thread_.start();
}

DeviceThread::~DeviceThread()
{
    shutdown();
}

void DeviceThread::overlayGrey()
{
    const bool grey = !(polling_ || acquiring_);
    status_.interfacePictures.setFlag(StatusPicture::Grey, grey);
    status_.receiverPictures.setFlag(StatusPicture::Grey, grey);
    status_.polling = polling_;
    status_.acquiring = acquiring_;
}

void DeviceThread::emitStatus()
{
    overlayGrey();
    emit statusChanged(status_);
}

void DeviceThread::receiveStatus(DeviceStatus status)
{
    if (shutDown_)
        return;
    status_ = status;
    emitStatus();
}

void DeviceThread::setPollingEnabled(bool on)
{
    if (shutDown_)
        return;
    polling_ = on;
    control_->polling = on;
    if (!on)
        ++control_->generation;
    emitStatus();
    QMetaObject::invokeMethod(
        worker_, [w = worker_, on] { w->setPolling(on); }, Qt::QueuedConnection);
}

void DeviceThread::post(Job job)
{
    if (shutDown_ || !job)
        return;
    QMetaObject::invokeMethod(
        worker_, [w = worker_, job = std::move(job)] { w->runJob(job); }, Qt::QueuedConnection);
}

void DeviceThread::startAcquisition(Job step)
{
    if (shutDown_ || !step)
        return;
    acquiring_ = true;
    control_->acquiring = true;
    const quint64 generation = ++control_->generation;
    emitStatus();
    QMetaObject::invokeMethod(
        worker_,
        [w = worker_, step = std::move(step), generation] {
            w->startAcquisition(step, generation);
        },
        Qt::QueuedConnection);
}

void DeviceThread::stopAcquisition()
{
    if (shutDown_ || !acquiring_)
        return;
    acquiring_ = false;
    control_->acquiring = false;
    ++control_->generation;
    emitStatus();
    QMetaObject::invokeMethod(
        worker_, [w = worker_] { w->stopAcquisition(); }, Qt::QueuedConnection);
}

void DeviceThread::setAquisicaoFC(bool on)
{
    if (shutDown_)
        return;
    status_.settings.AquisicaoFC = on;
    post([on](DeviceLinks &l) { l.AquisicaoFC = on; });
}

void DeviceThread::shutdown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    control_->polling = false;
    control_->acquiring = false;
    ++control_->generation;
    QThread *home = thread();
    QMetaObject::invokeMethod(
        worker_, [w = worker_, home] { w->shutdown(home); }, Qt::QueuedConnection);
    thread_.wait();
    delete worker_;
    worker_ = nullptr;
}
