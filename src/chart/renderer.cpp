#include "chart/renderer.h"

#include "chart/canvas.h"
#include "core/format.h"

#include <algorithm>
#include <cmath>
#include <limits>

using chart_detail::Branco;
using chart_detail::Canvas;
using chart_detail::Preto;

namespace
{
constexpr double SemMinimo = 9999; // DataMin of a series that has collected nothing
const QString FonteNumeros = QStringLiteral("Courier New");
const QString FonteTextos = QStringLiteral("Arial");

// Stored values may be anything (a damaged or foreign row, a division by zero): a curve takes
// only finite values within the int range, so the scale arithmetic below stays exact and every
// conversion to an integer is defined. Other points are collected (their positions stay aligned
// with the time axis) but widen no scale and are skipped by the curve.
constexpr double LimiteValor = std::numeric_limits<int>::max();

bool plotavel(double v)
{
    return std::isfinite(v) && std::fabs(v) <= LimiteValor;
}

// Round half to even, as the time and value rules ask for. The scale works on at most three
// times LimiteValor (x 100 for small values), far inside long long; the clamp only keeps the
// conversion defined.
long long arredondar(double v)
{
    constexpr double Teto = 1e15;
    return std::isnan(v) ? 0 : (long long)std::clamp(std::nearbyint(v), -Teto, Teto);
}

// Ceil and Floor of products that stand for whole numbers: 48.7 x 10 may come out a hair above
// 487 in binary. The data are rounded to three decimals first and F is at most 100, so a
// tolerance this small never changes a genuine result.
double teto(double v)
{
    return std::ceil(v - 1e-7);
}
double piso(double v)
{
    return std::floor(v + 1e-7);
}

// Labels computed by arithmetic may land a hair off zero; they must not print as "-0,0".
double limparZero(double v)
{
    return std::fabs(v) < 1e-9 ? 0.0 : v;
}

QByteArray padrao(const QString &formato, const char *seVazio)
{
    return formato.isEmpty() ? QByteArray(seVazio) : formato.toLatin1();
}

// Formats a value with a pattern and parses the text back: the value at that precision.
double naPrecisao(const QByteArray &formato, double v)
{
    const std::optional<double> r = Formato::lerNumero(Formato::printfTrim(formato.constData(), v));
    return r ? *r : v;
}

bool kindC1(const TGrafico &g)
{
    return g.Kind == QLatin1String("C1");
}

bool kindL(const TGrafico &g)
{
    return g.Kind == QLatin1String("L");
}

// ---- layout ----

void calcularLayout(TGrafico &g, int W, int H, int framing)
{
    g.Width = qint16(W);
    g.Height = qint16(H);
    g.PlotLeft = 42;
    g.PlotRight = qint16(W - 6);
    int topo = (!g.Title.isEmpty() && framing != 2) ? 23 : 5;
    if (kindC1(g))
        topo += 16; // room for the headings of the value axes
    g.PlotTop = qint16(topo);
    const int linhas = std::clamp<int>(g.LegendRows, 1, 4);
    const int margem = g.LegendOn ? 24 + 17 * linhas : (framing == 2 ? 12 : 15);
    g.PlotBottom = qint16(H - 1 - margem);
    g.LegendLeft = 5;
    g.LegendRight = qint16(W - 6);
    g.LegendTop = qint16(H - 28 - 17 * (linhas - 1));
    g.LegendBottom = qint16(H - 6);
    g.PlotWidth = qint16(g.PlotRight - g.PlotLeft);
    g.PlotHeight = qint16(g.PlotBottom - g.PlotTop);
    g.YGrid[0] = g.PlotTop;
    for (int i = 1; i < DivisoesValor; ++i)
        g.YGrid[i] = qint16(g.PlotTop + arredondar(i * double(g.PlotHeight) / DivisoesValor));
    g.YGrid[DivisoesValor] = g.PlotBottom;
    g.ValueLabelTop[0] = g.PlotTop;
    for (int i = 1; i < DivisoesValor; ++i)
        g.ValueLabelTop[i] = qint16(g.YGrid[i] - 6);
    g.ValueLabelTop[DivisoesValor] = qint16(g.PlotBottom - 12);
    g.LegendColumnWidth = std::floor((W - 21) / double(std::max<int>(1, g.LegendPerRow)));
}

// ---- scales ----

// The value scale of a curve: a round range with 10 divisions that holds (ymin, ymax), at the
// curve's display precision; centred on zero when the data swing about equally both ways.
void calcularEscalaValor(TGrafico &g, Texy &c, double ymin, double ymax)
{
    ymax = naPrecisao("%10.3f", ymax);
    ymin = naPrecisao("%10.3f", ymin);
    c.DataMax = ymax;
    c.DataMin = ymin;

    double N = 0;
    if (kindL(g) || kindC1(g)) {
        c.ZeroMode = 1;
        if (ymin < 0) {
            const double a = std::fabs(std::trunc(ymax));
            const double b = std::fabs(std::trunc(ymin));
            if (a == b || std::fabs(a - b) == 1) {
                ymax = std::max(std::fabs(ymax), std::fabs(ymin)) * 2;
                ymin = 0;
                c.ZeroMode = 2;
            } else {
                N = std::fabs(ymin);
                ymin = N;
                ymax = ymax + 2 * N;
            }
        }
    }

    // Factor F brings the significant digits in front of the decimal point.
    const int L = int(std::max(Formato::printfTrim("%6.0f", std::trunc(ymax)).size(),
                               Formato::printfTrim("%6.0f", std::trunc(ymin)).size()));
    const double F = L == 1 ? 100 : (L <= 4 ? 10 : 1);

    if (arredondar(ymax - ymin) == 1) {
        ymax *= F;
        ymin *= F;
    } else {
        ymax = teto(ymax * F);
        ymin = piso(ymin * F);
    }

    if (ymin != 0 && ymax != 0) {
        // The bottom goes down to a round share of the top (a multiple of 5 %).
        int p = int(arredondar(std::clamp(std::floor(ymin * 100 / ymax), -1e6, 1e6)));
        if (p == 100)
            p = 99;
        else
            p = 10 * (p / 10) + (p % 10 >= 5 ? 5 : 0);
        long long v = (long long)std::floor(p * ymax / 100);
        if (v % (long long)F != 0)
            while (v % 10 != 0)
                --v;
        ymin = double(v);
    }

    // The span goes up to the next multiple of 10. Both ends are whole numbers here (or, for a
    // span of one, scaled by F), so each step adds one, or two at a tie that rounds to even: ten
    // steps always reach it.
    for (int passo = 0; passo < 10 && arredondar(ymax - ymin) % 10 != 0; ++passo)
        ymax += 1;

    const QByteArray fmt = padrao(c.ValueFormat, "%6.1f");
    ymax = naPrecisao(fmt, ymax / F);
    ymin = naPrecisao(fmt, ymin / F);
    if (ymax == 0)
        ymax = 1;
    // A range narrower than the display precision would collapse to nothing; keep one unit.
    if (ymax <= ymin)
        ymax = ymin + 1;

    const double span = ymax - ymin;
    if (N > 0) {
        ymax = span - N;
        ymin = -N;
    }

    if (c.ScaleMax < ymax || c.ScaleMin > ymin)
        g.LayoutDirty = true;
    c.ScaleMax = ymax;
    c.ScaleMin = ymin;
    c.Step = std::fabs(span) / DivisoesValor;
    c.PixelsPerUnit = (g.PlotHeight - 2) / span;
    if (c.ZeroMode == 2) {
        c.MidValue = ymax / 2;
        c.MidOffset = c.MidValue * c.PixelsPerUnit;
    }
}

// The time scale: n divisions from zero to xmax, xmax raised to the next tenth of the label
// unit. Returns whether the scale grew.
bool calcularEscalaTempo(TGrafico &g, int context, double xmin, double xmax)
{
    Texy &tx = g.XAxis.Series[1];
    const double divisor = std::max<int>(1, tx.Divisor);
    int n = context == 1 ? 15 : int(std::min(20LL, arredondar((xmax - xmin) / divisor)));
    n = std::max(1, n);
    const double t = xmax / divisor;
    const double inteiro = std::trunc(t);
    // Rounded up to the next tenth of the unit (of a minute), so the last sample stays inside
    // the scale.
    xmax = divisor * inteiro + teto(10 * (t - inteiro)) * divisor / 10;
    xmin = 0;
    if (xmax <= xmin)
        xmax = xmin + divisor;

    tx.DataMax = xmax;
    tx.DataMin = xmin;
    const bool cresceu = tx.ScaleMax < xmax;
    tx.ScaleMax = xmax;
    tx.ScaleMin = xmin;
    tx.Divisions = quint8(n);
    tx.Step = (xmax - xmin) / n;
    tx.PixelsPerUnit = (g.PlotWidth - 2) / (xmax - xmin);
    g.XGrid[0] = g.PlotLeft;
    for (int j = 1; j < n; ++j)
        g.XGrid[j] = qint16(g.PlotLeft + arredondar(j * double(g.PlotWidth) / n));
    return cresceu;
}

// The top of the time axis before the scale is computed.
double arredondarFimTempo(double xmax, int context, int rounding)
{
    if (context == 1) {
        if (rounding == 1) {
            const double r = std::nearbyint(xmax);
            if (r <= 900)
                return 900;
            if (r <= 7200)
                return std::ceil(r / 300) * 300;
            return xmax;
        }
        return std::max(xmax, 900.0);
    }
    const double r = std::nearbyint(xmax);
    if (r <= 600)
        return context == 3 ? 600 : 900;
    if (r <= 900)
        return 900;
    return xmax;
}

struct Mudancas {
    bool tempo = false;
    bool valor = false;
};

// Collects the new points of every curve and of the time axis and computes the scales that
// changed.
Mudancas coletarEEscalar(TGrafico &g, int context, int rounding, const TDados &dados)
{
    Mudancas m;
    Texy &tx = g.XAxis.Series[1];
    const int numAmostras = std::clamp<int>(dados.NumAmostras, 0, MaxAmostras);
    const int curvas = std::clamp<int>(g.YAxis.Count, 0, MaxSeriesEixo);
    if (curvas == 0)
        return m; // a chart without curves has no scales

    // Samples removed since the last live call: the points collected from them are dropped and
    // collection starts again from the first sample (ranges keep what they have seen).
    if (context == 1 && numAmostras < tx.NextSample - 1) {
        tx.NextSample = 1;
        tx.PointCount = 0;
        for (int k = 1; k <= MaxSeriesEixo; ++k)
            g.YAxis.Series[k].PointCount = 0;
        m.valor = true;
    }

    const bool tempoDasAmostras = (kindL(g) || kindC1(g)) && g.XSource == 'C';
    double xmax = tx.DataMax;
    double xmin = tx.DataMin;
    for (int k = 1; k <= curvas; ++k) {
        Texy &c = g.YAxis.Series[k];
        double ymax = c.DataMax;
        double ymin = c.DataMin;
        const int s = context == 1 ? tx.NextSample : 1;
        if (context != 1) {
            // Contexts 2 and 3 collect everything on every call.
            c.PointCount = 0;
            if (k == 1)
                tx.PointCount = 0;
        }
        tx.FirstToDraw = std::max(1, s - 1);
        const CampoAmostra *quantidade = CampoDoCodigo(c.Code);
        const bool coleta = g.YSource == 'T' && quantidade && quantidade->noGrafico();
        const Texy &primeira = g.YAxis.Series[1];
        for (int a = s; a <= numAmostras; ++a) {
            const TAmostra &am = dados.Amostras[a];
            if (coleta && c.PointCount < MaxPontosSerie) {
                c.Values[++c.PointCount] = ValorCampo(am, c.Code);
                // The per-minute mean of VE shares the range of the first curve.
                const double v = c.Code == Amostra::VEMed ? primeira.Values[c.PointCount]
                                                          : c.Values[c.PointCount];
                if (plotavel(v) && v > ymax) {
                    ymax = v;
                    m.valor = true;
                }
                if (plotavel(v) && v < ymin) {
                    ymin = v;
                    m.valor = true;
                }
            }
            if (k == 1 && tempoDasAmostras && tx.PointCount < MaxPontosSerie) {
                const double t = am.TempoTotal;
                tx.Values[++tx.PointCount] = t;
                if (t > xmax) {
                    xmax = t;
                    m.tempo = true;
                }
                if (t < xmin) {
                    xmin = t;
                    m.tempo = true;
                }
            }
        }
        if (ymin == SemMinimo)
            ymin = 0;
        if (ymax == 0 && ymin == 0)
            ymax = 1;
        if (!g.Drawn)
            m.valor = true;
        // Once one curve's scale changes, every later curve of the call recomputes its own.
        if (m.valor)
            calcularEscalaValor(g, c, ymin, ymax);
    }

    tx.NextSample = numAmostras + 1;
    xmax = arredondarFimTempo(xmax, context, rounding);
    if (xmin == SemMinimo)
        xmin = 0;
    if (m.tempo || numAmostras <= 1 || !g.Drawn)
        m.tempo = calcularEscalaTempo(g, context, xmin, xmax);
    // The time labels are drawn again on a first drawing (also after a reset of level 3 that
    // keeps the old scale), and whenever the value scales changed: they carry the labels of the
    // extra value axes of kind "C1", which lie inside the plot area that a redraw clears.
    if (!g.Drawn || g.LayoutDirty || m.valor)
        m.tempo = true;
    return m;
}

// ---- drawing ----

void desenharTitulo(Canvas &cv, const TGrafico &g, int framing)
{
    if (g.Drawn || g.Title.isEmpty() || framing == 2)
        return;
    cv.setFont(FonteTextos, 10, true);
    cv.setFontColor(Preto);
    cv.textOut((cv.width() - 1 - cv.textWidth(g.Title)) / 2, 5, g.Title);
}

void desenharMolduraEGrade(Canvas &cv, const TGrafico &g, int context, bool valorMudou)
{
    const Texy &tx = g.XAxis.Series[1];
    if (g.Drawn)
        cv.fillRect(g.PlotLeft + 1, g.PlotTop + 1, g.PlotRight - 1, g.PlotBottom - 1, Branco);
    else if (context == 3)
        cv.frameRect(0, 0, cv.width(), cv.height(), Preto);
    if (valorMudou)
        cv.frameRect(g.PlotLeft, g.PlotTop, g.PlotRight, g.PlotBottom, Preto);

    cv.resetStipple();
    for (int i = DivisoesValor - 1; i >= 1; --i)
        cv.hLineStipple(g.PlotLeft + 2, g.YGrid[i], g.PlotRight - 2);

    const bool c1 = kindC1(g);
    const int curvas = std::clamp<int>(g.YAxis.Count, 0, MaxSeriesEixo);
    if (c1)
        cv.vLine(g.PlotLeft, g.PlotTop + 1, g.PlotBottom - 2, CorArgb(g.YAxis.Series[1].Color));
    for (int j = 1; j < tx.Divisions; ++j) {
        if (c1 && j < curvas)
            cv.vLine(g.XGrid[j], g.PlotTop + 1, g.PlotBottom - 1,
                     CorArgb(g.YAxis.Series[j + 1].Color));
        else
            cv.vLineStipple(g.XGrid[j], g.PlotTop + 2, g.PlotBottom - 2);
    }
}

void textoADireita(Canvas &cv, int direita, int y, const QString &texto)
{
    cv.textOut(direita - cv.textWidth(texto), y, texto);
}

void textoCentrado(Canvas &cv, int centro, int y, const QString &texto)
{
    cv.textOut(centro - cv.textWidth(texto) / 2, y, texto);
}

// Top and bottom label (and, on the first drawing, the heading) of the value axis of curve c,
// drawn at time grid line j in kind "C1".
void desenharRotulosCurva(Canvas &cv, const TGrafico &g, int j, const Texy &c)
{
    const int direita = g.XGrid[j] - 2;
    cv.setFont(FonteNumeros, 7, false);
    cv.setFontColor(CorArgb(c.Color));
    textoADireita(cv, direita, g.PlotTop, RotuloValor(c, 0));
    textoADireita(cv, direita, g.PlotBottom - 12, RotuloValor(c, DivisoesValor));
    if (!g.Drawn) {
        cv.setFont(FonteTextos, 8, true);
        textoADireita(cv, direita, g.PlotTop - 16, c.ShortName);
    }
    cv.setFont(FonteNumeros, 7, false);
    cv.setFontColor(Preto);
}

void desenharRotulosTempo(Canvas &cv, const TGrafico &g, int framing)
{
    const Texy &tx = g.XAxis.Series[1];
    const int curvas = std::clamp<int>(g.YAxis.Count, 0, MaxSeriesEixo);
    cv.fillRect(1, g.PlotBottom, g.PlotRight, g.PlotBottom + 12, Branco);
    cv.setFont(FonteNumeros, 7, false);
    cv.setFontColor(Preto);
    textoCentrado(cv, g.XGrid[0], g.PlotBottom, RotuloTempo(g, 0));
    for (int j = 1; j < tx.Divisions; ++j) {
        if (kindC1(g) && j + 1 <= curvas)
            desenharRotulosCurva(cv, g, j, g.YAxis.Series[j + 1]);
        textoCentrado(cv, g.XGrid[j], g.PlotBottom, RotuloTempo(g, j));
    }
    textoADireita(cv, g.PlotRight + (framing == 2 ? 3 : 0), g.PlotBottom,
                  RotuloTempo(g, tx.Divisions));
}

void desenharRotulosValor(Canvas &cv, const TGrafico &g)
{
    const Texy &c = g.YAxis.Series[1];
    const QRgb cor = kindC1(g) ? CorArgb(c.Color) : Preto;
    cv.fillRect(1, g.PlotTop, g.PlotLeft, g.PlotBottom, Branco);
    cv.setFont(FonteNumeros, 7, false);
    cv.setFontColor(cor);
    for (int i = 0; i <= DivisoesValor; ++i)
        textoADireita(cv, g.PlotLeft - 2, g.ValueLabelTop[i], RotuloValor(c, i));
    if (kindC1(g) && !g.Drawn) {
        cv.setFont(FonteTextos, 8, true);
        textoADireita(cv, g.PlotLeft - 2, g.PlotTop - 16, c.ShortName);
    }
}

void desenharLegenda(Canvas &cv, const TGrafico &g)
{
    cv.setFont(FonteTextos, 8, false);
    cv.setFontColor(Preto);
    if (!g.Drawn)
        cv.frameRect(g.LegendLeft, g.LegendTop, g.LegendRight, g.LegendBottom, Preto);
    else
        cv.fillRect(g.LegendLeft + 1, g.LegendTop + 1, g.LegendRight - 1, g.LegendBottom - 1,
                    Branco);
    const int porLinha = std::max<int>(1, g.LegendPerRow);
    const int linhas = std::clamp<int>(g.LegendRows, 1, 4);
    const int curvas = std::clamp<int>(g.YAxis.Count, 0, MaxSeriesEixo);
    const double w = g.LegendColumnWidth;
    for (int n = 1; n <= curvas; ++n) {
        const int r = (n - 1) / porLinha + 1;
        const int col = (n - 1) % porLinha;
        if (r > linhas)
            break;
        const Texy &c = g.YAxis.Series[n];
        const double x = col * w;
        const int topo = g.LegendTop + 17 * (r - 1);
        if (!kindL(g)) {
            const QPolygonF quadrado({QPointF(x + 10, topo + 8), QPointF(x + 15, topo + 8),
                                      QPointF(x + 15, topo + 16), QPointF(x + 10, topo + 16)});
            cv.polygonAA(quadrado, CorArgb(c.Color));
        }
        QString legenda = c.Caption;
        while (!legenda.isEmpty() && cv.textWidth(legenda) > w - 15)
            legenda.chop(1);
        cv.textOut(int(x) + 20, topo + 5, legenda);
    }
}

bool minutoInteiro(double segundos)
{
    return std::fmod(segundos, 60.0) == 0;
}

// Pixel position of point j of curve c (not clamped to the plot).
double xDoPonto(const TGrafico &g, int j)
{
    const Texy &tx = g.XAxis.Series[1];
    return g.PlotLeft + 1 + (tx.Values[j] - tx.ScaleMin) * tx.PixelsPerUnit;
}
double yDoPonto(const TGrafico &g, const Texy &c, int j)
{
    const double base =
        c.ZeroMode == 2 ? g.PlotTop + 1 + arredondar(c.MidOffset) : g.PlotBottom - 2.0;
    return base - (c.Values[j] - c.ScaleMin) * c.PixelsPerUnit;
}

void desenharCurva(Canvas &cv, const TGrafico &g, const Texy &c, bool completa)
{
    const Texy &tx = g.XAxis.Series[1];
    const int pontos = std::min(tx.PointCount, c.PointCount);
    if (pontos <= 0)
        return;
    auto X = [&](int j) { return xDoPonto(g, j); };
    auto Y = [&](int j) { return yDoPonto(g, c, j); };
    // The per-minute mean is plotted at whole minutes.
    const bool soMinutos = c.Code == Amostra::VEMed;
    auto desenhado = [&](int j) {
        return plotavel(c.Values[j]) && (!soMinutos || minutoInteiro(tx.Values[j]));
    };

    int f = 1;
    if (!completa) {
        // Continue from the last point already drawn: at or before the first point of this
        // drawing (so a call that collected several samples draws all their segments), passing
        // over the points the curve skips; before the first drawn point, from the start.
        const int de = std::clamp(soMinutos ? std::min(tx.FirstToDraw, pontos - 1) : tx.FirstToDraw,
                                  1, pontos);
        for (int j = de; j >= 1; --j)
            if (desenhado(j)) {
                f = j;
                break;
            }
    }

    // The pen starts at the left edge with the first value the curve can show (point 1's as a
    // rule), or on the point it continues from.
    int primeiro = f;
    while (primeiro <= pontos && !plotavel(c.Values[primeiro]))
        ++primeiro;
    if (primeiro > pontos)
        return;
    const QRgb cor = CorArgb(c.Color);
    double px = f == 1 ? g.PlotLeft + 1.0 : X(f);
    double py = Y(primeiro);
    for (int j = f; j <= pontos; ++j) {
        if (!desenhado(j))
            continue;
        const double x = std::clamp(X(j), g.PlotLeft + 2.0, g.PlotRight - 2.0);
        const double y = std::clamp(Y(j), g.PlotTop + 1.0, g.PlotBottom - 2.0);
        cv.lineF(px, py, x, y, cor);
        px = x;
        py = y;
    }
}
} // namespace

