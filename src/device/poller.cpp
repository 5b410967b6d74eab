#include "device/poller.h"

#include "core/settings.h"
#include "device/port_list.h"

#include <QThread>

namespace
{
// Pictures bottom to top; the interface never shows black, so one order serves both panels.
struct PictureName {
    StatusPicture picture;
    const char *name;
};
constexpr PictureName PictureOrder[] = {
    {StatusPicture::Red, "red"},     {StatusPicture::Green, "green"},
    {StatusPicture::Black, "black"}, {StatusPicture::Orange, "orange"},
    {StatusPicture::Grey, "grey"},
};

// Read time-outs and pauses of the poller, in ms.
constexpr int IdentifyTimeout = 500;
constexpr int ConfigureTimeout = 500;
constexpr int StartTimeout = 500;
constexpr int InterfaceDataTimeout = 1000;
constexpr int ReceiverDataTimeout = 1500;
constexpr int ScanStopPause = 250;
constexpr int ScanPurgePause = 500;
} // namespace

QString StatusPicturesText(StatusPictures pictures)
{
    QStringList names;
    for (const PictureName &p : PictureOrder)
        if (pictures.testFlag(p.picture))
            names << QLatin1String(p.name);
    return names.join(QLatin1Char('+'));
}

StatusPictures TopStatusPicture(StatusPictures pictures)
{
    StatusPictures top;
    for (const PictureName &p : PictureOrder)
        if (pictures.testFlag(p.picture))
            top = p.picture;
    return top;
}

DeviceSettings DeviceSettings::fromStore()
{
    DeviceSettings s;
    s.HardwareLimiar = quint8(Settings::lerHardwareLimiar());
    s.Serial = Settings::lerSerial(Settings::SerialInicio);
    s.Serial2 = Settings::lerSerial2(Settings::Serial2Inicio);
    s.AquisicaoFC = Settings::lerAquisicaoFC(Settings::AquisicaoFCPrograma);
    return s;
}

bool operator==(const DeviceSettings &a, const DeviceSettings &b)
{
    return a.Serial == b.Serial && a.Serial2 == b.Serial2 && a.HardwareLimiar == b.HardwareLimiar &&
           a.AquisicaoFC == b.AquisicaoFC;
}

bool DeviceStatus::operator==(const DeviceStatus &o) const
{
    return interfaceState == o.interfaceState && receiverState == o.receiverState &&
           interfacePictures == o.interfacePictures && receiverPictures == o.receiverPictures &&
           tick == o.tick && interval == o.interval && polling == o.polling &&
           acquiring == o.acquiring && settings == o.settings;
}

void DeviceLinks::apply(const DeviceSettings &s)
{
    Serial = s.Serial;
    Serial2 = s.Serial2;
    HardwareType = s.HardwareLimiar;
    AquisicaoFC = s.AquisicaoFC;
}

DeviceSettings DeviceLinks::settings() const
{
    DeviceSettings s;
    s.Serial = Serial;
    s.Serial2 = Serial2;
    s.HardwareLimiar = HardwareType;
    s.AquisicaoFC = AquisicaoFC;
    return s;
}

void StoreScanResult(const DeviceLinks &l)
{
    if (l.InterfaceState > 0) {
        Settings::gravarSerial(l.Serial);
        Settings::gravarHardwareLimiar(l.HardwareType);
    }
    if (l.ReceiverState > 0)
        Settings::gravarSerial2(l.Serial2);
}

SensorPoller::SensorPoller(DeviceLinks &links, Environment env) : l_(links), env_(std::move(env))
{
    if (!env_.listPorts)
        env_.listPorts = ListSerialPortNames;
    if (!env_.wait)
        env_.wait = [](int ms) { QThread::msleep(ms); };
    if (!env_.openPort)
        env_.openPort = [](std::unique_ptr<SerialLink> &link, const QString &port) {
            return OpenPort(link, port);
        };
    if (!env_.storeScanResult)
        env_.storeScanResult = StoreScanResult;
}

bool SensorPoller::pause(int ms)
{
    if (stopping())
        return false;
    env_.wait(ms);
    return !stopping();
}

bool SensorPoller::scanNeeded() const
{
    return l_.InterfaceState == StateNoDevice ||
           (l_.AquisicaoFC && l_.ReceiverState == StateNoDevice);
}

// --- Port scan -------------------------------------------------------------------------------

void SensorPoller::PortScan()
{
    const QStringList ports = env_.listPorts();
    // From the last port to the first, until both devices are there.
    for (qsizetype i = ports.size() - 1; i >= 0; --i) {
        if (l_.InterfaceState != StateNoDevice && l_.ReceiverState != StateNoDevice)
            break;
        if (stopping())
            break;
        const QString &port = ports.at(i);
        if (l_.InterfaceState > 0 && port == l_.Serial)
            continue;
        if (l_.ReceiverState > 0 && port == l_.Serial2)
            continue;
        probePort(port);
    }
    env_.storeScanResult(l_);
}

