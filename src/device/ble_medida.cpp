/*
 * Parses the Heart Rate Measurement value of a strap and converts its intervals to milliseconds.
 * Flags in the first byte decide the width of the heart rate, whether energy and RR fields follow,
 * and whether skin contact is reported.
 */
#include "device/ble_medida.h"

namespace
{
// Two bytes, little-endian, as the measurement's fields are sent.
quint16 Le16(const QByteArray &valor, qsizetype i)
{
    return quint16(quint8(valor.at(i))) | quint16(quint16(quint8(valor.at(i + 1))) << 8);
}
} // namespace

std::optional<MedidaFC> LerMedidaFC(const QByteArray &valor)
{
    if (valor.isEmpty())
        return std::nullopt;
    const quint8 flags = quint8(valor.at(0));
    const bool fc16 = flags & FlagsMedidaFC::FC16Bits;
    const bool temEnergia = flags & FlagsMedidaFC::Energia;
    const bool temRR = flags & FlagsMedidaFC::RR;
    const qsizetype fixo = 1 + (fc16 ? 2 : 1) + (temEnergia ? 2 : 0);
    if (valor.size() < fixo)
        return std::nullopt;
    const qsizetype resto = valor.size() - fixo;
    // RR intervals need an even number of at least two bytes; without them nothing may follow.
    // Example: flags with RR and an 8-bit rate, six bytes: fixo 2, resto 4, two intervals.
    if (temRR ? (resto < 2 || resto % 2 != 0) : resto != 0)
        return std::nullopt;

    MedidaFC m;
    qsizetype i = 1;
    if (fc16) {
        m.fc = Le16(valor, i);
        i += 2;
    } else {
        m.fc = quint8(valor.at(i));
        i += 1;
    }
    if (flags & FlagsMedidaFC::ContatoSuportado)
        m.contato = (flags & FlagsMedidaFC::ContatoDetectado) ? ContatoPele::Presente
                                                              : ContatoPele::Ausente;
    if (temEnergia) {
        m.energiaKJ = Le16(valor, i);
        i += 2;
    }
    // The loop is bounded by the value's own length, checked even above.
    for (; i + 1 < valor.size(); i += 2)
        m.rr.append(Le16(valor, i));
    return m;
}

int RRMilissegundos(quint16 rr)
{
    // RR is in 1/1024 s, rounded to ms: 1024 gives 1000, 512 gives 500.
    return int((quint32(rr) * 1000 + 512) / 1024);
}

quint16 PeriodoDaFC(quint16 fc)
{
    if (fc == 0)
        return 0;
    // Rounded 60000 / fc: 70 bpm gives 60035 / 70 = 857 ms.
    return quint16((60000u + fc / 2) / fc);
}