void MarcarPonto(QImage &Bitmap, const TGrafico &Chart, int ponto, TColor cor)
{
    const Texy &tx = Chart.XAxis.Series[1];
    const Texy &c = Chart.YAxis.Series[1];
    if (Chart.YAxis.Count < 1 || ponto < 1 || ponto > std::min(tx.PointCount, c.PointCount) ||
        !plotavel(tx.Values[ponto]) || Bitmap.size() != QSize(Chart.Width, Chart.Height))
        return;
    const QRgb argb = CorArgb(cor);
    const double x =
        std::clamp(xDoPonto(Chart, ponto), Chart.PlotLeft + 2.0, Chart.PlotRight - 2.0);
    Canvas cv(Bitmap);
    // A dashed line across the plot, three pixels on and three off.
    for (int y = Chart.PlotTop + 1; y <= Chart.PlotBottom - 2; y += 6)
        cv.vLine(int(x), y, std::min(y + 2, Chart.PlotBottom - 2), argb);
    if (!plotavel(c.Values[ponto]))
        return;
    // A square ring round the point on the curve.
    const int px = int(x);
    const int py =
        int(std::clamp(yDoPonto(Chart, c, ponto), Chart.PlotTop + 1.0, Chart.PlotBottom - 2.0));
    constexpr int Raio = 4;
    for (int d = 0; d <= 1; ++d)
        cv.frameRect(px - Raio - d, py - Raio - d, px + Raio + d + 1, py + Raio + d + 1, argb);
}

