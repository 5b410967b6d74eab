#pragma once
// The suggested thresholds (SugestaoLimiar): the two ventilatory breaks of a test, LV1 (the
// first, where ventilation rises faster to buffer CO2) and LV2 (the second, steeper rise of
// respiratory compensation), offered to the evaluator by the threshold editor and by ventrix-cli.
// The threshold the program stores is LV2. It is only a suggestion: the evaluator's click
// decides, and nothing is stored by the suggestion itself.
//
// Method: segmented regression of VE. References: Beaver, Wasserman & Whipp, "A new method for
// detecting anaerobic threshold by gas exchange", J Appl Physiol 60:2020-2027 (1986), the
// V-slope method, a threshold as the breakpoint between two regression lines; Orr, Green,
// Hughson & Bennett, "A computer linear regression model to determine ventilatory anaerobic
// threshold", J Appl Physiol 52:1349-1352 (1982), two-segment regression of ventilation;
// Whipp & Wasserman, "Oxygen uptake kinetics for various intensities of constant-load work",
// J Appl Physiol 33:351-356 (1972), the first-order rise of oxygen uptake after a change of
// load; Schwarz, "Estimating the dimension of a model", Ann Stat 6:461-464 (1978). Steps:
//  1. The exercise phase: samples 1 up to the last sample with a load above zero (after it comes
//     the recovery of F2); samples whose VE is not a usable number or whose time does not follow
//     the previous sample are left out. When the load rises over the test, the first two
//     minutes (the start-of-exercise transient) and the samples at zero load inside the protocol
//     (pauses between stages) with the sample after each are left out of the fit.
//  2. A running median of three takes out isolated spikes (Tukey's rule at the ends).
//  3. The abscissa: the clock, and when the load rises, also the load through first-order
//     kinetics with a 40 s time constant (the oxygen uptake the work demands, averaged over each
//     sample's period), so the step of a stage change is work and not a break; the points are
//     sorted by it. Of the two, the abscissa whose fit explains more of a straight line's
//     residual is used.
//  4. Continuous piecewise-linear models with one and with two breakpoints, each on a point or
//     halfway between two, at least three points and one minute of the test per segment, are
//     fitted by weighted least squares (weights 1 / level^2) over every position (exhaustive,
//     O(n^2) with prefix sums).
//  5. The line, the best one- and two-breakpoint models are compared by RSS / s2 + k ln n, s2
//     the noise variance the series' own second differences show (scaled for the correlation
//     the running median leaves), k = 2 for the line and 3 more per breakpoint: a breakpoint
//     must take out more than the data's noise would by chance ("no clear threshold" otherwise).
//  6. Which is which: of two upward turns (slope after at least 1,25 times the slope before),
//     the first is LV1 and the second LV2; a single upward turn is LV2 when its slope at least
//     doubles, LV1 otherwise.
//  7. The uncertainty of each break is its profile: the positions whose fit (the other break
//     held) stays within one noise variance of the best, as times and heart rates; half their
//     span is the uncertainty in seconds and bpm.
//
// Known limits: the time constant is fixed (the person's own, 30-50 s, is not estimated); a
// curved ventilation has no single breakpoint; a test stopped less than a minute after a break
// cannot show it; the profile's uncertainty assumes independent noise and is often smaller than
// the movement trimming the data causes; with strong breath-to-breath variation the first break
// is often not found (its slope changes by a third or so).
#include "data/records.h"

#include <QString>
#include <array>
#include <span>
#include <vector>

constexpr int MinimoAmostrasSegmento = 3;
// A segment also spans at least a minute: at short sampling periods three samples are a few
// breaths, and the first seconds of exercise (the fast rise of ventilation at its start, the
// counting steps of the sensor at rest) are no threshold.
constexpr int DuracaoMinimaSegmento = 60; // seconds

