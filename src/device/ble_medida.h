#pragma once
// The Heart Rate Measurement of a Bluetooth LE strap (characteristic 0x2A37 of the Heart Rate
// Service 0x180D), read from the bytes of one notification. Plain code: no Bluetooth types, so
// the strap's path, ventrix-cli and the tests read values the same way.
//
// Layout (little-endian): one flags byte, then the heart rate (8 bits, or 16 bits with flag
// bit 0), the energy expended in kJ (16 bits, flag bit 3), then one or more RR intervals in
// 1/1024 s (16 bits each, flag bit 4). Flag bits 1-2 tell the skin contact: bit 2 says the strap
// senses contact at all, bit 1 whether it senses it now. Bits 5-7 are reserved and ignored.
#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <optional>

// Whether the strap senses skin contact.
enum class ContatoPele : quint8 {
    NaoInformado, // the strap does not tell
    Ausente,      // it tells, and has none: its heart rate is not to be taken
    Presente,
};

struct MedidaFC {
    quint16 fc = 0; // beats per minute
    ContatoPele contato = ContatoPele::NaoInformado;
    std::optional<quint16> energiaKJ;
    QList<quint16> rr; // RR intervals in 1/1024 s, in the order received (empty when absent)

    bool operator==(const MedidaFC &) const = default;
};

// Flag bits of the measurement.
namespace FlagsMedidaFC
{
constexpr quint8 FC16Bits = 0x01;
constexpr quint8 ContatoDetectado = 0x02;
constexpr quint8 ContatoSuportado = 0x04;
constexpr quint8 Energia = 0x08;
constexpr quint8 RR = 0x10;
} // namespace FlagsMedidaFC

// The measurement in `valor`, or nothing when it is refused: shorter than its flags say, an RR
// flag without a whole RR interval, a half RR interval at the end, or bytes left over without
// the RR flag.
std::optional<MedidaFC> LerMedidaFC(const QByteArray &valor);

// An RR interval in milliseconds (rr * 1000 / 1024), rounded to the nearest (half up).
int RRMilissegundos(quint16 rr);

// The beat period in ms a heart rate stands for (60000 / fc, rounded); 0 for fc 0.
quint16 PeriodoDaFC(quint16 fc);