QRgb CorArgb(TColor cor)
{
    const quint32 r = cor & 0xFF;
    const quint32 gr = (cor >> 8) & 0xFF;
    const quint32 b = (cor >> 16) & 0xFF;
    return 0xFF000000u | (r << 16) | (gr << 8) | b;
}

QString RotuloTempo(const TGrafico &Chart, int j)
{
    const Texy &tx = Chart.XAxis.Series[1];
    const double divisor = std::max<int>(1, tx.Divisor);
    double v;
    if (j <= 0)
        v = tx.ScaleMin / divisor;
    else if (j >= tx.Divisions)
        v = tx.ScaleMax / divisor;
    else
        v = j * tx.Step / divisor;
    return Formato::printfTrim(padrao(tx.AxisFormat, "%5.1f").constData(), limparZero(v));
}

QString RotuloValor(const Texy &Curve, int i)
{
    const bool centrada = Curve.ZeroMode == 2;
    const double meio = centrada ? Curve.MidValue : 0;
    double v;
    if (i <= 0)
        v = centrada ? Curve.MidValue : Curve.ScaleMax;
    else if (i >= DivisoesValor)
        v = Curve.ScaleMin - meio;
    else
        v = (DivisoesValor - i) * Curve.Step + Curve.ScaleMin - meio;
    return Formato::printf(padrao(Curve.ValueFormat, "%6.1f").constData(), limparZero(v));
}

