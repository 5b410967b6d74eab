#pragma once
// The charts the program draws, as ready chart descriptions: the live chart of a test, the chart
// of one quantity of a stored evaluation (viewer), the report charts and the threshold editor's
// chart; and the captions, units, formats and colours of the charted sample quantities (read
// from the sample quantity list, data/amostra_campos.h).
#include "chart/renderer.h"
#include "data/amostra_campos.h"

#include <QString>

// Colours the charts give their quantities (Windows colour values 0x00BBGGRR).
namespace CorGrafico
{
constexpr TColor VE = 0xA00000;           // RGB(0, 0, 160)
constexpr TColor VEMed = 0xFF8000;        // RGB(0, 128, 255)
constexpr TColor VE4 = 0x800080;          // RGB(128, 0, 128)
constexpr TColor FC = 0x0000FF;           // RGB(255, 0, 0)
constexpr TColor VO2 = 0x008000;          // RGB(0, 128, 0)
constexpr TColor VO2Relatorio = 0x808000; // RGB(0, 128, 128): VO2 Absoluto in the report
constexpr TColor Outras = 0x0080FF;       // RGB(255, 128, 0): every other quantity
constexpr TColor Sugestao = 0x00AA00;     // RGB(0, 170, 0): the suggested threshold's mark
} // namespace CorGrafico

namespace DescricoesDetalhe
{
constexpr int codigoGrafico(bool primeiro)
{
    int r = -1;
    for (const CampoAmostra &c : CamposAmostra)
        if (c.noGrafico() && (r < 0 || (primeiro ? c.codigo < r : c.codigo > r)))
            r = c.codigo;
    return r;
}
} // namespace DescricoesDetalhe

// The lowest and highest codes of the charted quantities (1 Carga ... 31 PFCLimiar).
constexpr int PrimeiraGrandeza = DescricoesDetalhe::codigoGrafico(true);
constexpr int UltimaGrandeza = DescricoesDetalhe::codigoGrafico(false);

// Whether the quantity of that code is charted (Carga ... PFCLimiar; not SeqAmostra nor
// TempoTotal, which is the time axis).
bool GrandezaNoGrafico(int codigo);
// A charted quantity as the chart screens name it. Empty texts for a code that is not charted.
QString TituloGrandeza(int codigo);              // "VE", "% FC Limiar"
QString UnidadeGrandeza(int codigo, bool ciclo); // " (l/min)", "(W)" / "(Km/h)", "" ...
const char *FormatoGrandeza(int codigo);         // "%6.1f"; "%6.1f" when not charted
TColor CorGrandeza(int codigo);                  // the viewer's colour of the quantity

// Curves the live chart may show, in their order (the chart settings).
struct OpcoesGrafico {
    bool VE = true;
    bool VEMed = true;
    bool VE4 = false;
    bool FC = true;
    bool VO2 = false;
    bool algumaCurva() const { return VE || VEMed || VE4 || FC || VO2; }
    bool operator==(const OpcoesGrafico &) const = default;
};

// Every function resets the description itself (level 1, or level 3 for a following report
// chart) and fills it completely; the caller then clears its bitmap to white and calls DrawChart
// with the context named.

// Live chart of a test (kind "C1", legend with one row, one item per curve). Draw with context
// 1, framing 1; rounding 2 for the empty frame at the start of a test, 1 after each sample.
void DescreverGraficoAoVivo(TGrafico &g, const OpcoesGrafico &opcoes);

// One quantity of a stored evaluation in the viewer (kind "L", title quantity + " " + unit).
// `ciclo`: cycle-ergometer evaluation (load in W). Draw with context 2, framing 1, rounding 1.
void DescreverGraficoAvaliacao(TGrafico &g, int codigo, bool ciclo);

// One chart of the report's chart page: as the viewer's, with the time axis labelled in whole
// minutes from 10 minutes on, and VO2 Absoluto in its report colour. `primeiro`: the first of
// the charts that share the description (a full reset; the following ones reset level 3).
// Draw with context 3, framing 1, rounding 2 on a 350 x 230 bitmap.
void DescreverGraficoRelatorio(TGrafico &g, int codigo, bool ciclo, bool primeiro = true);

// The threshold editor's chart: VE, or VE4 when `ve4`. Draw with context 1, framing 1,
// rounding 1.
void DescreverGraficoLimiar(TGrafico &g, bool ve4);

// Standard bitmap sizes.
constexpr int LarguraGraficoRelatorio = 350;
constexpr int AlturaGraficoRelatorio = 230;
