// How long the window's event loop stalls while the device thread works through ticks whose
// devices time out. A 1 ms timer on the main thread records the longest gap between two of its
// runs while the poller scans silent simulated devices (every probe waits its pauses and its
// 500 ms time-out), while jobs with blocking reads are posted, and while polling is switched off
// and on in the middle of a tick, as the window does around its dialogs.
//
// Counters: max_stall_ms (longest gap of the event loop; goal under 50 ms), max_switch_us
// (longest setPollingEnabled / post call), ticks (poller ticks seen).
#include "device/device_thread.h"
#include "device/link_factory.h"
#include "device/sim/simulated_device.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace
{
struct Stall {
    qint64 maxGapNs = 0;
    qint64 maxCallNs = 0;
    int ticks = 0;
};

Stall run(bool streaming, int millis)
{
    for (SimulatedDevice *d : {&SimulatedInterface(), &SimulatedReceiver()}) {
        SimFaults f;
        f.silent = !streaming;
        f.litresPerPulse = 0.05;
        d->setFaults(f);
        d->setRate(streaming ? 0 : 1);
        d->reset();
    }
    DeviceThread::Options o;
    o.settings = DeviceSettings();
    o.listPorts = [] { return QStringList{SimPortInterface, SimPortReceiver}; };
    o.storeScanResult = [](const DeviceLinks &) {};
    DeviceThread devices(o);

    Stall result;
    QObject::connect(&devices, &DeviceThread::statusChanged,
                     [&result](const DeviceStatus &s) { result.ticks = s.tick; });

    QElapsedTimer clock;
    clock.start();
    auto timed = [&result](auto &&call) {
        QElapsedTimer t;
        t.start();
        call();
        result.maxCallNs = std::max(result.maxCallNs, t.nsecsElapsed());
    };

    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    qint64 last = clock.nsecsElapsed();
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        result.maxGapNs = std::max(result.maxGapNs, now - last);
        last = now;
    });

    // A dialog opened in the middle of the first tick: polling off, a blocking job, polling on.
    QTimer dialog;
    dialog.setSingleShot(true);
    dialog.setInterval(2000);
    QObject::connect(&dialog, &QTimer::timeout, [&] {
        timed([&] { devices.setPollingEnabled(false); });
        timed([&] {
            devices.post([](DeviceLinks &) {
                std::unique_ptr<SerialLink> probe;
                if (OpenPort(probe, SimPortReceiver) == PortStatus::Open) {
                    SendPacket(probe, CmdIdentify);
                    ReplyBuffer reply;
                    [[maybe_unused]] const ReplyStatus lida =
                        ReadReply(probe, reply, CommandIdentify, 1000);
                }
                ClosePort(probe);
            });
        });
        timed([&] { devices.setPollingEnabled(true); });
    });

    timed([&] { devices.setPollingEnabled(true); });
    beat.start();
    dialog.start();
    QTimer::singleShot(millis, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    beat.stop();
    dialog.stop();
    timed([&] { devices.setPollingEnabled(false); });
    devices.shutdown();
    return result;
}

void BM_EventLoopStallDuringTicks(benchmark::State &state)
{
    const bool streaming = state.range(0) != 0;
    Stall worst;
    for (auto _ : state) {
        const Stall s = run(streaming, 12000);
        worst.maxGapNs = std::max(worst.maxGapNs, s.maxGapNs);
        worst.maxCallNs = std::max(worst.maxCallNs, s.maxCallNs);
        worst.ticks += s.ticks;
    }
    state.counters["max_stall_ms"] = double(worst.maxGapNs) / 1e6;
    state.counters["max_switch_us"] = double(worst.maxCallNs) / 1e3;
    state.counters["ticks"] = worst.ticks;
}
// 0: both devices silent (every tick scans and times out); 1: both streaming.
BENCHMARK(BM_EventLoopStallDuringTicks)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
