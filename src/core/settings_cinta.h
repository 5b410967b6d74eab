#pragma once
// Settings of the heart-rate source (our own values of section Parametros): whether the heart
// rate of a test comes from the serial receiver or from a Bluetooth LE strap, and which strap.
// Kept beside settings.h, whose rules they follow (one typed accessor pair per value, the name
// written once), so that the header every module includes does not change with them.
#include "core/settings.h"

namespace Settings
{
namespace Nome
{
inline const QString FonteFC = QStringLiteral("FonteFC");
inline const QString CintaBluetooth = QStringLiteral("CintaBluetooth");
} // namespace Nome

// FonteFC: "Serial" (also when absent or unknown) or "Bluetooth".
enum class FonteFC { Receiver, Cinta };
FonteFC lerFonteFC();
void gravarFonteFC(FonteFC fonte);

// CintaBluetooth: the strap's address ("AA:BB:CC:DD:EE:FF"; "" when absent).
QString lerCintaBluetooth();
void gravarCintaBluetooth(const QString &endereco);
} // namespace Settings
