#pragma once
// Model of the two serial devices for the simulator: the threshold interface (id 25) and the
// heart-rate receiver (id 41). Pure logic without time or threads: it takes the bytes the host
// sends, returns the bytes the device answers, and hands out one data item (a data packet, or a
// text line for the type-2 hardware) each time the transport says one is due. The in-process
// virtual link and the pseudo-terminal server of ventrix-sim both drive this same model.
//
// The simulated person exercises on a clock of data packets: packet k carries second k of the
// exercise. The clock starts again at every CmdStart and every purge of the port, which the
// program does when a test starts (and the idle poller after each read), so a test always meets
// a person who starts from rest, and a run at full speed is deterministic.
#include "device/packets.h"

#include <QByteArray>
#include <QString>

// How the device spoils its replies to commands (identify, configure, start).
enum class SimReplyFault {
    None,
    BadChecksum,  // checksum off by one
    BadEndByte,   // 0x0E instead of 0x0F
    ErrorCommand, // error reply (command 0xF2, code 1) instead of the answer
    Overlong,     // announces 9 data bytes, more than the reply buffer takes
};

// The simulated person. Ventilation rises gently with the exercise until the break, then three
// times as steeply for five minutes, then slowly to a ceiling; the heart rate rises in a straight
// line from rest to its peak at the end of the steep rise. The break is the intensity the
// person's ventilatory threshold lies at: moving it stretches or shortens the whole response.
// Breath-to-breath variation scales the ventilation of each 4-second breath by a random factor
// (a fixed sequence for a seed, so a run is reproducible).
//
// The realistic person (`realistic`): the exercise follows a protocol of stages of
// `stageSeconds` (ramps as 1-minute or shorter stages), each demanding as much more as its
// length (one unit of demand per minute on average, whatever the stage length), optionally with
// `pauseSeconds` at zero load after every stage. Oxygen uptake follows the demand with first-order
// kinetics (time constant `tauSeconds`); ventilation is proportional to it with a first break
// (VT1, at `firstBreakSecond`: extra ventilation for buffered CO2) and a second, steeper one (VT2,
// at `breakSecond`: respiratory compensation), each turning over about twenty seconds. The heart
// rate follows the demand with its own kinetics (`heartTauSeconds`). Breath-to-breath variation
// of 6, 10 or 14 % at noise levels 1..3.
struct SimPhysiology {
    int breakSecond = 600; // exercise second of the ventilatory break (VT2 when realistic)
    int noiseLevel = 0;    // breath-to-breath variation: 0 none, 1..3 = 1.5, 2.5, 3.5 %
    quint32 seed = 1;      // of the breath-to-breath variation
    bool realistic = false;
    int firstBreakSecond = 0;      // VT1; 0: 60 % of breakSecond; beyond breakSecond: none
    int tauSeconds = 40;           // oxygen uptake time constant
    int heartTauSeconds = 60;      // heart-rate time constant
    int stageSeconds = 60;         // 1 .. 3600
    int pauseSeconds = 0;          // zero load after every stage
    double slopeAfterFirst = 1.4;  // ventilation per demand after VT1 / before it
    double slopeAfterSecond = 3.5; // after VT2 / before VT1
};
constexpr int SimMinBreakSecond = 30;
constexpr int SimMaxBreakSecond = 86400; // the longest test there can be (1440 x 60 s)
constexpr int SimMaxNoiseLevel = 3;

struct SimFaults {
    bool silent = false;        // answers nothing and sends nothing
    int noiseBytes = 0;         // bytes of line noise (never 0x0A) before every packet
    int badChecksumEvery = 0;   // every n-th data packet has a wrong checksum (0 = never)
    bool zeroCount = false;     // the interface sends count 0 (sensor not breathing)
    int stopStreamingAfter = 0; // streaming stops after n data packets per CmdStart (0 = never);
                                // the device keeps answering commands
    bool type2 = false; // older text-line interface: streams 14-character lines at 19200 baud,
                        // ignores commands
    SimReplyFault replyFault = SimReplyFault::None;
    int identifiesIgnored = 0;   // the first n identify commands since the power cycle go
                                 // unanswered (a receiver slow to wake up)
    double litresPerPulse = 1.0; // sensor calibration the ventilation model is expressed in
    SimPhysiology physiology{};  // the person the interface and the receiver measure
};

