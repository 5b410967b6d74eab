#pragma once
// The one request/reply exchange with a device: purge, pause, send a command, read the reply to
// it and check the device id. The poller, the re-connection steps, the acquisition step, the
// port test and the pulse readers all talk to a device through it.
#include "device/packets.h"
#include "device/serial_link.h"

#include <QByteArray>
#include <functional>
#include <memory>
#include <optional>

struct Request {
    QByteArray packet;              // what is sent
    quint8 reply = 0;               // command of the awaited reply; 0 = any command
    int timeoutMs = 500;            // for reading the reply
    bool purgeFirst = true;         // discard what is waiting before sending
    int pauseMs = 0;                // after the purge, before sending
    std::optional<quint8> deviceId; // the reply must name this device (identify)
};

enum class ExchangeResult {
    Answered,     // the awaited reply came (with the awaited id)
    NoAnswer,     // nothing came within the time-out
    InvalidReply, // bytes that are no well-formed packet, or a packet of another command
    OtherDevice,  // the awaited reply, but naming another device
    PortError,    // the port failed (or was closed) while the reply was read
    NotSent,      // the command could not be written: the reply was not awaited
    Interrupted,  // the pause was cut short (polling switched off): nothing was sent
};
// Whether the device failed to answer as awaited (every result but Answered and Interrupted): what
// the poller and the re-connection count as a failure.
constexpr bool ExchangeFailed(ExchangeResult r)
{
    return r != ExchangeResult::Answered && r != ExchangeResult::Interrupted;
}

// Pauses `ms`; false when the pause was cut short and the exchange must not go on.
using ExchangePause = std::function<bool(int ms)>;

// The exchange on `link`; `reply` keeps the packet read. Without `pause` the pause sleeps.
ExchangeResult Exchange(const std::unique_ptr<SerialLink> &link, const Request &request,
                        ReplyBuffer &reply, const ExchangePause &pause = {});
// The same when the reply's content is not needed.
ExchangeResult Exchange(const std::unique_ptr<SerialLink> &link, const Request &request,
                        const ExchangePause &pause = {});

// A command and the reply awaited to it, after a purge and a pause of `pauseMs`.
Request CommandRequest(const QByteArray &packet, quint8 reply, int timeoutMs, int pauseMs = 0);
// Identify: the reply to CmdIdentify must carry `deviceId`.
Request IdentifyRequest(quint8 deviceId, int timeoutMs, int pauseMs = 0, bool purgeFirst = true);
