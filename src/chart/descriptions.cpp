/*
 * Fills chart descriptions for the four kinds of chart, and gives a quantity's caption, unit,
 * format and colour, all from the chart entry that grafico() looks up. Each Descrever function
 * resets the description, sets the kind and lays the shared minute axis with descreverTempo, then
 * appends curves through adicionarCurva. The live and threshold charts take legend and short name
 * from the entry. The viewer and report charts add one curve titled with TituloGrandeza and
 * UnidadeGrandeza.
 */
#include "chart/descriptions.h"

namespace
{
// The chart of a code: its entry in the sample quantity list when the quantity is charted.
const GraficoAmostra *grafico(int codigo)
{
    const CampoAmostra *c = CampoDoCodigo(codigo);
    // Null for a code without an entry or with an uncharted one; each public function below falls
    // back on a default for it.
    return c && c->noGrafico() ? &c->grafico : nullptr;
}

// The time axis every chart shares: sample seconds shown in minutes.
void descreverTempo(TGrafico &g, double inicioEscala, const char *formato)
{
    g.XSource = 'C';
    g.YSource = 'T';
    g.XAxis.Count = 1;
    Texy &t = g.XAxis.Series[1];
    t.Code = 1;
    t.Caption = QStringLiteral("Tempo");
    t.ShortName = QStringLiteral("min");
    t.DataMax = inicioEscala;
    // Divisor 60 turns the seconds into minutes on the axis: a DataMax of 900 reads as 15 minutes,
    // 600 as 10.
    t.Divisor = 60;
    t.AxisFormat = QString::fromLatin1(formato);
}

void adicionarCurva(TGrafico &g, int codigo, const QString &legenda, const QString &curto,
                    const char *formato, double topo, TColor cor)
{
    // Pre-increment: a curve added while Count is 0 lands in Series[1], so curves are numbered
    // from 1.
    Texy &c = g.YAxis.Series[++g.YAxis.Count];
    c.Code = quint16(codigo);
    c.Caption = legenda;
    c.ShortName = curto;
    c.ValueFormat = QString::fromLatin1(formato);
    c.DataMax = topo;
    c.Color = cor;
}

// A curve of the live or the threshold chart: the quantity's legend and short name, its top.
void adicionarCurvaAoVivo(TGrafico &g, Amostra::Codigo codigo, double topo)
{
    // Dereferenced without a check, so the code must be a charted quantity.
    const GraficoAmostra &q = *grafico(codigo);
    adicionarCurva(g, codigo, QString::fromUtf8(q.legenda), QString::fromUtf8(q.curto), q.formato,
                   topo, CorGrandeza(codigo));
}

// The single curve of a stored-evaluation chart, with its preset range and the title.
void descreverGrandeza(TGrafico &g, int codigo, bool ciclo, TColor cor)
{
    const GraficoAmostra *q = grafico(codigo);
    const EscalaAmostra escala = q ? q->escala : EscalaAmostra::Um;
    // Count is cleared here so the single curve always becomes Series[1], which the DataMin line
    // below relies on.
    g.YAxis.Count = 0;
    // The top follows the entry's scale: Zero gives 0, Percentual gives 100 with a bottom of 0,
    // and any other scale, an uncharted code included, gives 1.
    adicionarCurva(
        g, codigo, TituloGrandeza(codigo), UnidadeGrandeza(codigo, ciclo), FormatoGrandeza(codigo),
        escala == EscalaAmostra::Zero ? 0.0 : (escala == EscalaAmostra::Percentual ? 100.0 : 1.0),
        cor);
    if (escala == EscalaAmostra::Percentual)
        g.YAxis.Series[1].DataMin = 0;
    g.Title = TituloGrandeza(codigo) + QLatin1Char(' ') + UnidadeGrandeza(codigo, ciclo);
}
} // namespace

QString TituloGrandeza(int codigo)
{
    const GraficoAmostra *q = grafico(codigo);
    return q ? QString::fromUtf8(q->titulo) : QString();
}

QString UnidadeGrandeza(int codigo, bool ciclo)
{
    const GraficoAmostra *q = grafico(codigo);
    return q ? q->unidade.texto(ciclo) : QString();
}

const char *FormatoGrandeza(int codigo)
{
    const GraficoAmostra *q = grafico(codigo);
    return q ? q->formato : "%6.1f";
}

TColor CorGrandeza(int codigo)
{
    const GraficoAmostra *q = grafico(codigo);
    // An uncharted code is treated as CorAmostra::Outras and so gets the general colour.
    switch (q ? q->cor : CorAmostra::Outras) {
    case CorAmostra::VE:
        return CorGrafico::VE;
    case CorAmostra::VEMed:
        return CorGrafico::VEMed;
    case CorAmostra::VE4:
        return CorGrafico::VE4;
    case CorAmostra::FC:
        return CorGrafico::FC;
    case CorAmostra::VO2:
        return CorGrafico::VO2;
    case CorAmostra::Outras:
        break;
    }
    return CorGrafico::Outras;
}

bool GrandezaNoGrafico(int codigo)
{
    return grafico(codigo) != nullptr;
}

void DescreverGraficoAoVivo(TGrafico &g, const OpcoesGrafico &opcoes)
{
    ResetChart(1, 1, MaxPontosSerie, g);
    g.Kind = QStringLiteral("C1");
    descreverTempo(g, 900, "%5.1f");
    // Curves are appended in this fixed order, so enabled ones keep it in the legend; the VO2
    // switch charts VO2RelCarga.
    if (opcoes.VE)
        adicionarCurvaAoVivo(g, Amostra::VE, 100);
    if (opcoes.VEMed)
        adicionarCurvaAoVivo(g, Amostra::VEMed, 100);
    if (opcoes.VE4)
        adicionarCurvaAoVivo(g, Amostra::VE4, 10);
    if (opcoes.FC)
        adicionarCurvaAoVivo(g, Amostra::FC, 250);
    if (opcoes.VO2)
        adicionarCurvaAoVivo(g, Amostra::VO2RelCarga, 100);
    g.LegendOn = true;
    g.LegendRows = 1;
    // One legend item per curve, and at least one slot even when no curve was added.
    g.LegendPerRow = quint16(std::max(1, int(g.YAxis.Count)));
}

void DescreverGraficoAvaliacao(TGrafico &g, int codigo, bool ciclo)
{
    ResetChart(1, 0, MaxPontosSerie, g);
    g.Kind = QStringLiteral("L");
    descreverTempo(g, 900, "%5.1f");
    descreverGrandeza(g, codigo, ciclo, CorGrandeza(codigo));
}

void DescreverGraficoRelatorio(TGrafico &g, int codigo, bool ciclo, bool primeiro)
{
    ResetChart(primeiro ? 1 : 3, 0, MaxPontosSerie, g);
    g.Kind = QStringLiteral("L");
    descreverTempo(g, 600, "%5.0f");
    // Only VO2 Absoluto swaps its viewer colour for the report one; every other code keeps
    // CorGrandeza.
    descreverGrandeza(g, codigo, ciclo,
                      codigo == Amostra::VO2Absoluto ? CorGrafico::VO2Relatorio
                                                     : CorGrandeza(codigo));
}

void DescreverGraficoLimiar(TGrafico &g, bool ve4)
{
    ResetChart(1, 1, MaxPontosSerie, g);
    g.Kind = QStringLiteral("L");
    descreverTempo(g, 900, "%5.1f");
    if (ve4)
        adicionarCurvaAoVivo(g, Amostra::VE4, 10);
    else
        adicionarCurvaAoVivo(g, Amostra::VE, 100);
}
