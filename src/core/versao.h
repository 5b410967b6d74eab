#pragma once
// The program's version, as the build names it, and the line each of the three executables
// prints for --version.
#include <QString>

QString versaoPrograma();
// "ventrix-cli 6.1.0.0": the executable's name, a space, the version.
QString linhaVersao(const QString &executavel);
