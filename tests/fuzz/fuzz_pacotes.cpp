// The packet stream reader of both devices (ReadReply, and the identify exchange around it): any
// byte stream is read packet by packet to its end. Each read takes at least one byte, so a
// caller reading in a loop always gets to the end; a packet is accepted only whole and well
// formed (start, checksum, end byte, at most eight data bytes, the awaited command) and is the
// very bytes that were read last. The counts of the threshold interface give pulses with or
// without the half-pulse carry (two counts a pulse, nothing lost or made up over a stream), the
// periods of the heart-rate receiver a rate from 0 to 60000 rounded to the nearest.
//
// The first input byte picks the device, the carry and the identify exchange; the rest is the
// stream.
#include "device/exchange.h"
#include "device/serial_link.h"
#include "device/tst_serial_script.h"
#include "fuzz_apoio.h"

#include <cstdlib>

namespace
{
bool BemFormado(const ReplyBuffer &b)
{
    const int n = b[PacketLengthOffset];
    if (b[0] != PacketStart || n > PacketMaxData)
        return false;
    unsigned soma = 0;
    for (int i = 1; i <= PacketDataOffset + n; ++i)
        soma += b[i];
    return soma % 256 == 0 && b[PacketDataOffset + n + 1] == PacketEnd;
}

// The packet accepted is the last bytes read.
void ConferirLidos(const QByteArray &fluxo, qsizetype fim, const ReplyBuffer &b)
{
    const int total = PacketDataOffset + b[PacketLengthOffset] + 2;
    VX_FUZZ_PROMESSA(fim >= total);
    for (int i = 0; i < total; ++i)
        VX_FUZZ_PROMESSA(quint8(fluxo.at(fim - total + i)) == b[i]);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (tamanho < 1)
        return 0;
    const quint8 modo = dados[0];
    const DeviceKind dispositivo = (modo & 1) ? DeviceKind::Receiver : DeviceKind::Interface;
    const bool comCarry = modo & 2;
    const bool identificar = modo & 4;
    const QByteArray fluxo = FuzzApoio::bytes(dados + 1, tamanho - 1);

    auto dono = std::make_unique<ScriptSerialLink>(fluxo);
    ScriptSerialLink *script = dono.get();
    std::unique_ptr<SerialLink> link = std::move(dono);

    if (identificar) {
        const quint8 id =
            dispositivo == DeviceKind::Interface ? DeviceIdInterface : DeviceIdReceiver;
        ReplyBuffer resposta{};
        const ExchangeResult r =
            Exchange(link, IdentifyRequest(id, 500, 0, /*purgeFirst=*/false), resposta);
        VX_FUZZ_PROMESSA(script->written() == CmdIdentify);
        if (r == ExchangeResult::Answered) {
            VX_FUZZ_PROMESSA(BemFormado(resposta));
            VX_FUZZ_PROMESSA(ReplyCommand(resposta) == CommandIdentify);
            VX_FUZZ_PROMESSA(ReplyLength(resposta) >= 1);
            VX_FUZZ_PROMESSA(ReplyDeviceId(resposta) == id);
            ConferirLidos(fluxo, script->position(), resposta);
        } else {
            // The script's port never fails and nothing pauses: the device answered wrongly or
            // not at all.
            VX_FUZZ_PROMESSA(r == ExchangeResult::NoAnswer || r == ExchangeResult::InvalidReply ||
                             r == ExchangeResult::OtherDevice);
            if (r == ExchangeResult::OtherDevice) {
                VX_FUZZ_PROMESSA(BemFormado(resposta));
                VX_FUZZ_PROMESSA(ReplyDeviceId(resposta) != id);
            }
        }
    }

    qint64 contagens = 0;
    qint64 pulsos = 0;
    int carry = 0;
    while (script->position() < fluxo.size()) {
        const qsizetype antes = script->position();
        ReplyBuffer b{};
        const ReplyStatus lida = ReadReply(link, b, CommandData, 500);
        VX_FUZZ_PROMESSA(script->position() > antes);
        VX_FUZZ_PROMESSA(script->position() <= fluxo.size());
        VX_FUZZ_PROMESSA(lida != ReplyStatus::PortError); // the script's port never fails
        if (lida == ReplyStatus::OtherCommand) {
            VX_FUZZ_PROMESSA(BemFormado(b));
            VX_FUZZ_PROMESSA(ReplyCommand(b) != CommandData);
        }
        if (lida != ReplyStatus::Received)
            continue;
        VX_FUZZ_PROMESSA(BemFormado(b));
        VX_FUZZ_PROMESSA(ReplyCommand(b) == CommandData);
        ConferirLidos(fluxo, script->position(), b);
        if (dispositivo == DeviceKind::Interface) {
            const quint16 c = ContagemInterface(b);
            VX_FUZZ_PROMESSA(ContagemZero(b) == (c == 0));
            contagens += c;
            if (comCarry) {
                const int antesCarry = carry;
                const int p = PulsosComCarry(c, carry);
                VX_FUZZ_PROMESSA(carry == 0 || carry == 1);
                VX_FUZZ_PROMESSA(2 * p + carry == c + antesCarry);
                pulsos += p;
                VX_FUZZ_PROMESSA(2 * pulsos + carry == contagens);
            } else {
                const int p = PulsosSemCarry(c);
                VX_FUZZ_PROMESSA(p >= 0 && 2 * p <= c && 2 * p + 1 >= c);
            }
        } else {
            const quint16 periodo = PeriodoReceiver(b);
            const int fc = FCDoPeriodo(periodo);
            VX_FUZZ_PROMESSA(fc >= 0 && fc <= 60000);
            if (periodo == 0) {
                VX_FUZZ_PROMESSA(fc == 0);
            } else {
                // The nearest whole rate: |fc * period - 60000| at most half a period.
                VX_FUZZ_PROMESSA(2 * std::llabs(qint64(fc) * periodo - 60000) <= periodo);
            }
        }
    }
    return 0;
}
