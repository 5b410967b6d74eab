/*
 * Turns the build's version macro into text and builds the --version line from it.
 */
#include "core/versao.h"

QString versaoPrograma()
{
    return QStringLiteral(VENTRIX_VERSION);
}

QString linhaVersao(const QString &executavel)
{
    return executavel + QLatin1Char(' ') + versaoPrograma();
}
