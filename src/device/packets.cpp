/*
 * Frames command packets with their checksum and decodes data replies into counts, pulses and a
 * heart rate from the beat period. It also reads the number field of fixed-length text lines.
 */
#include "device/packets.h"

#include <algorithm>

quint8 PacketChecksum(const quint8 *first, int count)
{
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
        sum += first[i];
    // The outer modulo keeps a zero sum at 0 rather than 256. For example, a sum of 300 gives 300
    // % 256 = 44, and 256 - 44 = 212.
    return quint8((256 - (sum % 256)) % 256);
}

quint8 PacketChecksum(const QByteArray &bytes)
{
    return PacketChecksum(reinterpret_cast<const quint8 *>(bytes.constData()), int(bytes.size()));
}

QByteArray BuildPacket(quint8 command, const QByteArray &data, quint8 header1, quint8 header2)
{
    QByteArray body;
    body.append(char(header1));
    body.append(char(header2));
    body.append(char(command));
    body.append(char(quint8(data.size())));
    body.append(data);
    QByteArray packet;
    packet.append(char(PacketStart));
    packet.append(body);
    // The checksum covers headers, command, length and data, but not the start and end bytes.
    packet.append(char(PacketChecksum(body)));
    packet.append(char(PacketEnd));
    return packet;
}

static quint16 BigEndian16(const ReplyBuffer &b, int dataIndex)
{
    // For example, data bytes 0x01 and 0x2C give 256 + 44 = 300.
    return quint16((ReplyData(b, dataIndex) << 8) | ReplyData(b, dataIndex + 1));
}

quint16 ContagemInterface(const ReplyBuffer &b)
{
    return BigEndian16(b, 0);
}

bool ContagemZero(const ReplyBuffer &b)
{
    return ReplyData(b, 0) == 0 && ReplyData(b, 1) == 0;
}

int PulsosComCarry(quint16 count, int &carry)
{
    // Only the low bit of carry counts. For example, count 5 with carry 0 gives s = 5, 2 pulses
    // and carry 1; a following count of 3 gives s = 4, 2 pulses and carry 0.
    const int s = int(count) + (carry & 1);
    carry = s % 2;
    return s / 2;
}

int PulsosSemCarry(quint16 count)
{
    return count / 2;
}

quint16 PeriodoReceiver(const ReplyBuffer &b)
{
    // The sum wraps at 16 bits, so 40000 + 30000 yields 4464.
    return quint16(BigEndian16(b, 0) + BigEndian16(b, 2));
}

int FCDoPeriodo(quint16 periodMs)
{
    if (periodMs == 0)
        return 0;
    // For example, period 960 gives q = 62 and r = 480. Since 2r equals the period and q is even,
    // the result stays 62, while period 800 gives exactly 75.
    const int q = 60000 / periodMs;
    const int r = 60000 % periodMs;
    // Round half to even: compare twice the remainder with the divisor.
    if (2 * r > periodMs || (2 * r == periodMs && (q % 2) == 1))
        return q + 1;
    return q;
}

static QString Type2NumberField(const QString &line)
{
    // Indexes 8 to 12, the 9th to 13th characters.
    return line.mid(8, 5);
}

static bool AsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool LinhaTipo2Valida(const QString &line)
{
    if (line.size() != Type2LineLength)
        return false;
    const QString field = Type2NumberField(line);
    return std::any_of(field.begin(), field.end(), AsciiDigit);
}

int NumeroLinhaTipo2(const QString &line)
{
    if (line.size() != Type2LineLength)
        return -1;
    int value = 0;
    for (const QChar c : Type2NumberField(line))
        if (AsciiDigit(c))
            value = value * 10 + (c.unicode() - '0');
    return value;
}
