/*
 * Draws a chart of values against dates into a QImage through a QPainter, and works out the round
 * value scale it uses. DesenharGraficoDatado first scans every series for the value range and the
 * first and last dates of the drawable points. It turns that range into a scale with EscalaValores
 * and pads the dates. It then draws the value grid, the month grid, the frame, each series' line
 * and markers, and the legend, in that order. desenhavel decides which points take part, and every
 * pass applies the same test.
 */
#include "chart/grafico_datado.h"

#include "core/format.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const QString FonteNumeros = QStringLiteral("Courier New");
const QString FonteTextos = QStringLiteral("Arial");
constexpr int Divisoes = DivisoesValor;
constexpr double LimiteValor = 1e12;

bool desenhavel(const PontoDatado &p)
{
    // Values beyond ±1e12 are rejected along with non-finite ones, so one absurd value cannot set
    // the scale for all the others.
    return p.data.isValid() && std::isfinite(p.valor) && std::fabs(p.valor) <= LimiteValor;
}

QFont fonte(const QString &familia, int pontos, bool negrito = false)
{
    QFont f(familia);
    // The size is set in pixels, so it follows the painter's transform: an escala of 2 doubles it
    // on the bitmap.
    f.setPixelSize(pontos);
    f.setBold(negrito);
    return f;
}
} // namespace

EscalaDatada EscalaValores(double minimo, double maximo)
{
    // Infinite, NaN or reversed bounds give the default scale of 0 to 1 in steps of 0.1.
    if (!std::isfinite(minimo) || !std::isfinite(maximo) || minimo > maximo)
        return {};
    if (maximo - minimo < 1e-9) {
        // A single value is widened by 10 % of itself, but by at least 1: 50 to 50 becomes 45 to
        // 55.
        const double folga = std::max(std::fabs(minimo) * 0.1, 1.0);
        minimo -= folga;
        maximo += folga;
    }
    // Example for 12 to 87: the raw step is 7.5 and the power 1. Steps 1, 2, 2.5 and 5, counted
    // from their multiples below 12, reach only 22, 32, 35 and 60, so 10 is taken, giving base 10
    // and top 110.
    const double bruto = (maximo - minimo) / Divisoes;
    const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
    // The smallest round step whose 10 divisions from a multiple of it below the minimum reach
    // the maximum; 20 x the power always does (the raw step is below 10 x the power).
    double passo = potencia * 20;
    for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        const double p = m * potencia;
        // The 1e-9 allowance lets a top that equals the maximum up to rounding count as reaching
        // it.
        if (std::floor(minimo / p) * p + p * Divisoes >= maximo - 1e-9) {
            passo = p;
            break;
        }
    }
    EscalaDatada e;
    e.passo = passo;
    e.base = std::floor(minimo / passo) * passo;
    e.topo = e.base + passo * Divisoes;
    return e;
}

