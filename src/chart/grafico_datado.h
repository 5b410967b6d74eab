#pragma once
// A chart of values against dates, beside the renderer's charts of samples against time: the
// progress charts of a person (one value per evaluation, placed at the evaluation's date with
// the real spacing between dates). Up to a few series, each a coloured line through its points
// in date order; every point carries a label (the evaluation number) and may be drawn hollow
// (a submaximal test, whose VO2 max is projected). Same fonts and colours as the renderer.
#include "chart/renderer.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QString>

struct PontoDatado {
    QDate data;
    double valor = 0; // a value that is not finite is not drawn
    QString rotulo;   // drawn above the point
    bool vazado = false;
};

struct SerieDatada {
    QString legenda;
    TColor cor = 0;
    QList<PontoDatado> pontos; // date order
};

struct GraficoDatado {
    QString titulo;
    QString unidade;                                // shown at the value axis
    QString formatoValor = QStringLiteral("%6.1f"); // value labels
    QList<SerieDatada> series;
    QString notaVazado; // legend text of a hollow point; none when empty
};

// Draws the chart over the whole bitmap (white first). A chart without any drawable point shows
// its title and "Sem avaliações". `escala` > 1 draws the layout of a bitmap that many times
// smaller, enlarged (a sharp picture for a printed page).
void DesenharGraficoDatado(QImage &bitmap, const GraficoDatado &grafico, double escala = 1);

// The value axis: bottom, top and step of 10 divisions holding [minimo, maximo] with round
// steps (1, 2, 2.5 or 5 times a power of ten); a single value gets a span around it.
struct EscalaDatada {
    double base = 0;
    double topo = 1;
    double passo = 0.1;
};
EscalaDatada EscalaValores(double minimo, double maximo);
