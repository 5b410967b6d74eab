#include "chart/descriptions.h"

namespace
{
// How the viewer presets a quantity's value range: '1' top at least 1, '0' top from the data
// alone, '%' a percentage scale from 0 to at least 100.
struct Grandeza {
    const char *titulo;
    const char *unidade;
    const char *formato;
    TColor cor;
    char eixo;
};

using namespace CorGrafico;

// Codes 1..31; the unit of code 1 depends on the ergometer and is set apart.
const Grandeza Grandezas[UltimaGrandeza + 1] = {
    {"", "", "%6.1f", Outras, '1'},
    {"Carga", "(W)", "%6.1f", Outras, '1'},
    {"Carga", "(kgfm)", "%6.1f", Outras, '1'},
    {"Inclinação", "(%)", "%6.0f", Outras, '%'},
    {"Distância Percorrida na Amostra", "(m)", "%6.2f", Outras, '1'},
    {"Distância Percorrida na Esteira", "(m)", "%6.2f", Outras, '1'},
    {"Velocidade", "(m/s)", "%6.2f", Outras, '1'},
    {"Tempo no KM", "(min)", "%6.2f", Outras, '1'},
    {"VE", " (l/min)", "%6.1f", VE, '1'},
    {"Diferença VE", "(l/min)", "%6.1f", Outras, '1'},
    {"VE Média Minuto", "", "%6.1f", VEMed, '1'},
    {"VE4", "", "%6.3f", VE4, '0'},
    {"Diferença VE4", "", "%6.3f", Outras, '0'},
    {"FC", "(bpm)", "%6.0f", FC, '1'},
    {"Diferença FC", "(bpm)", "%6.0f", Outras, '1'},
    {"% FC Máxima do Teste", "(%)", "%6.0f", Outras, '%'},
    {"VO2 Relativo pela Carga", "(ml.kg.min-1)", "%6.1f", VO2, '1'},
    {"% VO2 pela FC", "(%)", "%6.0f", Outras, '%'},
    {"VO2 Relativo pela % de FC", "(ml.kg.min-1)", "%6.1f", Outras, '1'},
    {"VO2 Absoluto", "(l.min-1)", "%6.2f", Outras, '1'},
    {"Gasto Energético", "(kcal)", "%6.2f", Outras, '1'},
    {"VO2 da Massa Magra", "(ml.kgmm.min-1)", "%6.2f", Outras, '1'},
    {"VE/VO2", "", "%6.2f", Outras, '1'},
    {"VE4/VO2", "", "%6.2f", Outras, '1'},
    {"R", "", "%6.2f", Outras, '1'},
    {"MET", "", "%6.1f", Outras, '1'},
    {"% Glicogênio", "(%)", "%6.0f", Outras, '%'},
    {"% Gordura", "(%)", "%6.0f", Outras, '%'},
    {"% FC Reserva Teste", "(%)", "%6.0f", Outras, '%'},
    {"% FC Máxima Idade", "(%)", "%6.0f", Outras, '%'},
    {"% FC Reserva Idade", "(%)", "%6.0f", Outras, '%'},
    {"% FC Limiar", "(%)", "%6.0f", Outras, '%'},
};

bool codigoValido(int codigo)
{
    return codigo >= PrimeiraGrandeza && codigo <= UltimaGrandeza;
}

const Grandeza &grandeza(int codigo)
{
    return Grandezas[codigoValido(codigo) ? codigo : 0];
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
    t.Divisor = 60;
    t.AxisFormat = QString::fromLatin1(formato);
}

void adicionarCurva(TGrafico &g, int codigo, const QString &legenda, const QString &curto,
                    const char *formato, double topo, TColor cor)
{
    Texy &c = g.YAxis.Series[++g.YAxis.Count];
    c.Code = quint16(codigo);
    c.Caption = legenda;
    c.ShortName = curto;
    c.ValueFormat = QString::fromLatin1(formato);
    c.DataMax = topo;
    c.Color = cor;
}

// The single curve of a stored-evaluation chart, with its preset range and the title.
void descreverGrandeza(TGrafico &g, int codigo, bool ciclo, TColor cor)
{
    const Grandeza &q = grandeza(codigo);
    g.YAxis.Count = 0;
    adicionarCurva(g, codigo, TituloGrandeza(codigo), UnidadeGrandeza(codigo, ciclo), q.formato,
                   q.eixo == '0' ? 0.0 : (q.eixo == '%' ? 100.0 : 1.0), cor);
    if (q.eixo == '%')
        g.YAxis.Series[1].DataMin = 0;
    g.Title = TituloGrandeza(codigo) + QLatin1Char(' ') + UnidadeGrandeza(codigo, ciclo);
}
} // namespace

QString TituloGrandeza(int codigo)
{
    return QString::fromUtf8(grandeza(codigo).titulo);
}

QString UnidadeGrandeza(int codigo, bool ciclo)
{
    if (codigo == 1)
        return ciclo ? QStringLiteral("(W)") : QStringLiteral("(Km/h)");
    return QString::fromUtf8(grandeza(codigo).unidade);
}

const char *FormatoGrandeza(int codigo)
{
    return grandeza(codigo).formato;
}

TColor CorGrandeza(int codigo)
{
    return grandeza(codigo).cor;
}

void DescreverGraficoAoVivo(TGrafico &g, const OpcoesGrafico &opcoes)
{
    ResetChart(1, 1, MaxPontosSerie, g);
    g.Kind = QStringLiteral("C1");
    descreverTempo(g, 900, "%5.1f");
    if (opcoes.VE)
        adicionarCurva(g, 8, QStringLiteral("VE (l/min)"), QStringLiteral("VE"), "%6.1f", 100,
                       CorGrafico::VE);
    if (opcoes.VEMed)
        adicionarCurva(g, 10, QStringLiteral("VE Média Min. (l/min)"), QStringLiteral("VE Méd."),
                       "%6.1f", 100, CorGrafico::VEMed);
    if (opcoes.VE4)
        adicionarCurva(g, 11, QStringLiteral("VE4"), QStringLiteral("VE4"), "%6.3f", 10,
                       CorGrafico::VE4);
    if (opcoes.FC)
        adicionarCurva(g, 13, QStringLiteral("FC (bpm)"), QStringLiteral("FC"), "%6.0f", 250,
                       CorGrafico::FC);
    if (opcoes.VO2)
        adicionarCurva(g, 16, QStringLiteral("VO2 (ml.kg.min-1)"), QStringLiteral("VO2"), "%6.1f",
                       100, CorGrafico::VO2);
    g.LegendOn = true;
    g.LegendRows = 1;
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
    descreverGrandeza(g, codigo, ciclo,
                      codigo == 19 ? CorGrafico::VO2Relatorio : CorGrandeza(codigo));
}

void DescreverGraficoLimiar(TGrafico &g, bool ve4)
{
    ResetChart(1, 1, MaxPontosSerie, g);
    g.Kind = QStringLiteral("L");
    descreverTempo(g, 900, "%5.1f");
    if (ve4)
        adicionarCurva(g, 11, QStringLiteral("VE4"), QStringLiteral("VE4"), "%6.3f", 10,
                       CorGrafico::VE4);
    else
        adicionarCurva(g, 8, QStringLiteral("VE (l/min)"), QStringLiteral("VE"), "%6.1f", 100,
                       CorGrafico::VE);
}
