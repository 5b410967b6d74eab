#pragma once
// The per-user settings store: one key ("Tavrel.Ventrix60"), one section ("Parametros"), every
// value a string. Section and value names are case-insensitive. Nothing is cached: each call
// opens the store, reads or writes, and closes it, so a write is visible to the next reader.
#include <QString>

namespace Settings {
inline const QString Secao = QStringLiteral("Parametros");

QString lerTexto(const QString &secao, const QString &nome, const QString &padrao);
void gravarTexto(const QString &secao, const QString &nome, const QString &valor);
int lerInteiro(const QString &secao, const QString &nome, int padrao);
void gravarInteiro(const QString &secao, const QString &nome, int valor);
bool lerBooleano(const QString &secao, const QString &nome, bool padrao);
void gravarBooleano(const QString &secao, const QString &nome, bool valor);

// Calibration index as stored ("1,0000"): parsed with the decimal comma; `padrao` when the text
// does not parse.
double lerIC(double padrao);

// Where the store lives (INI file path off Windows); tests point it elsewhere through
// XDG_CONFIG_HOME or QStandardPaths test mode.
QString localArmazenamento();
} // namespace Settings
