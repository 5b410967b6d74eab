#pragma once
// The suggested threshold (SugestaoLimiar): the sample where the ventilation of a test turns
// steeply upward, offered to the evaluator by the threshold editor and by ventrix-cli. It is only
// a suggestion: the evaluator's click decides, and nothing is stored by the suggestion itself.
//
// Method: segmented regression of VE against time. References: Beaver, Wasserman & Whipp, "A new
// method for detecting anaerobic threshold by gas exchange", J Appl Physiol 60:2020-2027 (1986),
// the V-slope method, a threshold as the breakpoint between two regression lines; Orr, Green,
// Hughson & Bennett, "A computer linear regression model to determine ventilatory anaerobic
// threshold", J Appl Physiol 52:1349-1352 (1982), two-segment regression of ventilation, which
// agreed with visual marking; Schwarz, "Estimating the dimension of a model", Ann Stat 6:461-464
// (1978), the information criterion. Steps:
//  1. The exercise phase: samples 1 up to the last sample with a load above zero (after it comes
//     the recovery of F2, with loads zeroed); samples whose VE is not a usable number or whose
//     time does not follow the previous sample are left out.
//  2. A running median of three takes out isolated spikes (at the ends too, by Tukey's rule:
//     the median of the end value, its neighbour and the extrapolation of the next two).
//  3. Continuous piecewise-linear models of VE against time with one and with two breakpoints,
//     each breakpoint on a sample or halfway between two (a sample's VE is the mean over its
//     period, so a break at the end of a period shows halfway), at least three samples and one
//     minute per segment, are fitted by least squares over every position on the samples
//     (exhaustive), the halfway positions next to the best. Each candidate is a closed-form
//     update of sums over the samples after its breakpoints (prefix sums), so the two-breakpoint
//     search costs O(n^2) and the detector about 10 ms at 1440 samples. The fit is weighted by
//     1 / level^2 (a moving mean of seven samples): ventilation varies from breath to breath in
//     proportion to its size, and unweighted, the noisy top of a steep rise draws spurious
//     breakpoints.
//  4. The straight line, the best one-breakpoint and the best two-breakpoint model are compared
//     by the Bayesian information criterion n ln(RSS/n) + k ln n, with k = 2 for the line and
//     three more per breakpoint (its change of slope, and its position counted twice because it
//     is searched over every sample).
//  5. The suggestion is the last breakpoint of the chosen model where rising ventilation turns
//     steeply upward (the slope after it at least 1,25 times the rising slope before it); the
//     threshold the program stores is that of the steep rise.
//     The confidence is the share of the straight line's residual sum of squares the chosen
//     model explains (0 to 1).
// "No clear threshold" when the line wins (a straight or flat ventilation), when the chosen
// model explains less than half of the line's residual, when no breakpoint of it turns steeply
// upward, or when too few usable samples remain for two segments.
//
// Known limits: ventilation is fitted against time, not against VO2 or load (the program
// measures no gas exchange), so a protocol of long stages, whose ventilation steps with the
// load, can show its stage changes as bends; a smooth, curved ventilation has no single
// breakpoint and the suggestion then falls where the curvature is largest; a test stopped less
// than a minute after the threshold cannot show it; loads that drop to zero inside the protocol
// end the exercise phase early; the resolution is one sampling period, and with strong
// breath-to-breath variation or a coarse sensor (1 l per pulse at 5 s samples counts VE in steps
// of 12 l/min) the suggestion can miss the break by two or three samples.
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
};

// The fit of y against t (same size, t strictly increasing, y finite), each segment at least
// MinimoAmostrasSegmento points and `duracaoMinima` long (in units of t).
AjusteSegmentado AjustarSegmentos(std::span<const double> t, std::span<const double> y,
                                  double duracaoMinima = 0);

// Running median of three, the ends by Tukey's end-point rule.
std::vector<double> MedianaMovel3(std::span<const double> y);

// The last sample of the exercise phase: the last one with a load above zero; NumAmostras when
// no sample has a load; 0 without samples.
int UltimaAmostraExercicio(const TDados &dados);

struct SugestaoLimiar {
    bool encontrada = false; // false: "no clear threshold"
    int amostra = 0;         // sample number (FCLimiarAmostra when the evaluator takes it)
    qint32 tempoTotal = 0;   // its time, seconds
    quint16 fc = 0;          // its heart rate
    double confianca = 0;    // 0..1, see above
};

SugestaoLimiar SugerirLimiar(const TDados &dados);

// The caption the threshold editor shows: "Sugestão: FC 152 bpm (10:05)", or
// "Sugestão: sem limiar" without a suggestion.
QString TextoSugestaoLimiar(const SugestaoLimiar &sugestao);
inline const QString SemLimiar = QStringLiteral("sem limiar");
