#pragma once
// Packet protocol of the threshold interface and the heart-rate receiver.
//
// A packet, the same in both directions:
//   0x0A, header 1, header 2, command, length N, N data bytes, checksum, 0x0F
// where the checksum makes the 8-bit sum of header, command, length, data and checksum zero.
// Received packets are read into a 15-byte buffer, so at most 8 data bytes fit.
#include <QByteArray>
#include <QString>
#include <array>

using ReplyBuffer = std::array<quint8, 15>;

constexpr quint8 PacketStart = 0x0A;
constexpr quint8 PacketEnd = 0x0F;
constexpr quint8 PacketHeader1 = 0xC0;
constexpr quint8 PacketHeader2 = 0xD0;
constexpr int PacketMaxData = 8;          // what fits the reply buffer
constexpr quint8 PacketErrorAbove = 0xF0; // command bytes above this are error replies

// Offsets in a packet / ReplyBuffer.
constexpr int PacketCommandOffset = 3;
constexpr int PacketLengthOffset = 4;
constexpr int PacketDataOffset = 5;

// Commands.
constexpr quint8 CommandIdentify = 0x01;
constexpr quint8 CommandConfigure = 0x02;
constexpr quint8 CommandStart = 0x03;
constexpr quint8 CommandData = 0x04;
constexpr quint8 CommandStop = 0x06;

// Which of the two devices.
enum class DeviceKind { Interface, Receiver };

// Device ids (data byte 0 of the identify reply).
constexpr quint8 DeviceIdInterface = 25;
constexpr quint8 DeviceIdReceiver = 41;

// The fixed command packets the program sends.
inline const QByteArray CmdIdentify = QByteArray::fromHex("0AC0D001006F0F");
inline const QByteArray CmdConfigureInterface = QByteArray::fromHex("0AC0D002050314000000520F");
inline const QByteArray CmdConfigureReceiver = QByteArray::fromHex("0AC0D002050000000000690F");
inline const QByteArray CmdStart = QByteArray::fromHex("0AC0D003006D0F");
inline const QByteArray CmdStop = QByteArray::fromHex("0AC0D006006A0F");

// Two's complement of the 8-bit sum of bytes [first, first + count).
quint8 PacketChecksum(const quint8 *first, int count);
quint8 PacketChecksum(const QByteArray &bytes);
// Builds a whole packet (used by the device simulator and tests; the program itself only sends
// the fixed strings above).
QByteArray BuildPacket(quint8 command, const QByteArray &data, quint8 header1 = PacketHeader1,
                       quint8 header2 = PacketHeader2);

// Fields of a packet read by ReadReply.
inline quint8 ReplyCommand(const ReplyBuffer &b)
{
    return b[PacketCommandOffset];
}
inline quint8 ReplyLength(const ReplyBuffer &b)
{
    return b[PacketLengthOffset];
}
inline quint8 ReplyData(const ReplyBuffer &b, int i)
{
    return b[PacketDataOffset + i];
}
inline quint8 ReplyDeviceId(const ReplyBuffer &b)
{
    return ReplyData(b, 0);
}

// Threshold interface data packet: count C (data bytes 0-1, big-endian).
quint16 ContagemInterface(const ReplyBuffer &b);
// True when data bytes 0 and 1 are both zero (device present, sensor not counting).
bool ContagemZero(const ReplyBuffer &b);
// Two counts make one pulse. With carry: s = C + carry, pulses = s div 2, carry = s mod 2.
int PulsosComCarry(quint16 count, int &carry);
int PulsosSemCarry(quint16 count);

// Heart-rate receiver data packet: beat period A + B in ms (16-bit, wrapping).
quint16 PeriodoReceiver(const ReplyBuffer &b);
// 60000 / period rounded to nearest, ties to even; 0 for a period of 0.
int FCDoPeriodo(quint16 periodMs);

// Type-2 text line: the digits among characters 9 to 13 (counting from 1) as a number; 0 when
// there are none. Lines of another length than 14 give -1 (ignored by the callers).
constexpr int Type2LineLength = 14;
int NumeroLinhaTipo2(const QString &line);
// A line of 14 characters with at least one digit among characters 9 to 13 (what the port test
// takes as proof of the type-2 hardware).
bool LinhaTipo2Valida(const QString &line);
