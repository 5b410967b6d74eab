/*
 * Formats a countdown's remaining seconds and advances it by one tick, choosing the display text
 * and the tone; each window calls a step function once a second with its own counter.
 */
#include "testrun/contagem_regras.h"

#include "data/records.h"

namespace
{
QString doisDigitos(int v)
{
    return FormatarZeros(2, 0, double(v));
}

// The text and the short tone of a count still running (above zero).
PassoContagem passoEmAndamento(int segundos)
{
    PassoContagem p;
    p.texto = TextoContagem(segundos);
    // The short tone sounds for 1 to 5 seconds left.
    if (segundos <= 60 && segundos < 6)
        p.bipe = Bipe::Curto;
    return p;
}
} // namespace

QString TextoContagem(int segundos)
{
    if (segundos <= 60)
        return QStringLiteral("00:") + doisDigitos(segundos);
    return doisDigitos(segundos / 60) + QLatin1Char(':') + doisDigitos(segundos % 60);
}

PassoContagem PassoTempoRegressivo(int &segundos)
{
    segundos -= 1;
    if (segundos > 0)
        return passoEmAndamento(segundos);
    PassoContagem p;
    p.bipe = Bipe::Final;
    p.terminou = true;
    return p;
}

PassoContagem PassoTempoIntervalo(int &segundos)
{
    segundos -= 1;
    if (segundos > 0)
        return passoEmAndamento(segundos);
    PassoContagem p;
    // A count that was already at 0 on entry reaches -1 here and ends with no tone.
    p.bipe = segundos == 0 ? Bipe::Final : Bipe::Nenhum;
    // A normal end leaves -1, so a later tick reaches -2 and gets no second final tone.
    segundos -= 1;
    p.terminou = true;
    return p;
}
