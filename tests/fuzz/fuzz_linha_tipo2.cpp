// The reader of the older text-line hardware: lines ended by CR, LF or CR LF (the sensor test)
// or 14-byte chunks (the calibration), and the number in characters 9 to 13 of a line. Any
// byte stream is read to its end, each read taking at least one byte; a line never holds its
// line end, a chunk is exactly the 14 bytes read; the number is -1 for a line of another length,
// else the value of the digits there (0 to 99999), and a line is taken as proof of the hardware
// exactly when it has 14 characters and a digit among those five.
//
// The first input byte picks lines or chunks; the rest is the stream.
#include "device/serial_link.h"
#include "device/tst_serial_script.h"
#include "fuzz_apoio.h"

#include <algorithm>

namespace
{
void ConferirNumero(const QString &linha)
{
    const int numero = NumeroLinhaTipo2(linha);
    const bool valida = LinhaTipo2Valida(linha);
    if (linha.size() != Type2LineLength) {
        VX_FUZZ_PROMESSA(numero == -1);
        VX_FUZZ_PROMESSA(!valida);
        return;
    }
    VX_FUZZ_PROMESSA(numero >= 0 && numero <= 99999);
    const QString campo = linha.mid(8, 5);
    const bool temDigito = std::any_of(campo.begin(), campo.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    VX_FUZZ_PROMESSA(valida == temDigito);
    if (!temDigito)
        VX_FUZZ_PROMESSA(numero == 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (tamanho < 1)
        return 0;
    const bool blocos = dados[0] & 1;
    const QByteArray fluxo = FuzzApoio::bytes(dados + 1, tamanho - 1);
    auto dono = std::make_unique<ScriptSerialLink>(fluxo);
    ScriptSerialLink *script = dono.get();
    std::unique_ptr<SerialLink> link = std::move(dono);

    while (script->position() < fluxo.size()) {
        const qsizetype antes = script->position();
        QString texto;
        if (blocos) {
            const bool lido = ReadChunk(link, texto, 1000);
            VX_FUZZ_PROMESSA(script->position() > antes);
            if (!lido) {
                VX_FUZZ_PROMESSA(texto.isEmpty());
                VX_FUZZ_PROMESSA(script->position() == fluxo.size());
                continue;
            }
            VX_FUZZ_PROMESSA(script->position() - antes == Type2LineLength);
            VX_FUZZ_PROMESSA(texto == QString::fromLatin1(fluxo.mid(antes, Type2LineLength)));
        } else {
            const bool lido = ReadLine(link, texto, 1000);
            VX_FUZZ_PROMESSA(script->position() > antes);
            if (!lido) {
                VX_FUZZ_PROMESSA(texto.isEmpty());
                continue;
            }
            VX_FUZZ_PROMESSA(!texto.contains(QLatin1Char('\r')));
            VX_FUZZ_PROMESSA(!texto.contains(QLatin1Char('\n')));
            // The text is what came before the line end.
            VX_FUZZ_PROMESSA(texto == QString::fromLatin1(fluxo.mid(antes, texto.size())));
        }
        ConferirNumero(texto);
    }
    return 0;
}