void ResetChart(int Level, int FirstPoint, int LastPoint, TGrafico &Chart)
{
    TGrafico &g = Chart;
    if (Level <= 1) {
        g.Kind.clear();
        g.XSource = ' ';
        g.YSource = ' ';
        g.LegendOn = false;
        g.LegendRows = 0;
        g.LegendPerRow = 0;
        g.Title.clear();
        g.LayoutDirty = true;
        g.XAxis.Count = 0;
        g.YAxis.Count = 0;
        g.Width = g.Height = 0;
        g.PlotLeft = g.PlotRight = g.PlotTop = g.PlotBottom = 0;
        g.PlotWidth = g.PlotHeight = 0;
        g.XGrid.fill(0);
        g.YGrid.fill(0);
        g.ValueLabelTop.fill(0);
        g.LegendLeft = g.LegendTop = g.LegendRight = g.LegendBottom = 0;
        g.LegendColumnWidth = 0;
    }
    for (TEixo *eixo : {&g.XAxis, &g.YAxis}) {
        for (int s = 1; s <= MaxSeriesEixo; ++s) {
            Texy &x = eixo->Series[s];
            if (Level <= 2) {
                x.Code = 0;
                x.Caption.clear();
                x.ShortName.clear();
                x.ScaleMax = 0;
                x.ScaleMin = 0;
                x.Divisions = 0;
                x.Divisor = 1;
                x.Step = 0;
                x.PixelsPerUnit = 0;
                x.ZeroMode = 1;
                x.MidValue = 0;
                x.MidOffset = 0;
                x.ValueFormat.clear();
                x.AxisFormat.clear();
                x.Color = clNone;
            }
            if (Level <= 3) {
                x.DataMax = 0;
                x.DataMin = SemMinimo;
                x.NextSample = 1;
                x.FirstToDraw = 1;
                x.PointCount = 0;
            }
            if (Level <= 4) {
                const int de = std::max(FirstPoint, 0);
                const int ate = std::min(LastPoint, MaxPontosSerie);
                for (int i = de; i <= ate; ++i)
                    x.Values[i] = 0;
            }
        }
    }
    if (Level <= 3)
        g.Drawn = false;
}

