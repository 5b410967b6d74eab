/*
 * Reads and writes the heart-rate source and the strap's address as texts of section Parametros,
 * each call going straight to the store.
 */
#include "core/settings_cinta.h"

namespace Settings
{
namespace
{
const QString TextoSerial = QStringLiteral("Serial");
const QString TextoBluetooth = QStringLiteral("Bluetooth");
} // namespace

FonteFC lerFonteFC()
{
    // Only "Bluetooth", in any letter case, gives Cinta; an absent value or any other text reads
    // as Receiver.
    return lerTexto(Secao, Nome::FonteFC, TextoSerial)
                       .compare(TextoBluetooth, Qt::CaseInsensitive) == 0
               ? FonteFC::Cinta
               : FonteFC::Receiver;
}

void gravarFonteFC(FonteFC fonte)
{
    gravarTexto(Secao, Nome::FonteFC, fonte == FonteFC::Cinta ? TextoBluetooth : TextoSerial);
}

QString lerCintaBluetooth()
{
    return lerTexto(Secao, Nome::CintaBluetooth, QString());
}

void gravarCintaBluetooth(const QString &endereco)
{
    gravarTexto(Secao, Nome::CintaBluetooth, endereco);
}
} // namespace Settings
