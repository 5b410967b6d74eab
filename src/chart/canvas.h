#pragma once
// The drawing surface of the chart renderer: the few primitives it needs, on one of two
// surfaces.
// - A 32-bit QImage: rectangles, solid and dotted lines and the curve lines write pixels
//   directly (exact pixels, no antialiasing, cheap enough for the live chart); text and the
//   antialiased legend squares go through a QPainter that is opened only while they are drawn.
// - Any QPainter (a PDF, a printer, an SVG file, a widget): every primitive is painted through
//   it in the chart's units (one unit = one pixel of the picture the chart would be), so the
//   device draws it at its own resolution: rectangles and lines as filled rectangles one unit
//   wide, dotted lines as dashed strokes with the same phase, curves as smooth antialiased
//   strokes one unit wide, text in its font. Nothing is read back from this surface.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRgb>
#include <QString>

namespace chart_detail
{
constexpr QRgb Preto = 0xFF000000;
constexpr QRgb Branco = 0xFFFFFFFF;

class Canvas
{
public:
    explicit Canvas(QImage &image);
    // Paints through `painter` into the rectangle (0, 0) .. `tamanho` of its coordinates, clipped
    // to it; the painter's state is restored when the canvas ends.
    Canvas(QPainter &painter, QSize tamanho);
    ~Canvas();
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    int width() const { return m_tamanho.width(); }
    int height() const { return m_tamanho.height(); }
    bool vetorial() const { return m_vetor != nullptr; }
    // A pixel of the image; 0 outside it and on a painter's surface.
    QRgb pixel(int x, int y) const;

    // Rectangles: right and bottom edges exclusive.
    void fillRect(int x1, int y1, int x2, int y2, QRgb cor);
    void frameRect(int x1, int y1, int x2, int y2, QRgb cor);
    // Lines with both end pixels.
    void hLine(int x1, int y, int x2, QRgb cor);
    void vLine(int x, int y1, int y2, QRgb cor);
    // Dotted lines: black, white, white, white, the phase running on from line to line.
    void resetStipple() { m_stipple = 0; }
    void hLineStipple(int x1, int y, int x2);
    void vLineStipple(int x, int y1, int y2);
    // A one-pixel line between floating-point positions, without antialiasing, both ends drawn.
    void lineF(double x1, double y1, double x2, double y2, QRgb cor);

    // Text: the font as in the chart descriptions ("Courier New" 7, "Arial" 8 or 10, in points
    // at the screen resolution of 96 dpi); text is placed by the top of its line.
    void setFont(const QString &familia, int pontos, bool negrito);
    void setFontColor(QRgb cor) { m_corFonte = cor; }
    int textWidth(const QString &texto) const;
    void textOut(int x, int y, const QString &texto);

    // Filled polygon with antialiased edges.
    void polygonAA(const QPolygonF &poligono, QRgb cor);

private:
    QPainter &painter();
    void endPainter();
    void put(int x, int y, QRgb cor);
    QRgb nextStipple();
    void pontilhado(QPointF inicio, QPointF passo, int n);

    QImage *m_image = nullptr;
    QPainter *m_vetor = nullptr; // the painter of a vector surface
    QSize m_tamanho;
    QPainter m_painter;
    QFont m_font;
    QFontMetrics m_metricas{QFont()};
    QRgb m_corFonte = Preto;
    int m_stipple = 0;
};
} // namespace chart_detail
