/*
 * Pure arithmetic for the display column: value font sizes by height, panel heights, gaps and
 * tops, and the cycling of the bottom slot's mode.
 */
#include "app/display_layout.h"

#include <algorithm>

int fonteValorParaAltura(int alturaValor)
{
    if (alturaValor >= 20 && alturaValor <= 29)
        return 26;
    if (alturaValor >= 30 && alturaValor <= 33)
        return 28;
    if (alturaValor == 34 || alturaValor == 35)
        return 30;
    return 32;
}

LayoutColuna calcularLayoutColuna(int alturaColuna, int topoVE, int alturaFC)
{
    LayoutColuna l;
    // For H = 500, livre = 335 < 420, so P = 83, gap = 10, value height 58 and font 32. For H =
    // 700, P = 105 and the gap is (700 - 545) / 4 = 38, capped at 30.
    const int livre = alturaColuna - 165;
    if (livre < 420) {
        l.gap = 10;
        l.alturaPainel = livre / 4; // C++ division truncates toward zero, as the rule wants
    } else {
        l.alturaPainel = 105;
        l.gap = (alturaColuna - 545) / 4;
    }
    l.gap = std::min(l.gap, 30);
    l.alturaValor = l.alturaPainel - AlturaFaixaTitulo;
    l.fonteValor = fonteValorParaAltura(l.alturaValor);
    l.topoVE = topoVE;
    l.topoVEMed = l.topoVE + l.alturaPainel + l.gap;
    l.topoFC = l.topoVEMed + l.alturaPainel + l.gap;
    l.topoPFCMax = l.topoFC + alturaFC + l.gap;
    l.topoSlot = l.topoPFCMax + l.alturaPainel + l.gap;
    return l;
}

ModoDisplay proximoModoDisplay(ModoDisplay atual, int tipoErgometro)
{
    // From VO2 (3) the next value wraps to Carga (1); from Carga, Inclinacao is taken only with
    // TipoErgometro 2, otherwise VO2 follows.
    int modo = static_cast<int>(atual) + 1;
    if (modo > 3)
        modo = 1;
    if (modo == 2 && tipoErgometro != 2)
        modo = 3;
    return static_cast<ModoDisplay>(modo);
}
