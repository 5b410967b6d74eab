#include "device/poller.h"

#include "core/settings.h"
#include "device/link_factory.h"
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
    s.HardwareLimiar = HardwareTypeFromNumber(Settings::lerHardwareLimiar());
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
    m_interface.m_port = s.Serial;
    m_receiver.m_port = s.Serial2;
    m_hardwareType = s.HardwareLimiar;
    m_aquisicaoFC = s.AquisicaoFC;
}

DeviceSettings DeviceLinks::settings() const
{
    DeviceSettings s;
    s.Serial = m_interface.m_port;
    s.Serial2 = m_receiver.m_port;
    s.HardwareLimiar = m_hardwareType;
    s.AquisicaoFC = m_aquisicaoFC;
    return s;
}

void StoreScanResult(const DeviceLinks &l)
{
    if (l.m_interface.m_state != DeviceState::NoDevice) {
        Settings::gravarSerial(l.m_interface.m_port);
        Settings::gravarHardwareLimiar(HardwareTypeNumber(l.m_hardwareType));
    }
    if (l.m_receiver.m_state != DeviceState::NoDevice)
        Settings::gravarSerial2(l.m_receiver.m_port);
}

SensorPoller::SensorPoller(DeviceLinks &links, Environment env)
    : m_links(links), m_env(std::move(env))
{
    if (!m_env.listPorts)
        m_env.listPorts = ListSerialPortNames;
    if (!m_env.wait)
        m_env.wait = [](int ms) { QThread::msleep(ms); };
    if (!m_env.openPort)
        m_env.openPort = [](std::unique_ptr<SerialLink> &link, const QString &port) {
            return OpenPort(link, port) == PortStatus::Open;
        };
    if (!m_env.storeScanResult)
        m_env.storeScanResult = StoreScanResult;
}

bool SensorPoller::pause(int ms)
{
    if (stopping())
        return false;
    m_env.wait(ms);
    return !stopping();
}

bool SensorPoller::scanNeeded() const
{
    return m_links.m_interface.m_state == DeviceState::NoDevice ||
           (m_links.m_aquisicaoFC && m_links.m_receiver.m_state == DeviceState::NoDevice);
}

// --- Port scan -------------------------------------------------------------------------------

void SensorPoller::PortScan()
{
    Device &interface = m_links.m_interface;
    Device &receiver = m_links.m_receiver;
    const QStringList ports = m_env.listPorts();
    // From the last port to the first, until both devices are there.
    for (qsizetype i = ports.size() - 1; i >= 0; --i) {
        if (interface.m_state != DeviceState::NoDevice && receiver.m_state != DeviceState::NoDevice)
            break;
        if (stopping())
            break;
        const QString &port = ports.at(i);
        if (interface.m_state != DeviceState::NoDevice && port == interface.m_port)
            continue;
        if (receiver.m_state != DeviceState::NoDevice && port == receiver.m_port)
            continue;
        probePort(port);
    }
    m_env.storeScanResult(m_links);
}

// Asks the device on `port` who it is and takes it as the interface or the receiver. False
// when the probe was cut short because polling was switched off.
bool SensorPoller::probePort(const QString &port)
{
    std::unique_ptr<SerialLink> probe;
    if (!m_env.openPort(probe, port))
        return true;
    SendPacket(probe, CmdStop);
    if (!pause(ScanStopPause)) {
        ClosePort(probe);
        return false;
    }
    const Request identify =
        CommandRequest(CmdIdentify, CommandIdentify, IdentifyTimeout, ScanPurgePause);
    ReplyBuffer reply{};
    const ExchangeResult result =
        Exchange(probe, identify, reply, [this](int ms) { return pause(ms); });
    ClosePort(probe);
    if (result == ExchangeResult::Interrupted)
        return false;
    if (result != ExchangeResult::Answered)
        return true;
    // A device of a kind that is already up keeps its link: a second interface (or receiver) on
    // another port would otherwise replace the working one on every scan.
    const quint8 id = ReplyDeviceId(reply);
    Device *found = nullptr;
    if (id == DeviceIdInterface)
        found = &m_links.m_interface;
    else if (id == DeviceIdReceiver)
        found = &m_links.m_receiver;
    if (!found || found->m_state != DeviceState::NoDevice)
        return true;
    if (m_env.openPort(found->m_link, port)) {
        found->m_port = port;
        PurgePort(found->m_link);
        if (found == &m_links.m_interface)
            m_links.m_hardwareType = HardwareType::Packets;
        found->m_state = DeviceState::Identified;
    }
    return true;
}

