#include "device/sim/device_model.h"

#include "device/packets.h"
#include "device/serial_link.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int SteepSeconds = 300; // the steep rise after the break lasts five minutes
constexpr int BreathSeconds = 4;  // one breath, the span of one random factor
constexpr quint8 ErrorUnknownCommand = 0xF1;
constexpr quint8 ErrorReplyCommand = 0xF2;
constexpr int HostPacketMaxData = 16; // anything longer from the host is line garbage

quint64 splitMix64(quint64 &state)
{
    quint64 z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The factor of the breath the second falls in: 1 + sd * z, z the centred sum of four uniform
// numbers scaled to unit variance (close to normal, never beyond 2 sqrt 3, so the ventilation
// stays positive).
double breathFactor(int second, const SimPhysiology &person)
{
    const double sd = SimBreathVariation(person);
    if (sd <= 0)
        return 1.0;
    quint64 state = (quint64(person.seed) << 32) ^ quint64(std::max(second - 1, 0) / BreathSeconds);
    double sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += double(splitMix64(state) >> 11) * 0x1.0p-53;
    return 1.0 + sd * (sum - 2.0) * std::sqrt(3.0);
}

int breakSecond(const SimPhysiology &person)
{
    return std::clamp(person.breakSecond, SimMinBreakSecond, SimMaxBreakSecond);
}
} // namespace

double SimBreathVariation(int noiseLevel)
{
    static constexpr double variation[SimMaxNoiseLevel + 1] = {0.0, 0.015, 0.025, 0.035};
    return variation[std::clamp(noiseLevel, 0, SimMaxNoiseLevel)];
}

double SimBreathVariation(const SimPhysiology &person)
{
    if (!person.realistic)
        return SimBreathVariation(person.noiseLevel);
    static constexpr double variation[SimMaxNoiseLevel + 1] = {0.0, 0.06, 0.10, 0.14};
    return variation[std::clamp(person.noiseLevel, 0, SimMaxNoiseLevel)];
}

namespace
{
int stageSeconds(const SimPhysiology &person)
{
    return std::clamp(person.stageSeconds, 1, 3600);
}

int pauseSeconds(const SimPhysiology &person)
{
    return std::clamp(person.pauseSeconds, 0, 3600);
}

// A smooth hinge: 0 well before z = 0, z well after, turning over a width of w.
double curva(double z, double w)
{
    const double r = z / w;
    return r > 30 ? z : w * std::log1p(std::exp(r));
}

// Demand units the ventilation turns over (a third of a minute of ramp: about 20 s).
constexpr double LarguraCurva = 1.0 / 3;
constexpr double VentilacaoRepouso = 10.0;   // l/min
constexpr double VentilacaoPorDemanda = 2.5; // l/min per unit, below VT1
constexpr double FcRepouso = 60.0;
constexpr double FcSubida = 130.0; // to the peak, at VT2 + 5 minutes
constexpr double FcMaxima = 200.0;

// The uptake a break lies at: the highest the uptake has reached by the break's second (after a
// pause it first has to climb back to where the stage before the pause had taken it).
double nivelQuebra(int b, const SimPhysiology &person, double tau)
{
    double nivel = SimUptake(b, person, tau);
    const int s = stageSeconds(person);
    const int ciclo = s + pauseSeconds(person);
    if (ciclo > s)
        for (int k = 0; double(k) * ciclo + s <= b && k <= SimMaxBreakSecond / ciclo; ++k)
            nivel = std::max(nivel, SimUptake(double(k) * ciclo + s, person, tau));
    return nivel;
}

double ventilacaoRealista(double t, const SimPhysiology &person)
{
    const double tau = std::clamp(person.tauSeconds, 1, 600);
    const double x = SimUptake(t, person, tau);
    const int b2 = breakSecond(person);
    const int b1 = SimFirstBreakSecond(person);
    double ve = VentilacaoRepouso + VentilacaoPorDemanda * x;
    if (b1 > 0)
        ve += VentilacaoPorDemanda * (person.slopeAfterFirst - 1) *
              curva(x - nivelQuebra(b1, person, tau), LarguraCurva);
    ve += VentilacaoPorDemanda * (person.slopeAfterSecond - std::max(person.slopeAfterFirst, 1.0)) *
          curva(x - nivelQuebra(b2, person, tau), LarguraCurva);
    return ve;
}
} // namespace