// The physiological model, by exercise second. With the default person: VE 10 l/min at rest,
// 35 at the break at 10 min, 110 at 15 min, at most 130; heart rate 60 at rest rising to 190 at
// 15 min, then flat.
double SimVentilation(int second, const SimPhysiology &person = {}); // l/min
int SimHeartRate(int second, const SimPhysiology &person = {});      // bpm
// Relative standard deviation of a breath's ventilation at a noise level (0 when none).
double SimBreathVariation(int noiseLevel);
double SimBreathVariation(const SimPhysiology &person);
// The realistic person's demand (units of one minute of ramp; 0 in a pause) and its oxygen
// uptake proxy (the demand through the first-order kinetics), by exercise second.
double SimDemand(double second, const SimPhysiology &person);
double SimUptake(double second, const SimPhysiology &person, double tauSeconds);
// The realistic person's VT1 second (0 when none).
int SimFirstBreakSecond(const SimPhysiology &person);
// The second the ventilation first reaches break `which` (1: VT1, 2: VT2): the break's own
// second, or earlier when a pause before it let the uptake fall below what an earlier stage had
// reached (0 when there is no such break).
int SimBreakOnset(const SimPhysiology &person, int which);

// Text line of the type-2 hardware carrying a pulse count (14 characters, no line end).
QString SimType2Line(int pulses);

constexpr int Type2Baud = 19200;

class DeviceModel
{
public:
    explicit DeviceModel(DeviceKind kind);

    DeviceKind kind() const { return m_kind; }
    quint8 deviceId() const;

    const SimFaults &faults() const { return m_faults; }
    void setFaults(const SimFaults &faults);

    // Baud rate the host opened the line with (0 = none, as on a pseudo-terminal). A rate other
    // than the device's turns what it sends into garbage and what it receives into nothing, as
    // on a real line.
    void setBaud(int baud);

    // Bytes from the host. Returns what the device answers at once.
    QByteArray receive(const QByteArray &bytes);

    // True while data items flow: after CmdStart until CmdStop (or the stop fault), and always
    // for the type-2 hardware; never while silent.
    bool emitting() const;
    // The next data item, with noise and faults applied; advances the exercise clock by one
    // second.
    QByteArray nextData();

    // Starts the exercise clock again (the host purged the port).
    void restartExercise();
    int exerciseSecond() const { return m_second; }
    bool streaming() const { return m_streaming; }
    bool configured() const { return m_configured; }
    int dataItemsSent() const { return m_dataSent; }
    // How many valid command packets of each kind arrived (for tests and the status line).
    int commandsReceived(quint8 command) const;

    // Power cycle: not streaming, clocks and counters at zero; faults kept.
    void reset();

private:
    bool lineOk() const;
    QByteArray answer(quint8 command);
    QByteArray frame(quint8 command, const QByteArray &data, bool spoilChecksum = false,
                     bool spoilEnd = false) const;
    QByteArray noise() const;
    QByteArray line(QByteArray bytes) const;
    QByteArray interfacePacket();
    QByteArray receiverPacket();

    DeviceKind m_kind;
    SimFaults m_faults;
    int m_baud = 0; // 0: the transport has no baud rate (pseudo-terminal)
    QByteArray m_input;
    bool m_streaming = false;
    bool m_configured = false;
    int m_second = 0;
    int m_sinceStart = 0;
    int m_dataSent = 0;
    double m_countCarry = 0.0;
    int m_commandCount[256] = {};
};
