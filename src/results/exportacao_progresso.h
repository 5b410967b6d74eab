#pragma once
// The progress of an export of one evaluation, as the browser's progress window shows it.
#include <functional>

// Positions 0 .. totalProgresso(n) for an evaluation of n samples: the evaluation's lines and
// the headings take 20, each sample one, putting the file in place the last 5.
using Progresso = std::function<void(int posicao)>;
constexpr int totalProgresso(int amostras)
{
    return amostras + 25;
}