// The best continuous piecewise-linear fit of a series, chosen among 0, 1 and 2 breakpoints.
struct AjusteSegmentado {
    int quebras = 0; // breakpoints of the chosen model
    // Time of each breakpoint (a point's time, or halfway between two points).
    std::array<double, 2> tempoQuebra{};
    // The point each breakpoint is given to: the point it lies on, or the point after it when
    // it lies halfway. With values that are means over the sampling period ending at their
    // time, that is the first point whose period holds the steeper slope.
    std::array<int, 2> quebra{};
    // Slope of each segment, y units per t unit (segments 0..quebras).
    std::array<double, 3> inclinacao{};
    double rssReta = 0; // residual sum of squares of one straight line
    double rss = 0;     // of the chosen model
    // With the noise from the data: its variance (weighted), and for each breakpoint the span
    // of positions whose fit stays within one variance of the best (its profile).
    double variancia = 0;
    std::array<double, 2> tempoDe{}, tempoAte{};
};

// The fit of y against t (same size, t strictly increasing, y finite), each segment at least
// MinimoAmostrasSegmento points and `duracaoMinima` long (in units of t). `ruidoDosDados`: the
// models are compared by the noise the series' own second differences show (and each
// breakpoint gets its profile); otherwise by the residual alone.
AjusteSegmentado AjustarSegmentos(std::span<const double> t, std::span<const double> y,
                                  double duracaoMinima = 0, bool ruidoDosDados = false);

// Running median of three, the ends by Tukey's end-point rule.
std::vector<double> MedianaMovel3(std::span<const double> y);

// The last sample of the exercise phase: the last one with a load above zero; NumAmostras when
// no sample has a load; 0 without samples.
int UltimaAmostraExercicio(const TDados &dados);

// One ventilatory break the suggestion found.
struct QuebraSugerida {
    bool encontrada = false;
    int amostra = 0;       // sample number
    qint32 tempoTotal = 0; // its time, seconds
    quint16 fc = 0;        // its heart rate
    // Its uncertainty: the samples whose position fits within one noise variance of the best
    // (the profile of the fit), as times and heart rates, and half their spans.
    qint32 tempoDe = 0, tempoAte = 0;
    quint16 fcDe = 0, fcAte = 0;
    int incerteza = 0;   // seconds
    int incertezaFc = 0; // bpm
};

struct SugestaoLimiar {
    // The second break, LV2 (respiratory compensation: the steep rise), the threshold the
    // program stores. false: "no clear threshold".
    bool encontrada = false;
    int amostra = 0;       // sample number (FCLimiarAmostra when the evaluator takes it)
    qint32 tempoTotal = 0; // its time, seconds
    quint16 fc = 0;        // its heart rate
    double confianca = 0;  // 0..1: the share of a straight line's residual the fit explains
    int incerteza = 0;     // seconds, see QuebraSugerida
    int incertezaFc = 0;   // bpm
    qint32 tempoDe = 0, tempoAte = 0;
    quint16 fcDe = 0, fcAte = 0;
    // The first break, LV1 (extra ventilation for buffered CO2).
    QuebraSugerida lv1;

    QuebraSugerida lv2() const
    {
        return {encontrada, amostra, tempoTotal, fc,        tempoDe,
                tempoAte,   fcDe,    fcAte,      incerteza, incertezaFc};
    }
};

SugestaoLimiar SugerirLimiar(const TDados &dados);

// The caption the threshold editor shows: "Sugestão: FC 152 bpm (10:05)", or
// "Sugestão: sem limiar" without a suggestion.
QString TextoSugestaoLimiar(const SugestaoLimiar &sugestao);
inline const QString SemLimiar = QStringLiteral("sem limiar");

// One break as the threshold editor lists it: "LV2 sugerido: FC 165 bpm (10:05 ± 15 s, ± 2 bpm)",
// or "LV1 sugerido: sem limiar"; `nome` is "LV1" or "LV2".
QString TextoQuebraSugerida(const QString &nome, const QuebraSugerida &quebra);
