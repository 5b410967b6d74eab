#pragma once
// The one-second countdowns of a test: the countdown before the test ("Tempo Regressivo") and
// the stage-change warning ("Mudança de Estágio"). Both show their remaining time the same way
// and beep over the last five seconds; the windows only run the timer and play the tones.
#include <QString>

// Remaining time of a countdown: up to 60 seconds "00:" and the seconds in two digits (so 60
// shows as "00:60"), above 60 minutes and seconds in two digits each ("01:05").
QString TextoContagem(int segundos);

enum class Bipe {
    Nenhum,
    Curto, // "bipp": each of the last five seconds
    Final, // "bipg": the count reached zero
};

// One tick of a countdown, after the second was subtracted.
struct PassoContagem {
    QString texto; // new display text; empty when the display does not change
    Bipe bipe = Bipe::Nenhum;
    bool terminou = false; // the count is over: stop the timer and close the window
};

// The countdown before the test: one second less; at zero or below the final tone and the end.
PassoContagem PassoTempoRegressivo(int &segundos);
// The stage-change warning: like the countdown, but the final tone sounds only when the count is
// exactly zero, and the count goes one below zero at the end (so a late tick cannot end it twice).
PassoContagem PassoTempoIntervalo(int &segundos);
