#include "chart/canvas.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace chart_detail
{
namespace
{
// Font sizes are given in points at the 96 dpi the charts were designed for; the pixel size
// keeps the text the same on images of any resolution.
int pixelsDePontos(int pontos)
{
    return int(std::lround(pontos * 96.0 / 72.0)); // 7 -> 9, 8 -> 11, 10 -> 13
}

int arredondar(double v)
{
    return int(std::floor(v + 0.5));
}
} // namespace

Canvas::Canvas(QImage &image) : m_image(&image)
{
    switch (image.format()) {
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB32:
        break;
    default:
        image.convertTo(QImage::Format_ARGB32);
    }
    // Direct pixel access needs the image's own copy of the pixels.
    (void)image.bits();
    m_tamanho = image.size();
    setFont(QStringLiteral("Courier New"), 7, false);
}

Canvas::Canvas(QPainter &painter, QSize tamanho) : m_vetor(&painter), m_tamanho(tamanho)
{
    painter.save();
    painter.setClipRect(QRect(QPoint(0, 0), tamanho), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, false);
    setFont(QStringLiteral("Courier New"), 7, false);
}

Canvas::~Canvas()
{
    endPainter();
    if (m_vetor)
        m_vetor->restore();
}

QPainter &Canvas::painter()
{
    if (m_vetor)
        return *m_vetor;
    if (!m_painter.isActive()) {
        m_painter.begin(m_image);
        m_painter.setFont(m_font);
    }
    return m_painter;
}

void Canvas::endPainter()
{
    if (m_painter.isActive())
        m_painter.end();
}

QRgb Canvas::pixel(int x, int y) const
{
    if (!m_image || x < 0 || y < 0 || x >= m_image->width() || y >= m_image->height())
        return 0;
    return reinterpret_cast<const QRgb *>(m_image->constScanLine(y))[x];
}

void Canvas::put(int x, int y, QRgb cor)
{
    if (!m_image || x < 0 || y < 0 || x >= m_image->width() || y >= m_image->height())
        return;
    reinterpret_cast<QRgb *>(m_image->scanLine(y))[x] = cor;
}

void Canvas::fillRect(int x1, int y1, int x2, int y2, QRgb cor)
{
    endPainter();
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width());
    y2 = std::min(y2, height());
    if (m_vetor) {
        if (x2 > x1 && y2 > y1)
            m_vetor->fillRect(QRect(x1, y1, x2 - x1, y2 - y1), QColor::fromRgba(cor));
        return;
    }
    for (int y = y1; y < y2; ++y) {
        QRgb *linha = reinterpret_cast<QRgb *>(m_image->scanLine(y));
        std::fill(linha + x1, linha + std::max(x1, x2), cor);
    }
}

void Canvas::frameRect(int x1, int y1, int x2, int y2, QRgb cor)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    hLine(x1, y1, x2 - 1, cor);
    hLine(x1, y2 - 1, x2 - 1, cor);
    vLine(x1, y1, y2 - 1, cor);
    vLine(x2 - 1, y1, y2 - 1, cor);
}

void Canvas::hLine(int x1, int y, int x2, QRgb cor)
{
    endPainter();
    if (x2 < x1)
        std::swap(x1, x2);
    if (m_vetor) {
        fillRect(x1, y, x2 + 1, y + 1, cor);
        return;
    }
    for (int x = x1; x <= x2; ++x)
        put(x, y, cor);
}

void Canvas::vLine(int x, int y1, int y2, QRgb cor)
{
    endPainter();
    if (y2 < y1)
        std::swap(y1, y2);
    if (m_vetor) {
        fillRect(x, y1, x + 1, y2 + 1, cor);
        return;
    }
    for (int y = y1; y <= y2; ++y)
        put(x, y, cor);
}

