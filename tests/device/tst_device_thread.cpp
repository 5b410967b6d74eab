// The device thread: polling on and off without waiting, jobs in order on the device thread,
// the acquisition hook and the stop on exit, against the in-process simulator.
#include "device/device_thread.h"
#include "device/sim/simulated_device.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace
{
// The default port list: the two in-process simulated ports.
const QStringList SimPorts = {SimPortInterface, SimPortReceiver};
constexpr StatusPicture Grey = StatusPicture::Grey;

// Both states must be Streaming and each picture set must be Green alone; green combined with any
// other picture fails the check.
bool bothStreaming(const DeviceStatus &s)
{
    return s.interfaceState == DeviceState::Streaming &&
           s.receiverState == DeviceState::Streaming &&
           s.interfacePictures == StatusPictures(StatusPicture::Green) &&
           s.receiverPictures == StatusPictures(StatusPicture::Green);
}
} // namespace

class TestDeviceThread : public QObject
{
    Q_OBJECT

    std::unique_ptr<DeviceThread> devices;

    // Each test builds a fresh DeviceThread; cleanup destroys it. Tests can pass their own
    // listPorts to hold the scan, which runs on the device thread.
    void makeDevices(std::function<QStringList()> listPorts = [] { return SimPorts; })
    {
        DeviceThread::Options o;
        o.settings = DeviceSettings();
        o.listPorts = std::move(listPorts);
        o.storeScanResult = [](const DeviceLinks &) {};
        o.waitScale = 0.0;
        devices = std::make_unique<DeviceThread>(o);
    }