// --- Tick ------------------------------------------------------------------------------------

bool SensorPoller::tick()
{
    ++m_ticks;
    bool interfaceOk = false;
    bool receiverOk = false;
    Device &interface = m_links.m_interface;
    Device &receiver = m_links.m_receiver;

    scanDecision();
    if (stopping())
        return false;

    if (!interface.linkOpen()) {
        interface.m_state = DeviceState::NoDevice;
        ++interface.m_failures;
    }
    if (m_links.m_aquisicaoFC && !receiver.linkOpen()) {
        receiver.m_state = DeviceState::NoDevice;
        ++receiver.m_failures;
    }

    // A device may pass several states in one tick: the steps run in this order.
    const std::function<void()> steps[] = {
        [&] { identify(DeviceKind::Interface); },  [&] { identify(DeviceKind::Receiver); },
        [&] { configure(DeviceKind::Interface); }, [&] { configure(DeviceKind::Receiver); },
        [&] { start(DeviceKind::Interface); },     [&] { start(DeviceKind::Receiver); },
        [&] { readInterfaceData(interfaceOk); },   [&] { readReceiverData(receiverOk); },
    };
    for (const auto &step : steps) {
        if (stopping())
            return false;
        step();
    }
    if (stopping())
        return false;

    // The text-line hardware is failed once more on every tick, so one failed tick drops it.
    if (m_links.m_hardwareType == HardwareType::TextLines)
        ++interface.m_failures;
    if (interface.m_failures > 1) {
        ClosePort(interface.m_link);
        interface.m_state = DeviceState::NoDevice;
    }
    showInterfacePictures(interfaceOk);
    if (receiver.m_failures > 1) {
        receiver.m_state = DeviceState::NoDevice;
        ClosePort(receiver.m_link);
    }
    showReceiverPictures(receiverOk);
    return true;
}

void SensorPoller::scanDecision()
{
    if (!scanNeeded()) {
        m_interval = BothPresentInterval;
        return;
    }
    Device &interface = m_links.m_interface;
    Device &receiver = m_links.m_receiver;
    if (interface.m_state == DeviceState::NoDevice)
        ClosePort(interface.m_link);
    if (m_links.m_aquisicaoFC && receiver.m_state == DeviceState::NoDevice)
        ClosePort(receiver.m_link);
    PortScan();
    if (stopping())
        return; // a scan cut short says nothing about the devices
    // Both needed devices missing: look less often, 1000 -> 4000 -> 7000 -> 10000 ms.
    if (interface.m_state == DeviceState::NoDevice && m_links.m_aquisicaoFC &&
        receiver.m_state == DeviceState::NoDevice && m_interval < IntervalGrowthLimit)
        m_interval += IntervalStep;
}

// One step of bringing a device up: in state `from`, the exchange `request`; an answer moves the
// device to the next state with its failures cleared, anything else is one more failure. A
// command that cannot be written counts as a failed step too: a port whose device has gone (an
// adapter unplugged, the simulator ended) may still report itself open while refusing every
// write; without the count the device would stay in its state for good instead of being dropped
// and found again by a later scan. True when the device moved on.
bool SensorPoller::bringUpStep(DeviceKind kind, DeviceState from, const Request &request)
{
    Device &device = m_links.device(kind);
    if (device.m_state != from)
        return false;
    const ExchangeResult result =
        Exchange(device.m_link, request, [this](int ms) { return pause(ms); });
    if (result == ExchangeResult::Answered) {
        device.m_state = DeviceState(quint8(from) + 1);
        device.m_failures = 0;
        return true;
    }
    if (ExchangeFailed(result))
        ++device.m_failures;
    return false;
}