// A dotted line of `n` dots from `inicio` in direction `passo` on a vector surface: one dash
// one unit long every four units, starting at the current phase, which then runs on.
void Canvas::pontilhado(QPointF inicio, QPointF passo, int n)
{
    if (n <= 0)
        return;
    QPen caneta(QColor::fromRgba(Preto), 1, Qt::CustomDashLine, Qt::FlatCap);
    caneta.setDashPattern({1, 3});
    caneta.setDashOffset(m_stipple);
    m_vetor->save();
    m_vetor->setPen(caneta);
    m_vetor->drawLine(inicio, inicio + passo * n);
    m_vetor->restore();
    m_stipple = (m_stipple + n) % 4;
}

QRgb Canvas::nextStipple()
{
    const QRgb cor = m_stipple == 0 ? Preto : Branco;
    m_stipple = (m_stipple + 1) % 4;
    return cor;
}

void Canvas::hLineStipple(int x1, int y, int x2)
{
    endPainter();
    if (m_vetor) {
        pontilhado(QPointF(x1, y + 0.5), QPointF(1, 0), x2 - x1 + 1);
        return;
    }
    for (int x = x1; x <= x2; ++x)
        put(x, y, nextStipple());
}

void Canvas::vLineStipple(int x, int y1, int y2)
{
    endPainter();
    if (m_vetor) {
        pontilhado(QPointF(x + 0.5, y1), QPointF(0, 1), y2 - y1 + 1);
        return;
    }
    for (int y = y1; y <= y2; ++y)
        put(x, y, nextStipple());
}

void Canvas::lineF(double x1, double y1, double x2, double y2, QRgb cor)
{
    endPainter();
    // A position that is no number has no pixels (and no defined step count).
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return;
    // Far-off positions (a start point outside the scale) are limited so the step count stays
    // sensible; the pixels outside the image are dropped by put().
    constexpr double Limite = 1e5;
    x1 = std::clamp(x1, -Limite, Limite);
    y1 = std::clamp(y1, -Limite, Limite);
    x2 = std::clamp(x2, -Limite, Limite);
    y2 = std::clamp(y2, -Limite, Limite);
    if (m_vetor) {
        // Through the centres of the pixels the image would set, as one smooth stroke.
        m_vetor->save();
        m_vetor->setRenderHint(QPainter::Antialiasing, true);
        m_vetor->setPen(QPen(QColor::fromRgba(cor), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_vetor->drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
        m_vetor->restore();
        return;
    }
    const int ix1 = arredondar(x1), iy1 = arredondar(y1);
    const int ix2 = arredondar(x2), iy2 = arredondar(y2);
    const int passos = std::max(std::abs(ix2 - ix1), std::abs(iy2 - iy1));
    if (passos == 0) {
        put(ix1, iy1, cor);
        return;
    }
    // Digital differential analyser between the rounded end points: every step advances one
    // pixel along the major axis, both end pixels included.
    const double dx = double(ix2 - ix1) / passos;
    const double dy = double(iy2 - iy1) / passos;
    for (int i = 0; i <= passos; ++i)
        put(arredondar(ix1 + dx * i), arredondar(iy1 + dy * i), cor);
}

void Canvas::setFont(const QString &familia, int pontos, bool negrito)
{
    QFont f(familia);
    f.setPixelSize(pixelsDePontos(pontos));
    f.setBold(negrito);
    f.setStyleHint(familia.startsWith(QLatin1String("Courier")) ? QFont::TypeWriter
                                                                : QFont::SansSerif);
    m_font = f;
    m_metricas = QFontMetrics(m_font);
    if (m_vetor)
        m_vetor->setFont(m_font);
    else if (m_painter.isActive())
        m_painter.setFont(m_font);
}

int Canvas::textWidth(const QString &texto) const
{
    return m_metricas.horizontalAdvance(texto);
}

void Canvas::textOut(int x, int y, const QString &texto)
{
    QPainter &p = painter();
    p.setPen(QColor::fromRgba(m_corFonte));
    p.drawText(x, y + m_metricas.ascent(), texto);
}

void Canvas::polygonAA(const QPolygonF &poligono, QRgb cor)
{
    QPainter &p = painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(cor));
    p.drawPolygon(poligono);
    p.restore();
}
} // namespace chart_detail
