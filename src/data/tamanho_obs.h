#pragma once
// Characters an evaluation's observations (Obs) hold: the length of their column, and what the
// evaluation dialogs accept and ventrix-cli edit takes.
constexpr int TamanhoObs = 255;
