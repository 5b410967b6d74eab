// Cost of the live chart: one DrawChart call per new sample (context 1, five curves) against a
// full redraw of the same chart, at 10, 500 and 1440 samples.
//
// The incremental case measures the call that collects sample N of a chart already drawn with
// samples 1..N-1 and no scale change; after each call the chart is wound back by one sample
// (point counts and the next sample), so every iteration repeats exactly that call.
#include "chart/descriptions.h"
#include "chart/renderer.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace
{
constexpr int Largura = 700;
constexpr int Altura = 420;
constexpr int Intervalo = 5; // seconds per sample: 1440 samples end at 7200 s

// Samples whose values stay inside the preset ranges of the live chart, so the scales only
// change on the time axis (at whole multiples of 300 s, never on the sample measured).
std::unique_ptr<TDados> amostras(int n)
{
    auto d = std::make_unique<TDados>();
    for (int i = 1; i <= n; ++i) {
        TAmostra &a = d->Amostras[i];
        const double t = i * Intervalo;
        const double s = std::sin(i / 37.0);
        a.SeqAmostra = i;
        a.TempoTotal = qint32(t);
        a.VE = 30 + 20 * s;
        a.VEMed = (i * Intervalo) % 60 == 0 ? a.VE : 0;
        a.VE4 = a.VE * a.VE * a.VE * a.VE / 1e7;
        a.FC = quint16(100 + 60 * std::fabs(s));
        a.VO2RelCarga = 10 + 8 * s;
    }
    d->NumAmostras = n;
    return d;
}

OpcoesGrafico cincoCurvas()
{
    OpcoesGrafico o;
    o.VE4 = o.VO2 = true;
    return o;
}

void LiveIncremental(benchmark::State &state)
{
    const int n = int(state.range(0));
    auto dados = amostras(n);
    auto g = std::make_unique<TGrafico>();
    QImage img(Largura, Altura, QImage::Format_ARGB32);
    img.fill(Qt::white);
    DescreverGraficoAoVivo(*g, cincoCurvas());
    // The chart as the test run leaves it after sample n - 1.
    const int total = dados->NumAmostras;
    dados->NumAmostras = 0;
    DrawChart(img, 1, 1, 2, *g, *dados);
    for (int i = 1; i < n; ++i) {
        dados->NumAmostras = i;
        DrawChart(img, 1, 1, 1, *g, *dados);
    }
    dados->NumAmostras = total;
    const double escalaAntes = g->XAxis.Series[1].ScaleMax;

    for (auto _ : state) {
        DrawChart(img, 1, 1, 1, *g, *dados);
        // Back to the state before sample n.
        g->XAxis.Series[1].NextSample = n;
        g->XAxis.Series[1].PointCount = n - 1;
        for (int k = 1; k <= g->YAxis.Count; ++k)
            g->YAxis.Series[k].PointCount = n - 1;
    }
    if (g->XAxis.Series[1].ScaleMax != escalaAntes)
        state.SkipWithError("the measured sample changed the time scale");
    state.SetLabel("one new sample, no scale change");
}

void LiveFullRedraw(benchmark::State &state)
{
    const int n = int(state.range(0));
    auto dados = amostras(n);
    auto g = std::make_unique<TGrafico>();
    QImage img(Largura, Altura, QImage::Format_ARGB32);
    for (auto _ : state) {
        state.PauseTiming();
        DescreverGraficoAoVivo(*g, cincoCurvas());
        img.fill(Qt::white);
        state.ResumeTiming();
        DrawChart(img, 1, 1, 1, *g, *dados);
    }
    state.SetLabel("whole chart from a white bitmap");
}
} // namespace

BENCHMARK(LiveIncremental)->Arg(10)->Arg(500)->Arg(1440)->Unit(benchmark::kMicrosecond);
BENCHMARK(LiveFullRedraw)->Arg(10)->Arg(500)->Arg(1440)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Text needs a GUI application; no display is needed for drawing into an image.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QGuiApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
