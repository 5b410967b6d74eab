// ventrix-cli monitor [--seconds N] [--simulator]: runs the device status poller on its device
// thread, as the program does, and prints one line per tick:
//   tick N interval=MS interface=STATE:PICTURES receiver=STATE:PICTURES
// The ports scanned are the machine's, those announced by a running ventrix-sim while the setting
// Simulador is on (as in the program) and, with --simulator, the two of the in-process
// simulator. The settings store is read (ports, hardware type, acquisition mode, Simulador) but
// not written: the monitor only watches.
#include "cli.h"
#include "core/settings.h"
#include "device/device_thread.h"
#include "device/port_list.h"

#include <QCoreApplication>
#include <QTimer>

namespace
{
constexpr int DefaultSeconds = 10;
constexpr int MaxSeconds = 24 * 60 * 60; // keeps seconds * 1000 within an int

QString deviceText(DeviceState state, StatusPictures pictures)
{
    return QString::number(StateNumber(state)) + QLatin1Char(':') + StatusPicturesText(pictures);
}

QString tickLine(const DeviceStatus &s)
{
    return QStringLiteral("tick %1 interval=%2 interface=%3 receiver=%4")
        .arg(s.tick)
        .arg(s.interval)
        .arg(deviceText(s.interfaceState, s.interfacePictures),
             deviceText(s.receiverState, s.receiverPictures));
}

int monitor(const CliContext &c)
{
    const std::optional<int> seconds =
        cliIntOption(c.args, QStringLiteral("--seconds"), DefaultSeconds, 1, MaxSeconds);
    if (!seconds)
        return 2;
    const bool simulator = cliFlag(c.args, QStringLiteral("--simulator"));

    DeviceThread::Options options;
    options.listPorts = [simulator] {
        return SerialPortNames(Settings::lerSimulador(), simulator);
    };
    options.storeScanResult = [](const DeviceLinks &) {};
    DeviceThread devices(options);

    int lastTick = 0;
    QObject::connect(&devices, &DeviceThread::statusChanged, [&lastTick](const DeviceStatus &s) {
        if (s.tick == lastTick)
            return;
        lastTick = s.tick;
        cliPrint(tickLine(s));
    });
    devices.setPollingEnabled(true);
    QTimer::singleShot(*seconds * 1000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    devices.shutdown(); // stop and close both links, as the program does on exit
    return 0;
}

CliCommandRegistration
    reg(QStringLiteral("monitor"), QStringLiteral("monitor [--seconds N] [--simulator]"),
        QStringLiteral(
            "executa o poller de equipamentos e mostra uma linha por ciclo durante N segundos"),
        CliArgumentos{
            {{QStringLiteral("--seconds"), QStringLiteral("N")}, {QStringLiteral("--simulator")}}},
        monitor);
} // namespace
