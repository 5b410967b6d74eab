/*
 * Runs one request/reply exchange on a serial link and returns an ExchangeResult. In order, it
 * optionally purges the port, pauses, sends the packet, reads the reply awaited for the request's
 * command, and checks the device id. The overload without a ReplyBuffer uses a local one for
 * callers that need only the result.
 */
#include "device/exchange.h"

#include <QThread>

ExchangeResult Exchange(const std::unique_ptr<SerialLink> &link, const Request &request,
                        ReplyBuffer &reply, const ExchangePause &pause)
{
    if (request.purgeFirst)
        PurgePort(link);
    if (request.pauseMs > 0) {
        // A pause callback returning false ends the exchange before anything is sent; without a
        // callback the thread just sleeps.
        if (pause) {
            if (!pause(request.pauseMs))
                return ExchangeResult::Interrupted;
        } else {
            QThread::msleep(request.pauseMs);
        }
    }
    if (!SendPacket(link, request.packet))
        return ExchangeResult::NotSent;
    // Invalid bytes and a reply to another command both count as InvalidReply.
    switch (ReadReply(link, reply, request.reply, request.timeoutMs)) {
    case ReplyStatus::Received:
        break;
    case ReplyStatus::NoAnswer:
        return ExchangeResult::NoAnswer;
    case ReplyStatus::Invalid:
    case ReplyStatus::OtherCommand:
        return ExchangeResult::InvalidReply;
    case ReplyStatus::PortError:
        return ExchangeResult::PortError;
    }
    // The id is compared only when the request carries one, as IdentifyRequest sets.
    if (request.deviceId && ReplyDeviceId(reply) != *request.deviceId)
        return ExchangeResult::OtherDevice;
    return ExchangeResult::Answered;
}

ExchangeResult Exchange(const std::unique_ptr<SerialLink> &link, const Request &request,
                        const ExchangePause &pause)
{
    ReplyBuffer reply{};
    return Exchange(link, request, reply, pause);
}

Request CommandRequest(const QByteArray &packet, quint8 reply, int timeoutMs, int pauseMs)
{
    Request r;
    r.packet = packet;
    r.reply = reply;
    r.timeoutMs = timeoutMs;
    r.pauseMs = pauseMs;
    return r;
}

Request IdentifyRequest(quint8 deviceId, int timeoutMs, int pauseMs, bool purgeFirst)
{
    Request r = CommandRequest(CmdIdentify, CommandIdentify, timeoutMs, pauseMs);
    r.purgeFirst = purgeFirst;
    r.deviceId = deviceId;
    return r;
}
