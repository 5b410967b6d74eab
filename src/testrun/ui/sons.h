#pragma once
// The two tones of a test's countdowns, "bipp" (each of the last seconds) and "bipg" (the end),
// played without waiting. Without a sound device the program stays silent. One player (Sons)
// lives in the program state for the whole run; the countdown windows receive it by reference.
#include "testrun/contagem_regras.h"

#include <QString>
#include <functional>
#include <memory>

class Sons
{
public:
    Sons();
    ~Sons();
    Sons(const Sons &) = delete;
    Sons &operator=(const Sons &) = delete;

    // Plays the tone of `bipe` (nothing for Bipe::Nenhum) and returns at once.
    void tocar(Bipe bipe);
    // The bundled file of a tone (a resource path, ":/..."); empty for Bipe::Nenhum.
    static QString arquivo(Bipe bipe);
    // Tests: every tone of this player goes to `observador` instead of the sound device; an
    // empty function restores playing.
    void setObservador(std::function<void(Bipe)> observador);

private:
    struct Efeitos; // the sound effects, made on first use
    std::function<void(Bipe)> m_observador;
    std::unique_ptr<Efeitos> m_efeitos;
};