// Asks the device on `port` who it is and takes it as the interface or the receiver. False
// when the probe was cut short because polling was switched off.
bool SensorPoller::probePort(const QString &port)
{
    std::unique_ptr<SerialLink> probe;
    if (!env_.openPort(probe, port))
        return true;
    SendPacket(probe, CmdStop);
    if (!pause(ScanStopPause)) {
        ClosePort(probe);
        return false;
    }
    PurgePort(probe);
    if (!pause(ScanPurgePause)) {
        ClosePort(probe);
        return false;
    }
    SendPacket(probe, CmdIdentify);
    ReplyBuffer reply;
    if (ReadReply(probe, reply, CommandIdentify, IdentifyTimeout)) {
        ClosePort(probe);
        const quint8 id = ReplyDeviceId(reply);
        // A device of a kind that is already up keeps its link: a second interface (or receiver)
        // on another port would otherwise replace the working one on every scan.
        if (id == DeviceIdInterface && l_.InterfaceState == StateNoDevice) {
            if (env_.openPort(l_.InterfaceLink, port)) {
                l_.Serial = port;
                PurgePort(l_.InterfaceLink);
                l_.HardwareType = 1;
                l_.InterfaceState = StateIdentified;
            }
        } else if (id == DeviceIdReceiver && l_.ReceiverState == StateNoDevice) {
            if (env_.openPort(l_.ReceiverLink, port)) {
                l_.Serial2 = port;
                PurgePort(l_.ReceiverLink);
                l_.ReceiverState = StateIdentified;
            }
        }
    }
    ClosePort(probe);
    return true;
}

// --- Tick ------------------------------------------------------------------------------------

bool SensorPoller::tick()
{
    ++ticks_;
    bool interfaceOk = false;
    bool receiverOk = false;

    scanDecision();
    if (stopping())
        return false;

    if (!LinkOpen(l_.InterfaceLink)) {
        l_.InterfaceState = StateNoDevice;
        ++l_.InterfaceFailures;
    }
    if (l_.AquisicaoFC && !LinkOpen(l_.ReceiverLink)) {
        l_.ReceiverState = StateNoDevice;
        ++l_.ReceiverFailures;
    }

    // A device may pass several states in one tick: the steps run in this order.
    const std::function<void()> steps[] = {
        [&] { identify(false); },
        [&] { identify(true); },
        [&] { configure(false); },
        [&] { configure(true); },
        [&] { start(false); },
        [&] { start(true); },
        [&] { readInterfaceData(interfaceOk); },
        [&] { readReceiverData(receiverOk); },
    };
    for (const auto &step : steps) {
        if (stopping())
            return false;
        step();
    }
    if (stopping())
        return false;

    // The text-line hardware is failed once more on every tick, so one failed tick drops it.
    if (l_.HardwareType == 2)
        ++l_.InterfaceFailures;
    if (l_.InterfaceFailures > 1) {
        ClosePort(l_.InterfaceLink);
        l_.InterfaceState = StateNoDevice;
    }
    showInterfacePictures(interfaceOk);
    if (l_.ReceiverFailures > 1) {
        l_.ReceiverState = StateNoDevice;
        ClosePort(l_.ReceiverLink);
    }
    showReceiverPictures(receiverOk);
    return true;
}

void SensorPoller::scanDecision()
{
    if (!scanNeeded()) {
        interval_ = BothPresentInterval;
        return;
    }
    if (l_.InterfaceState == StateNoDevice)
        ClosePort(l_.InterfaceLink);
    if (l_.AquisicaoFC && l_.ReceiverState == StateNoDevice)
        ClosePort(l_.ReceiverLink);
    PortScan();
    if (stopping())
        return; // a scan cut short says nothing about the devices
    // Both needed devices missing: look less often, 1000 -> 4000 -> 7000 -> 10000 ms.
    if (l_.InterfaceState == StateNoDevice && l_.AquisicaoFC && l_.ReceiverState == StateNoDevice &&
        interval_ < IntervalGrowthLimit)
        interval_ += IntervalStep;
}

// A command that cannot be written counts as a failed step. A port whose device has gone (an
// adapter unplugged, the simulator ended) may still report itself open while refusing every
// write; without the count the device would stay in its state for good instead of being dropped
// and found again by a later scan.
static bool sendCounted(const std::unique_ptr<SerialLink> &link, const QByteArray &packet,
                        int &failures)
{
    if (SendPacket(link, packet))
        return true;
    ++failures;
    return false;
}