double SimDemand(double second, const SimPhysiology &person)
{
    if (second < 0)
        return 0;
    const int s = stageSeconds(person);
    const int ciclo = s + pauseSeconds(person);
    const double k = std::floor(second / ciclo);
    if (second - k * ciclo >= s)
        return 0;
    return (k + 1) * s / 60.0;
}

double SimUptake(double second, const SimPhysiology &person, double tauSeconds)
{
    // A sum of first-order responses to every change of the demand up to the second (the demand
    // changes at the start of every stage and of every pause).
    if (second <= 0)
        return 0;
    const int s = stageSeconds(person);
    const int p = pauseSeconds(person);
    const int ciclo = s + p;
    const double tau = std::max(tauSeconds, 1.0);
    const double resposta = [&] {
        double soma = 0;
        for (int k = 0; k <= SimMaxBreakSecond / ciclo && k * double(ciclo) < second; ++k) {
            const double inicio = double(k) * ciclo;
            const double nivel = (k + 1) * s / 60.0;
            const double antes = p > 0 ? 0.0 : k * s / 60.0;
            soma += (nivel - antes) * (1 - std::exp(-(second - inicio) / tau));
            if (p > 0 && inicio + s < second)
                soma -= nivel * (1 - std::exp(-(second - inicio - s) / tau));
        }
        return soma;
    }();
    return resposta;
}

int SimBreakOnset(const SimPhysiology &person, int which)
{
    const int b = which == 1 ? SimFirstBreakSecond(person) : breakSecond(person);
    if (b <= 0 || !person.realistic)
        return b;
    const double tau = std::clamp(person.tauSeconds, 1, 600);
    const double nivel = nivelQuebra(b, person, tau);
    for (int s = 0; s <= b; ++s)
        if (SimUptake(s, person, tau) >= nivel - 1e-9)
            return s;
    return b;
}

int SimFirstBreakSecond(const SimPhysiology &person)
{
    const int b2 = breakSecond(person);
    const int b1 = person.firstBreakSecond > 0 ? person.firstBreakSecond : b2 * 3 / 5;
    return b1 < b2 ? b1 : 0;
}

double SimVentilation(int second, const SimPhysiology &person)
{
    if (person.realistic)
        return ventilacaoRealista(std::max(second, 0), person) * breathFactor(second, person);
    const double t = std::max(second, 0);
    const double b = breakSecond(person);
    const double atBreak = 10.0 + 25.0 * b / 600; // 10 l/min at rest, 25 more every 10 minutes
    const double peak = atBreak + 75.0;
    double ve = 0;
    if (t <= b)
        ve = 10.0 + 25.0 * t / 600;
    else if (t <= b + SteepSeconds)
        ve = atBreak + 75.0 * (t - b) / SteepSeconds;
    else
        ve = std::min(peak + 20.0, peak + 20.0 * (t - b - SteepSeconds) / 300.0);
    return ve * breathFactor(second, person);
}

int SimHeartRate(int second, const SimPhysiology &person)
{
    if (person.realistic) {
        const double tau = std::clamp(person.heartTauSeconds, 1, 600);
        const int ciclo = stageSeconds(person) + pauseSeconds(person);
        const double pico = (std::floor(double(breakSecond(person) + SteepSeconds) / ciclo) + 1) *
                            stageSeconds(person) / 60.0;
        const double fc = FcRepouso + FcSubida * SimUptake(std::max(second, 0), person, tau) /
                                          std::max(pico, 0.1);
        return int(std::lround(std::min(fc, FcMaxima)));
    }
    const int peakSecond = breakSecond(person) + SteepSeconds;
    const double t = std::clamp(second, 0, peakSecond);
    return int(std::lround(60.0 + 130.0 * t / peakSecond));
}

