#pragma once
// Small builders for the chart tests: an evaluation with a few samples, a chart description on
// the heap, a white bitmap.
#include "chart/descriptions.h"
#include "chart/renderer.h"
#include "data/records.h"

#include <QImage>
#include <QRect>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>

struct Avaliacao {
    std::unique_ptr<TDados> dados = std::make_unique<TDados>();

    // Appends a sample at `segundos` with the given (quantity code, value) pairs.
    void adicionar(int segundos, std::initializer_list<std::pair<int, double>> valores)
    {
        TAmostra &a = dados->Amostras[++dados->NumAmostras];
        a.SeqAmostra = dados->NumAmostras;
        a.TempoTotal = segundos;
        for (const auto &[codigo, valor] : valores)
            GravarCampo(a, codigo, valor);
    }
    const TDados &operator*() const { return *dados; }
};

inline std::unique_ptr<TGrafico> novoGrafico()
{
    return std::make_unique<TGrafico>();
}

inline QImage bitmapBranco(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}

constexpr QRgb PretoArgb = 0xFF000000;
constexpr QRgb BrancoArgb = 0xFFFFFFFF;

inline bool escuro(QRgb c)
{
    return qGray(c) < 128;
}

// Number of pixels in [x1, x2) x [y1, y2) that are not white.
inline int pixelsNaoBrancos(const QImage &img, int x1, int y1, int x2, int y2)
{
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            if (img.pixel(x, y) != BrancoArgb)
                ++n;
    return n;
}

// Number of pixels of exactly that colour in [x1, x2) x [y1, y2).
inline int pixelsDaCor(const QImage &img, QRgb cor, int x1, int y1, int x2, int y2)
{
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            if (img.pixel(x, y) == cor)
                ++n;
    return n;
}

// Pixels in `r` that look like text or lines of colour `cor` drawn on white (antialiased edges
// included): each channel lies between white and the colour in the same proportion.
inline int pixelsTingidos(const QImage &img, QRgb cor, const QRect &r)
{
    const int total = (255 - qRed(cor)) + (255 - qGreen(cor)) + (255 - qBlue(cor));
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            const int d = (255 - qRed(p)) + (255 - qGreen(p)) + (255 - qBlue(p));
            if (total == 0 || d < total / 3)
                continue;
            const double a = double(d) / total;
            auto perto = [a](int canal, int alvo) {
                return std::abs(canal - (255 - a * (255 - alvo))) < 40;
            };
            if (perto(qRed(p), qRed(cor)) && perto(qGreen(p), qGreen(cor)) &&
                perto(qBlue(p), qBlue(cor)))
                ++n;
        }
    return n;
}

// First pixel in `r` that is not white, or a null point.
inline QPoint pixelNaoBranco(const QImage &img, const QRect &r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixel(x, y) != BrancoArgb)
                return QPoint(x, y);
    return {};
}