// One step of bringing a device up: in state `from`, purge, pause, send `packet` and wait for
// the reply to `command`; a reply that `accepted` takes (any, without it) moves the device to
// `from + 1` with its failures cleared, anything else is one more failure. True when the device
// moved on.
bool SensorPoller::bringUpStep(bool receiver, quint8 from, int pauseMs, const QByteArray &packet,
                               quint8 command, int timeoutMs,
                               const std::function<bool(const ReplyBuffer &)> &accepted)
{
    auto &link = receiver ? l_.ReceiverLink : l_.InterfaceLink;
    quint8 &state = receiver ? l_.ReceiverState : l_.InterfaceState;
    int &failures = receiver ? l_.ReceiverFailures : l_.InterfaceFailures;
    if (state != from)
        return false;
    PurgePort(link);
    if (!pause(pauseMs))
        return false;
    if (!sendCounted(link, packet, failures))
        return false;
    ReplyBuffer reply;
    if (ReadReply(link, reply, command, timeoutMs) && (!accepted || accepted(reply))) {
        state = quint8(from + 1);
        failures = 0;
        return true;
    }
    ++failures;
    return false;
}

void SensorPoller::identify(bool receiver)
{
    const quint8 id = receiver ? DeviceIdReceiver : DeviceIdInterface;
    bringUpStep(receiver, StateChosen, 200, CmdIdentify, CommandIdentify, IdentifyTimeout,
                [id](const ReplyBuffer &reply) { return ReplyDeviceId(reply) == id; });
}

void SensorPoller::configure(bool receiver)
{
    bringUpStep(receiver, StateIdentified, 250,
                receiver ? CmdConfigureReceiver : CmdConfigureInterface, CommandConfigure,
                ConfigureTimeout);
}

void SensorPoller::start(bool receiver)
{
    if (bringUpStep(receiver, StateConfigured, 200, CmdStart, CommandStart, StartTimeout))
        pause(receiver ? 200 : 250);
}

void SensorPoller::readInterfaceData(bool &interfaceOk)
{
    if (l_.InterfaceState != StateStreaming)
        return;
    ReplyBuffer reply;
    if (ReadReply(l_.InterfaceLink, reply, CommandData, InterfaceDataTimeout)) {
        // Count 0: present but the sensor is not counting.
        l_.InterfacePictures.setFlag(StatusPicture::Orange, ContagemZero(reply));
        l_.InterfacePictures.setFlag(StatusPicture::Green,
                                     !l_.InterfacePictures.testFlag(StatusPicture::Orange));
        PurgePort(l_.InterfaceLink);
        interfaceOk = true;
        l_.InterfaceFailures = 0;
    } else {
        ++l_.InterfaceFailures;
    }
}

void SensorPoller::readReceiverData(bool &receiverOk)
{
    if (l_.ReceiverState != StateStreaming)
        return;
    ReplyBuffer reply;
    if (ReadReply(l_.ReceiverLink, reply, 0, ReceiverDataTimeout) &&
        ReplyCommand(reply) == CommandData) {
        l_.ReceiverPictures |= StatusPicture::Green;
        l_.ReceiverPictures &= ~StatusPictures(StatusPicture::Orange);
        PurgePort(l_.ReceiverLink);
        receiverOk = true;
        l_.ReceiverFailures = 0;
        return;
    }
    // No data: is the receiver still there? Then stop it; the next tick starts it again.
    PurgePort(l_.ReceiverLink);
    if (!pause(200))
        return;
    SendPacket(l_.ReceiverLink, CmdIdentify);
    if (ReadReply(l_.ReceiverLink, reply, CommandIdentify, IdentifyTimeout) &&
        ReplyDeviceId(reply) == DeviceIdReceiver) {
        l_.ReceiverPictures |= StatusPicture::Orange;
        l_.ReceiverPictures &= ~StatusPictures(StatusPicture::Green);
        receiverOk = true;
        l_.ReceiverFailures = 0;
    } else {
        ++l_.ReceiverFailures;
    }
    if (!pause(200))
        return;
    SendPacket(l_.ReceiverLink, CmdStop);
    l_.ReceiverState = StateConfigured;
}

void SensorPoller::showInterfacePictures(bool interfaceOk)
{
    if (interfaceOk) {
        l_.InterfacePictures &= ~StatusPictures(StatusPicture::Red);
    } else {
        l_.InterfacePictures |= StatusPicture::Red;
        l_.InterfacePictures &= ~StatusPictures(StatusPicture::Green | StatusPicture::Orange);
    }
}

void SensorPoller::showReceiverPictures(bool receiverOk)
{
    StatusPictures &p = l_.ReceiverPictures;
    if (l_.AquisicaoFC) {
        p &= ~StatusPictures(StatusPicture::Black);
        if (receiverOk) {
            p &= ~StatusPictures(StatusPicture::Red);
        } else {
            p |= StatusPicture::Red;
            p &= ~StatusPictures(StatusPicture::Green | StatusPicture::Orange);
        }
    } else {
        p |= StatusPicture::Black;
        p &= ~StatusPictures(StatusPicture::Green | StatusPicture::Orange);
    }
}