void SensorPoller::identify(DeviceKind kind)
{
    const quint8 id = kind == DeviceKind::Receiver ? DeviceIdReceiver : DeviceIdInterface;
    bringUpStep(kind, DeviceState::Chosen, IdentifyRequest(id, IdentifyTimeout, 200));
}

void SensorPoller::configure(DeviceKind kind)
{
    const QByteArray &packet =
        kind == DeviceKind::Receiver ? CmdConfigureReceiver : CmdConfigureInterface;
    bringUpStep(kind, DeviceState::Identified,
                CommandRequest(packet, CommandConfigure, ConfigureTimeout, 250));
}

void SensorPoller::start(DeviceKind kind)
{
    if (bringUpStep(kind, DeviceState::Configured,
                    CommandRequest(CmdStart, CommandStart, StartTimeout, 200)))
        pause(kind == DeviceKind::Receiver ? 200 : 250);
}

void SensorPoller::readInterfaceData(bool &interfaceOk)
{
    Device &interface = m_links.m_interface;
    if (interface.m_state != DeviceState::Streaming)
        return;
    ReplyBuffer reply;
    if (ReadReply(interface.m_link, reply, CommandData, InterfaceDataTimeout) ==
        ReplyStatus::Received) {
        // Count 0: present but the sensor is not counting.
        interface.m_pictures.setFlag(StatusPicture::Orange, ContagemZero(reply));
        interface.m_pictures.setFlag(StatusPicture::Green,
                                     !interface.m_pictures.testFlag(StatusPicture::Orange));
        PurgePort(interface.m_link);
        interfaceOk = true;
        interface.m_failures = 0;
    } else {
        ++interface.m_failures;
    }
}

void SensorPoller::readReceiverData(bool &receiverOk)
{
    Device &receiver = m_links.m_receiver;
    if (receiver.m_state != DeviceState::Streaming)
        return;
    ReplyBuffer reply;
    if (ReadReply(receiver.m_link, reply, 0, ReceiverDataTimeout) == ReplyStatus::Received &&
        ReplyCommand(reply) == CommandData) {
        receiver.m_pictures |= StatusPicture::Green;
        receiver.m_pictures &= ~StatusPictures(StatusPicture::Orange);
        PurgePort(receiver.m_link);
        receiverOk = true;
        receiver.m_failures = 0;
        return;
    }
    // No data: is the receiver still there? Then stop it; the next tick starts it again.
    const ExchangeResult result =
        Exchange(receiver.m_link, IdentifyRequest(DeviceIdReceiver, IdentifyTimeout, 200),
                 [this](int ms) { return pause(ms); });
    if (result == ExchangeResult::Interrupted)
        return;
    if (result == ExchangeResult::Answered) {
        receiver.m_pictures |= StatusPicture::Orange;
        receiver.m_pictures &= ~StatusPictures(StatusPicture::Green);
        receiverOk = true;
        receiver.m_failures = 0;
    } else {
        ++receiver.m_failures;
    }
    if (!pause(200))
        return;
    SendPacket(receiver.m_link, CmdStop);
    receiver.m_state = DeviceState::Configured;
}

void SensorPoller::showInterfacePictures(bool interfaceOk)
{
    StatusPictures &p = m_links.m_interface.m_pictures;
    if (interfaceOk) {
        p &= ~StatusPictures(StatusPicture::Red);
    } else {
        p |= StatusPicture::Red;
        p &= ~StatusPictures(StatusPicture::Green | StatusPicture::Orange);
    }
}

void SensorPoller::showReceiverPictures(bool receiverOk)
{
    StatusPictures &p = m_links.m_receiver.m_pictures;
    if (m_links.m_aquisicaoFC) {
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
