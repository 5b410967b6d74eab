// ventrix-cli probe PORT: asks the device on PORT for its id, as the port scan does.
#include "cli.h"
#include "device/exchange.h"
#include "device/link_factory.h"
#include "device/port_test.h"

#include <QThread>

namespace
{
// Pause after the stop command before the identify request is sent.
constexpr int StopSettleMs = 250;
constexpr int IdentifyTimeoutMs = 500;

int probe(const CliContext &c)
{
    if (c.args.size() != 1) {
        cliError(QStringLiteral("uso: ventrix-cli probe PORTA"));
        return 2;
    }
    const QString port = c.args.first();
    std::unique_ptr<SerialLink> link;
    // Both open failures exit 2 and print on standard output; a permission problem gets its own
    // message.
    if (const PortStatus opened = OpenPort(link, port); opened != PortStatus::Open) {
        cliPrint(opened == PortStatus::NoPermission ? MensagemSemPermissao(port)
                                                    : QStringLiteral("cannot open ") + port);
        return 2;
    }
    // Stop, then a 250 ms pause, come before the identify request, the same order the port scan
    // uses.
    SendPacket(link, CmdStop);
    QThread::msleep(StopSettleMs);
    ReplyBuffer reply{};
    // Success needs an Answered exchange and at least one reply byte, because ReplyDeviceId reads
    // the id from the reply.
    const bool answered =
        Exchange(link, CommandRequest(CmdIdentify, CommandIdentify, IdentifyTimeoutMs), reply) ==
            ExchangeResult::Answered &&
        ReplyLength(reply) >= 1; // a reply without its id byte names no device
    // The port is closed before anything is printed, whatever the outcome.
    ClosePort(link);
    if (!answered) {
        cliPrint(QStringLiteral("no device"));
        return 1;
    }
    cliPrint(QStringLiteral("device ") + QString::number(ReplyDeviceId(reply)));
    return 0;
}

// Takes one plain word, the port, and no options.
CliCommandRegistration reg(
    QStringLiteral("probe"), QStringLiteral("probe PORTA"),
    QStringLiteral(
        "identifica o equipamento na porta serial: \"device 25\", \"device 41\" ou \"no device\""),
    CliArgumentos{{}, 1}, probe);
} // namespace