QString SimType2Line(int pulses)
{
    // "LIMIAR  " (characters 1-8), the number right-aligned in characters 9-13, then a marker.
    return QStringLiteral("LIMIAR  %1P").arg(std::clamp(pulses, 0, 99999), 5);
}

DeviceModel::DeviceModel(DeviceKind kind) : m_kind(kind) {}

quint8 DeviceModel::deviceId() const
{
    return m_kind == DeviceKind::Interface ? DeviceIdInterface : DeviceIdReceiver;
}

void DeviceModel::setFaults(const SimFaults &faults)
{
    m_faults = faults;
}

void DeviceModel::setBaud(int baud)
{
    m_baud = baud;
}

bool DeviceModel::lineOk() const
{
    return m_baud <= 0 || m_baud == (m_faults.type2 ? Type2Baud : DefaultBaud);
}

QByteArray DeviceModel::receive(const QByteArray &bytes)
{
    if (m_faults.type2 || !lineOk()) {
        m_input.clear();
        return {};
    }
    m_input.append(bytes);
    QByteArray out;
    for (;;) {
        const qsizetype start = m_input.indexOf(char(PacketStart));
        if (start < 0) {
            m_input.clear();
            break;
        }
        m_input.remove(0, start);
        if (m_input.size() <= PacketLengthOffset)
            break;
        const int n = quint8(m_input.at(PacketLengthOffset));
        if (n > HostPacketMaxData) {
            m_input.remove(0, 1);
            continue;
        }
        const int total = PacketDataOffset + n + 2;
        if (m_input.size() < total)
            break;
        const QByteArray body = m_input.mid(1, PacketDataOffset - 1 + n);
        const bool ok = quint8(m_input.at(total - 2)) == PacketChecksum(body) &&
                        quint8(m_input.at(total - 1)) == PacketEnd;
        if (!ok) {
            m_input.remove(0, 1);
            continue;
        }
        const quint8 command = quint8(m_input.at(PacketCommandOffset));
        m_input.remove(0, total);
        ++m_commandCount[command];
        out.append(answer(command));
    }
    return out;
}

QByteArray DeviceModel::answer(quint8 command)
{
    switch (command) {
    case CommandStop:
        m_streaming = false;
        return {}; // stop is never answered
    case CommandIdentify:
    case CommandConfigure:
    case CommandStart:
        break;
    default:
        return m_faults.silent ? QByteArray() : frame(ErrorUnknownCommand, QByteArray(1, '\x01'));
    }
    if (command == CommandConfigure)
        m_configured = true;
    if (command == CommandStart) {
        m_streaming = true;
        m_sinceStart = 0;
        restartExercise();
    }
    if (m_faults.silent)
        return {};
    if (command == CommandIdentify && m_commandCount[CommandIdentify] <= m_faults.identifiesIgnored)
        return {};
    const QByteArray data =
        command == CommandIdentify ? QByteArray(1, char(deviceId())) : QByteArray();
    switch (m_faults.replyFault) {
    case SimReplyFault::None:
        return frame(command, data);
    case SimReplyFault::BadChecksum:
        return frame(command, data, true);
    case SimReplyFault::BadEndByte:
        return frame(command, data, false, true);
    case SimReplyFault::ErrorCommand:
        return frame(ErrorReplyCommand, QByteArray(1, '\x01'));
    case SimReplyFault::Overlong:
        return frame(command, data + QByteArray(PacketMaxData + 1 - data.size(), '\0'));
    }
    return {};
}

QByteArray DeviceModel::frame(quint8 command, const QByteArray &data, bool spoilChecksum,
                              bool spoilEnd) const
{
    QByteArray packet = BuildPacket(command, data);
    if (spoilChecksum)
        packet[packet.size() - 2] = char(quint8(packet.at(packet.size() - 2)) + 1);
    if (spoilEnd)
        packet[packet.size() - 1] = char(PacketEnd - 1);
    return line(noise() + packet);
}