    // Runs an empty job and waits for it: everything asked for before it has been done.
    void barrier()
    {
        // The job sets the flag back on the test's thread through invokeMethod, so QTRY_VERIFY
        // sees it while it processes events. Jobs run in order, so once the flag is set, every
        // earlier request has been handled.
        bool done = false;
        QObject *self = this;
        devices->post([self, &done](DeviceLinks &) {
            QMetaObject::invokeMethod(self, [&done] { done = true; });
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    }

    void bringBothUp()
    {
        devices->setPollingEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(bothStreaming(devices->status()), 10000);
    }

private slots:
    void initTestCase()
    {
        // Qt's test mode keeps the standard locations away from the user's real folders.
        QStandardPaths::setTestModeEnabled(true);
        // The type is registered so that DeviceStatus can travel through statusChanged and be read
        // back from the QSignalSpy arguments.
        qRegisterMetaType<DeviceStatus>();
    }

    void init()
    {
        // The simulated devices are shared across tests, so each test starts them from a reset
        // state with the same fault settings.
        for (SimulatedDevice *d : {&SimulatedInterface(), &SimulatedReceiver()}) {
            SimFaults f;
            f.litresPerPulse = 0.05; // non-zero counts from the first packet on
            d->setFaults(f);
            d->setRate(0);
            d->reset();
        }
    }

    void cleanup() { devices.reset(); }

    void pollingOnBringsBothDevicesUp()
    {
        makeDevices();
        QSignalSpy spy(devices.get(), &DeviceThread::statusChanged);
        QVERIFY(devices->status().interfacePictures.testFlag(Grey)); // off at creation
        bringBothUp();
        const DeviceStatus s = devices->status();
        QVERIFY(s.polling);
        QVERIFY(!s.interfacePictures.testFlag(Grey));
        QVERIFY(s.tick >= 1);
        QVERIFY(spy.count() >= 2);
    }

    // The grey status is emitted synchronously by setPollingEnabled(false). After that, barriers
    // placed around a 1.5 s wait show that no tick is scheduled again.
    void pollingOffShowsGreyAtOnceAndStopsTicks()
    {
        makeDevices();
        QSignalSpy spy(devices.get(), &DeviceThread::statusChanged);
        devices->setPollingEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(devices->status().tick >= 1, 10000);
        spy.clear();
        devices->setPollingEnabled(false);
        // Emitted before setPollingEnabled returned, without the device thread's help.
        QCOMPARE(spy.count(), 1);
        const auto s = spy.at(0).at(0).value<DeviceStatus>();
        QVERIFY(!s.polling);
        QVERIFY(s.interfacePictures.testFlag(Grey));
        QVERIFY(s.receiverPictures.testFlag(Grey));

        barrier();
        const int ticks = devices->status().tick;
        QTest::qWait(1500); // longer than the 1000 ms interval of the first ticks
        barrier();
        QCOMPARE(devices->status().tick, ticks);
        QVERIFY(devices->status().interfacePictures.testFlag(Grey));
    }

    void tickInProgressEndsWhenPollingGoesOff()
    {
        // The scan is held at its port list until polling has been switched off.
        QSemaphore listing, proceed;
        // The listPorts function, running on the device thread, signals `listing` and then blocks
        // on `proceed`. The test can therefore switch polling off in the middle of a scan before
        // letting the scan go on.
        makeDevices([&] {
            listing.release();
            proceed.acquire();
            return SimPorts;
        });
        devices->setPollingEnabled(true);
        QVERIFY(listing.tryAcquire(1, 10000));
        devices->setPollingEnabled(false);
        proceed.release();
        barrier();
        // No stop command reached either simulated device, so the scan ended without touching any
        // port.
        QCOMPARE(SimulatedInterface().commandsReceived(CommandStop), 0); // no port was probed
        QCOMPARE(SimulatedReceiver().commandsReceived(CommandStop), 0);
        QCOMPARE(devices->status().interfaceState, DeviceState::NoDevice);
        QVERIFY(devices->status().interfacePictures.testFlag(Grey));
    }

    void jobsRunInOrderOnTheDeviceThread()
    {
        makeDevices();
        QList<int> order;
        QList<QThread *> threads;
        for (int i = 1; i <= 3; ++i)
            devices->post([this, i, &order, &threads](DeviceLinks &) {
                QThread *t = QThread::currentThread();
                QMetaObject::invokeMethod(this, [i, t, &order, &threads] {
                    order << i;
                    threads << t;
                });
            });
        QTRY_COMPARE(order.size(), 3);
        QCOMPARE(order, (QList<int>{1, 2, 3}));
        for (QThread *t : threads)
            QVERIFY(t != QThread::currentThread());
    }

    void jobChangesReachTheStatus()
    {
        makeDevices();
        devices->setAquisicaoFC(false);
        QTRY_VERIFY(!devices->status().settings.AquisicaoFC);
        // With polling off, the status adds grey to whatever pictures a job sets, which is why
        // orange shows as "orange+grey".
        devices->post([](DeviceLinks &l) { l.m_interface.m_pictures = StatusPicture::Orange; });
        QTRY_COMPARE(StatusPicturesText(devices->status().interfacePictures),
                     QStringLiteral("orange+grey"));
    }

    void acquisitionStepsRunInsteadOfTicks()
    {
        makeDevices();
        bringBothUp();
        devices->setPollingEnabled(false);
        barrier();
        const int ticks = devices->status().tick;

        // The counter is shared and atomic because the step runs on the device thread while the
        // test reads the count.
        auto packets = std::make_shared<std::atomic<int>>(0);
        devices->startAcquisition([packets](DeviceLinks &l) {
            ReplyBuffer reply;
            if (ReadReply(l.m_interface.m_link, reply, 0, 200) == ReplyStatus::Received &&
                ReplyCommand(reply) == CommandData) {
                ++*packets;
                l.m_interface.m_pictures = StatusPicture::Orange;
            }
        });
        QVERIFY(devices->status().acquiring);
        QVERIFY(!devices->status().interfacePictures.testFlag(Grey)); // the step drives them
        QTRY_VERIFY_WITH_TIMEOUT(*packets >= 20, 10000);
        QTRY_COMPARE(devices->status().interfacePictures, StatusPictures(StatusPicture::Orange));
        // While acquiring, the step runs in place of the polling ticks, so the tick count does not
        // move.
        QCOMPARE(devices->status().tick, ticks);

        devices->stopAcquisition();
        QVERIFY(devices->status().interfacePictures.testFlag(Grey)); // polling is still off
        // Barriers before and after a short wait make sure no step was still running. The packet
        // count must then stay where it stopped.
        barrier();
        const int afterStop = *packets;
        barrier();
        QTest::qWait(50);
        barrier();
        QCOMPARE(int(*packets), afterStop);
    }

    void shutdownStopsAndClosesBothLinks()
    {
        makeDevices();
        bringBothUp();
        const int stopsI = SimulatedInterface().commandsReceived(CommandStop);
        const int stopsR = SimulatedReceiver().commandsReceived(CommandStop);
        // shutdown sends exactly one stop to each device and detaches both. The post and
        // setPollingEnabled calls that follow must be ignored harmlessly.
        devices->shutdown();
        QCOMPARE(SimulatedInterface().commandsReceived(CommandStop), stopsI + 1);
        QCOMPARE(SimulatedReceiver().commandsReceived(CommandStop), stopsR + 1);
        QVERIFY(!SimulatedInterface().attached());
        QVERIFY(!SimulatedReceiver().attached());
        QVERIFY(!SimulatedInterface().streaming());
        devices->post([](DeviceLinks &) {}); // ignored after the end
        devices->setPollingEnabled(true);
    }
};

QTEST_GUILESS_MAIN(TestDeviceThread)
#include "tst_device_thread.moc"