namespace
{
void desenharGrafico(Canvas &cv, int Context, int Framing, int Rounding, TGrafico &Chart,
                     const TDados &Evaluation)
{
    TGrafico &g = Chart;
    if (g.Drawn && (g.Width != cv.width() || g.Height != cv.height()))
        g.Drawn = false; // a new bitmap: draw everything as on a first drawing
    calcularLayout(g, cv.width(), cv.height(), Framing);

    const Mudancas m = coletarEEscalar(g, Context, Rounding, Evaluation);

    const Texy &tx = g.XAxis.Series[1];
    if (tx.Divisions > 0) {
        desenharTitulo(cv, g, Framing);
        if (m.tempo || m.valor)
            desenharMolduraEGrade(cv, g, Context, m.valor);
        if (m.tempo)
            desenharRotulosTempo(cv, g, Framing);
        if (m.valor)
            desenharRotulosValor(cv, g);
        if (g.LegendOn)
            desenharLegenda(cv, g);
        if (tx.PointCount > 0) {
            const int numAmostras = std::clamp<int>(Evaluation.NumAmostras, 0, MaxAmostras);
            const bool completa = m.valor || (m.tempo && numAmostras >= 1);
            const int curvas = kindL(g)    ? std::min<int>(1, g.YAxis.Count)
                               : kindC1(g) ? std::clamp<int>(g.YAxis.Count, 0, MaxSeriesEixo)
                                           : 0;
            for (int k = 1; k <= curvas; ++k)
                desenharCurva(cv, g, g.YAxis.Series[k], completa);
        }
    }
    g.LayoutDirty = false;
    g.Drawn = true;
}
} // namespace

void DrawChart(QImage &Bitmap, int Context, int Framing, int Rounding, TGrafico &Chart,
               const TDados &Evaluation)
{
    Canvas cv(Bitmap); // the whole call works on one surface; pixels are shown afterwards
    desenharGrafico(cv, Context, Framing, Rounding, Chart, Evaluation);
}

void DrawChart(QPainter &Painter, QSize Size, int Context, int Framing, int Rounding,
               TGrafico &Chart, const TDados &Evaluation)
{
    if (Size.width() <= 0 || Size.height() <= 0 || !Painter.isActive())
        return;
    Canvas cv(Painter, Size);
    cv.fillRect(0, 0, Size.width(), Size.height(), Branco);
    Chart.Drawn = false; // nothing of an earlier drawing is on this surface
    desenharGrafico(cv, Context, Framing, Rounding, Chart, Evaluation);
}
