#pragma once
// The two tones of a test's countdowns, "bipp" (each of the last seconds) and "bipg" (the end),
// played without waiting. Without a sound device the program stays silent.
#include "testrun/run_contagem.h"

#include <QString>
#include <functional>

namespace Sons
{
// Plays the tone of `bipe` (nothing for Bipe::Nenhum) and returns at once.
void tocar(Bipe bipe);
// The bundled file of a tone (a resource path, ":/..."); empty for Bipe::Nenhum.
QString arquivo(Bipe bipe);
// Tests: every tone goes to `observador` instead of the sound device; an empty function
// restores playing.
void setObservador(std::function<void(Bipe)> observador);
} // namespace Sons