QByteArray DeviceModel::noise() const
{
    static const char pattern[] = {'\x33', '\x44', '\x55', '\x00', '\xFF', '\x0F', '\xC0', '\x0B'};
    QByteArray bytes;
    for (int i = 0; i < m_faults.noiseBytes; ++i)
        bytes.append(pattern[(i + m_dataSent) % int(sizeof pattern)]);
    return bytes;
}

QByteArray DeviceModel::line(QByteArray bytes) const
{
    if (!lineOk()) // wrong baud rate: every byte arrives mangled
        for (char &c : bytes)
            c = char(quint8(c) ^ 0xA5);
    return bytes;
}

bool DeviceModel::emitting() const
{
    if (m_faults.silent)
        return false;
    if (m_faults.type2)
        return true;
    return m_streaming &&
           (m_faults.stopStreamingAfter <= 0 || m_sinceStart < m_faults.stopStreamingAfter);
}

QByteArray DeviceModel::nextData()
{
    if (!emitting())
        return {};
    ++m_second;
    ++m_sinceStart;
    ++m_dataSent;
    if (m_faults.type2) {
        m_countCarry +=
            SimVentilation(m_second, m_faults.physiology) / 60.0 / m_faults.litresPerPulse;
        const int pulses = int(m_countCarry);
        m_countCarry -= pulses;
        return line(noise() + (SimType2Line(pulses) + QStringLiteral("\r\n")).toLatin1());
    }
    QByteArray packet = m_kind == DeviceKind::Interface ? interfacePacket() : receiverPacket();
    const bool spoil = m_faults.badChecksumEvery > 0 && m_dataSent % m_faults.badChecksumEvery == 0;
    if (spoil)
        packet[packet.size() - 2] = char(quint8(packet.at(packet.size() - 2)) + 1);
    return line(noise() + packet);
}

QByteArray DeviceModel::interfacePacket()
{
    // Two sensor counts make one pulse of litresPerPulse litres.
    m_countCarry +=
        2.0 * SimVentilation(m_second, m_faults.physiology) / 60.0 / m_faults.litresPerPulse;
    const int counts = std::min(int(m_countCarry), 0xFFFF);
    m_countCarry -= counts;
    const quint16 c = m_faults.zeroCount ? 0 : quint16(counts);
    const quint16 seq = quint16(m_second);
    QByteArray data;
    data.append(char(c >> 8)).append(char(c & 0xFF));
    data.append(char(seq >> 8)).append(char(seq & 0xFF)); // not read by the program
    return BuildPacket(CommandData, data);
}

QByteArray DeviceModel::receiverPacket()
{
    const int period = int(std::lround(60000.0 / SimHeartRate(m_second, m_faults.physiology)));
    const quint16 a = quint16(period / 2);
    const quint16 b = quint16(period - a);
    QByteArray data;
    data.append(char(a >> 8)).append(char(a & 0xFF));
    data.append(char(b >> 8)).append(char(b & 0xFF));
    return BuildPacket(CommandData, data);
}

void DeviceModel::restartExercise()
{
    m_second = 0;
    // A breath is already under way: the first packet carries one count. At rest and one litre
    // per pulse the sensor gives a count only every third second, and the idle status poller
    // purges after each packet it reads, so without it the interface would always look present
    // but not receiving data (count 0).
    m_countCarry = 1.0;
}

int DeviceModel::commandsReceived(quint8 command) const
{
    return m_commandCount[command];
}

void DeviceModel::reset()
{
    m_input.clear();
    m_streaming = false;
    m_configured = false;
    m_second = 0;
    m_sinceStart = 0;
    m_dataSent = 0;
    m_countCarry = 0.0;
    std::fill(std::begin(m_commandCount), std::end(m_commandCount), 0);
}