void DesenharGraficoDatado(QImage &bitmap, const GraficoDatado &g, double escala)
{
    // Written as a negated range test so that a NaN escala also falls back to 1.
    if (!(escala >= 1 && escala <= 16))
        escala = 1;
    // Only these two formats are used as they are; any other, premultiplied included, is converted
    // first.
    if (bitmap.format() != QImage::Format_ARGB32 && bitmap.format() != QImage::Format_RGB32)
        bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
    bitmap.fill(Qt::white);
    QPainter p(&bitmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(escala, escala);
    // w and h are the layout size in unscaled units: with escala 2, a 700 x 460 bitmap is laid out
    // as 350 x 230.
    const int w = int(bitmap.width() / escala), h = int(bitmap.height() / escala);

    // Title.
    p.setPen(Qt::black);
    p.setFont(fonte(FonteTextos, 14, true));
    // The title is drawn before the empty check, so a chart without drawable points still shows
    // it.
    p.drawText(QRect(0, 4, w, 20), Qt::AlignHCenter | Qt::AlignTop, g.titulo);

    double minimo = std::numeric_limits<double>::infinity(), maximo = -minimo;
    QDate primeira, ultima;
    int pontos = 0;
    for (const SerieDatada &s : g.series)
        for (const PontoDatado &pt : s.pontos) {
            if (!desenhavel(pt))
                continue;
            ++pontos;
            minimo = std::min(minimo, pt.valor);
            maximo = std::max(maximo, pt.valor);
            if (!primeira.isValid() || pt.data < primeira)
                primeira = pt.data;
            if (!ultima.isValid() || pt.data > ultima)
                ultima = pt.data;
        }
    if (pontos == 0) {
        p.setFont(fonte(FonteTextos, 12));
        p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, QStringLiteral("Sem avaliações"));
        return;
    }

    // Plot area: value labels on the left, date labels and the legend below.
    const int alturaLegenda = 20;
    // Margins are 64 on the left for value labels, 44 on top for title and unit, 24 on the right,
    // and 40 plus the legend's 20 below; width and height are kept to at least 10.
    const QRect area(64, 44, std::max(w - 64 - 24, 10), std::max(h - 44 - 40 - alturaLegenda, 10));
    const EscalaDatada e = EscalaValores(minimo, maximo);
    // Dates: a margin of 4 % of the span (at least 15 days) on both sides.
    const qint64 span = std::max<qint64>(primeira.daysTo(ultima), 1);
    const qint64 margem = std::max<qint64>(span / 25, 15);
    const QDate inicio = primeira.addDays(-margem), fim = ultima.addDays(margem);
    const double dias = double(inicio.daysTo(fim));
    auto xDe = [&](const QDate &d) { return area.left() + area.width() * inicio.daysTo(d) / dias; };
    auto yDe = [&](double v) {
        // EscalaValores gives a positive step for the finite, ordered range found, so topo exceeds
        // base and this never divides by zero.
        return area.bottom() - area.height() * (v - e.base) / (e.topo - e.base);
    };

    // Value grid and labels.
    p.setFont(fonte(FonteNumeros, 11));
    for (int i = 0; i <= Divisoes; ++i) {
        const double v = e.base + i * e.passo;
        const double y = yDe(v);
        // The bottom line of the grid is solid and the others are dotted.
        p.setPen(QPen(QColor(210, 210, 210), 1, i == 0 ? Qt::SolidLine : Qt::DotLine));
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(0, y - 7, area.left() - 6, 14), Qt::AlignRight | Qt::AlignVCenter,
                   Formato::printfTrim(g.formatoValor.toLatin1().constData(),
                                       std::fabs(v) < 1e-9 ? 0.0 : v));
    }
    p.setFont(fonte(FonteTextos, 11));
    p.drawText(QRect(4, 24, area.left() + 120, 16), Qt::AlignLeft | Qt::AlignVCenter, g.unidade);

    // Date axis: the first day of months, every `passo` months so the labels (70 pixels each
    // with their space) never touch.
    const int meses = int((fim.year() - inicio.year()) * 12 + fim.month() - inicio.month()) + 1;
    const int maxRotulos = std::clamp(area.width() / 70, 2, 8);
    // Division rounded up: 30 months with room for 8 labels are labelled every 4 months.
    const int passoMeses = std::max(1, (meses + maxRotulos - 1) / maxRotulos);
    p.setFont(fonte(FonteNumeros, 11));
    for (QDate d(inicio.year(), inicio.month(), 1); d <= fim; d = d.addMonths(passoMeses)) {
        // The loop starts on the first of inicio's month, which lies before inicio unless inicio
        // is the 1st; that date is skipped.
        if (d < inicio)
            continue;
        const double x = xDe(d);
        p.setPen(QPen(QColor(210, 210, 210), 1, Qt::DotLine));
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        p.setPen(Qt::black);
        p.drawText(QRectF(x - 40, area.bottom() + 4, 80, 14), Qt::AlignHCenter | Qt::AlignTop,
                   d.toString(QStringLiteral("MM/yyyy")));
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);

    // Series: the line, then the points and their labels.
    for (const SerieDatada &s : g.series) {
        const QColor cor = QColor::fromRgb(CorArgb(s.cor));
        QPainterPath linha;
        // Not reset at a skipped point, so the line joins that point's neighbours across it.
        bool inicioLinha = true;
        for (const PontoDatado &pt : s.pontos) {
            if (!desenhavel(pt))
                continue;
            const QPointF q(xDe(pt.data), yDe(pt.valor));
            if (inicioLinha)
                linha.moveTo(q);
            else
                linha.lineTo(q);
            inicioLinha = false;
        }
        // The whole line is stroked before any marker, so the markers sit on top of it.
        p.setPen(QPen(cor, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(linha);
        p.setFont(fonte(FonteTextos, 10));
        for (const PontoDatado &pt : s.pontos) {
            if (!desenhavel(pt))
                continue;
            const QPointF q(xDe(pt.data), yDe(pt.valor));
            p.setPen(QPen(cor, 2));
            // A hollow point is a white disc ringed in the series colour.
            p.setBrush(pt.vazado ? QBrush(Qt::white) : QBrush(cor));
            p.drawEllipse(q, 4.5, 4.5);
            p.setPen(Qt::black);
            // The label box is 60 wide and ends 7 units above the centre, clear of the marker of
            // radius 4.5.
            p.drawText(QRectF(q.x() - 30, q.y() - 20, 60, 13), Qt::AlignHCenter | Qt::AlignBottom,
                       pt.rotulo);
        }
    }

    // Legend: a square per series, then the hollow point's note.
    p.setFont(fonte(FonteTextos, 11));
    const QFontMetrics fm(p.font());
    double x = area.left();
    const double y = h - alturaLegenda;
    for (const SerieDatada &s : g.series) {
        const QColor cor = QColor::fromRgb(CorArgb(s.cor));
        p.setPen(Qt::NoPen);
        p.setBrush(cor);
        p.drawRect(QRectF(x, y + 3, 10, 10));
        p.setPen(Qt::black);
        p.drawText(QPointF(x + 14, y + 12), s.legenda);
        // Each item takes the 10-wide square with 4 of space, then its text, then an 18 gap before
        // the next item.
        x += 14 + fm.horizontalAdvance(s.legenda) + 18;
    }
    // The hollow-point note follows the last series item on the same row.
    if (!g.notaVazado.isEmpty()) {
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(x + 5, y + 8), 4.5, 4.5);
        p.setPen(Qt::black);
        p.drawText(QPointF(x + 14, y + 12), g.notaVazado);
    }
}
