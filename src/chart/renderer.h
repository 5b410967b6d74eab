#pragma once
// The chart renderer: every chart of the program (the live chart of a test, the chart of a stored
// evaluation, the report charts, the threshold editor's chart) is described by one TGrafico and
// drawn by DrawChart into a 32-bit QImage, or as vectors through a QPainter (a PDF, a printer, an
// SVG file). The record also carries the renderer's state between calls, so the live chart is
// extended sample by sample without repainting everything.
//
// Typical use:
//   auto g = std::make_unique<TGrafico>();       // ~0.5 MB: keep it on the heap or as a member
//   ResetChart(1, 1, MaxPontosSerie, *g);
//   ... fill Kind, the time series XAxis.Series[1] and the curves YAxis.Series[1..Count] ...
//   QImage img(484, 301, QImage::Format_ARGB32);
//   img.fill(Qt::white);                          // white before the first drawing
//   DrawChart(img, 2, 1, 1, *g, dados);
// The ready-made descriptions of the program's charts are in chart/descriptions.h.
#include "data/records.h"

#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>
#include <array>

class QPainter;

constexpr int MaxSeriesEixo = 20;           // series per axis
constexpr int MaxPontosSerie = MaxAmostras; // points per series (1..1440)
constexpr int DivisoesValor = 10;           // a value axis always has 10 divisions

// Windows colour value 0x00BBGGRR; clNone marks a curve without colour.
using TColor = quint32;
constexpr TColor clNone = 0x1FFFFFFF;

// One series of an axis: the time series (first series of XAxis) or one curve (YAxis).
struct Texy {
    quint16 Code = 0;  // a charted sample quantity (1..31); 0 = none (the time series carries 1)
    QString Caption;   // legend text ("VE (l/min)")
    QString ShortName; // heading over a value axis of kind "C1" ("VE")
    double ScaleMax = 0;
    double DataMax = 0; // running maximum; a preset is the smallest allowed top of the scale
    double ScaleMin = 0;
    double DataMin = 9999; // running minimum
    quint8 Divisions = 0;  // time: number of time-axis divisions
    quint16 Divisor = 1;   // time: unit divisor of the labels (60: seconds shown as minutes)
    double Step = 0;       // axis value per division
    double PixelsPerUnit = 0;
    quint8 ZeroMode = 1; // 1: scale from ScaleMin at the bottom; 2: centred, zero in the middle
    double MidValue = 0; // half of a centred scale
    double MidOffset = 0;
    qint32 NextSample = 1;  // time: next sample to collect in context 1
    qint32 FirstToDraw = 1; // time: first point of the next incremental drawing
    qint32 PointCount = 0;
    std::array<double, MaxPontosSerie + 1> Values{}; // points 1..PointCount
    QString ValueFormat; // curve value format ("%6.1f"): axis labels and scale precision
    QString AxisFormat;  // time: label format ("%5.1f")
    TColor Color = clNone;
};

struct TEixo {
    qint32 Count = 0;                           // series in use, 0..20
    std::array<Texy, MaxSeriesEixo + 1> Series; // series 1..20; entry 0 is not used
};

struct TGrafico {
    QString Kind;       // "L": one curve against time; "C1": up to 20 curves, one axis each
    char XSource = ' '; // 'C': time axis from the sample times
    char YSource = ' '; // 'T': curves from the sample quantities
    bool LegendOn = false;
    quint16 LegendRows = 0;   // 1..4
    quint16 LegendPerRow = 0; // 1..5
    TEixo XAxis;              // only its first series (time) is used
    TEixo YAxis;              // series k is curve k
    QString Title;
    bool LayoutDirty = true;

    // Geometry derived from the bitmap size (all in pixels).
    qint16 Width = 0; // bitmap the geometry was computed for
    qint16 Height = 0;
    qint16 PlotLeft = 0;
    qint16 PlotRight = 0;
    qint16 PlotTop = 0;
    qint16 PlotBottom = 0;
    qint16 PlotWidth = 0;
    qint16 PlotHeight = 0;
    std::array<qint16, MaxSeriesEixo + 1> XGrid{}; // time grid, 0..Divisions-1
    std::array<qint16, DivisoesValor + 1> YGrid{}; // value grid, 0 (top) .. 10 (bottom)
    std::array<qint16, DivisoesValor + 1> ValueLabelTop{};
    qint16 LegendLeft = 0; // legend box; right and bottom exclusive
    qint16 LegendTop = 0;
    qint16 LegendRight = 0;
    qint16 LegendBottom = 0;
    double LegendColumnWidth = 0;

    bool Drawn = false; // drawn at least once since the last reset of level 3 or 1
};

// Resets a chart description. Level 1 clears the description (kind, legend, title, layout),
// level 2 the series definitions, level 3 the collected ranges and the drawing state, level 4
// the points FirstPoint..LastPoint; each level includes the levels after it.
void ResetChart(int Level, int FirstPoint, int LastPoint, TGrafico &Chart);

// Draws or extends a chart.
//   Context 1: live chart and threshold editor: collects only the samples added since the last
//              call and draws only the new segments until a scale changes.
//   Context 2: stored-evaluation viewer; context 3: report chart (black border). Both collect all
//              samples on every call; the caller resets the description before each drawing.
//   Framing 1 in every call of the program (2: tight margins, no title).
//   Rounding 1: time axis in steps of 5 minutes from 15 minutes; 2: only at least 15 minutes.
// The bitmap must be white before the first drawing of a description. A bitmap that is not
// 32-bit is converted to ARGB32 first. When the bitmap size differs from the previous call the
// whole chart is drawn again, as on a first drawing (the caller gives a white bitmap then).
// A sample value that is not finite or lies beyond the int range widens no scale and is skipped
// by its curve (the curve runs from the point before it to the point after it).
void DrawChart(QImage &Bitmap, int Context, int Framing, int Rounding, TGrafico &Chart,
               const TDados &Evaluation);

// Draws a whole chart (contexts 2 and 3) as vectors through `Painter`, into the rectangle
// (0, 0) .. `Size` of its coordinates, which stands for a bitmap of that size: the same layout,
// lines, dots and text, each painted at the device's own resolution (a PDF, a printer, an SVG
// file) instead of as pixels. The rectangle is first filled white.
void DrawChart(QPainter &Painter, QSize Size, int Context, int Framing, int Rounding,
               TGrafico &Chart, const TDados &Evaluation);

// Marks point `ponto` of curve 1 of a chart just drawn into `Bitmap` (the threshold editor's
// suggested sample): a dashed vertical line across the plot at the point's time and a square
// ring round it on the curve, in `cor`. Nothing when the point was not collected or the bitmap
// is not the one the geometry belongs to; no ring when the value cannot be drawn.
void MarcarPonto(QImage &Bitmap, const TGrafico &Chart, int ponto, TColor cor);

// Windows colour (0x00BBGGRR) as an opaque ARGB value.
QRgb CorArgb(TColor cor);

// Label texts as the renderer draws them (decimal comma):
// time label j = 0..Divisions of the time axis, trimmed ("0,0", "1,3", ... "20,0");
QString RotuloTempo(const TGrafico &Chart, int j);
// value label i = 0 (top) .. 10 (bottom) of a curve, in its ValueFormat, not trimmed.
QString RotuloValor(const Texy &Curve, int i);
