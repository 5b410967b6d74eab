#pragma once
// Geometry of the main window's live display column and the rule of its shared bottom slot.
// Plain arithmetic so it can be checked without a window.
#include <QtGlobal>

// Which quantity the shared bottom slot of the display column shows.
enum class ModoDisplay : quint16 { Carga = 1, Inclinacao = 2, VO2 = 3 };

// Tops, heights and value font of the display panels for a column of a given height.
struct LayoutColuna {
    int gap = 0;          // vertical space between two panels
    int alturaPainel = 0; // P: height of every panel except the heart-rate one
    int alturaValor = 0;  // height of the value label under the 25-high caption strip
    int fonteValor = 0;   // point size of the value font of those panels
    int topoVE = 0;
    int topoVEMed = 0;
    int topoFC = 0;
    int topoPFCMax = 0;
    int topoSlot = 0; // load, incline and VO2 share this place
};

constexpr int AlturaFaixaTitulo = 25; // caption strip above every value label
constexpr int AlturaPainelFC = 105;   // the heart-rate panel keeps its design height
constexpr int TopoPainelVE = 8;       // the VE panel keeps its design top

// Value font for a value label of the given height: 20..29 -> 26 pt, 30..33 -> 28,
// 34..35 -> 30, anything else 32.
int fonteValorParaAltura(int alturaValor);

// The column rule for column height H (divisions truncate toward zero):
// if H - 165 < 420 the panels share the height (P = (H - 165) div 4) with a gap of 10,
// otherwise P = 105 and the gap takes the rest ((H - 545) div 4); the gap is at most 30.
LayoutColuna calcularLayoutColuna(int alturaColuna, int topoVE = TopoPainelVE,
                                  int alturaFC = AlturaPainelFC);

// The slot's next mode after a click on its toggle: load -> incline -> VO2 -> load, where the
// incline view is skipped unless the current protocol is a treadmill protocol
// (TipoErgometro 2).
ModoDisplay proximoModoDisplay(ModoDisplay atual, int tipoErgometro);
