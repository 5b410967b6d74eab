// Cost of the suggested threshold (testrun/limiar_sugerido.h) by the number of samples, up to a
// full 1440-sample test, and of opening the threshold editor on a 1440-sample test (its table,
// its chart and the suggestion marked on it), the goal being the suggestion on screen within
// 50 ms of the editor opening.
#include "testrun/limiar_sugerido.h"
#include "testrun/ui/fc_limiar.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace
{
// A ramp test of `n` samples of 5 s: gentle ventilation to a break at two thirds, steep after,
// with a little deterministic noise.
std::unique_ptr<TDados> Teste(int n)
{
    auto dados = std::make_unique<TDados>();
    dados->NumAmostras = n;
    const double quebra = n * 5 * 2.0 / 3;
    for (int i = 1; i <= n; ++i) {
        TAmostra &a = dados->Amostras[i];
        a.TempoTotal = 5 * i;
        a.Carga = 20 + i / 12 * 5;
        a.VE = 10 + 0.01 * a.TempoTotal + 0.05 * std::max(a.TempoTotal - quebra, 0.0) +
               std::sin(i * 1.7) * 0.8;
        a.FC = quint16(60 + i / 10);
    }
    return dados;
}

void Sugestao(benchmark::State &state)
{
    const auto dados = Teste(int(state.range(0)));
    for (auto _ : state) {
        const SugestaoLimiar s = SugerirLimiar(*dados);
        benchmark::DoNotOptimize(s.amostra);
    }
    state.counters["amostra"] = SugerirLimiar(*dados).amostra;
}

void AbrirEditor(benchmark::State &state)
{
    const auto dados = Teste(MaxAmostras);
    TProtocolo protocolo;
    protocolo.TipoErgometro = 1;
    protocolo.UnidCarga = QStringLiteral("watts");
    protocolo.Rpm = 60;
    for (auto _ : state) {
        TfrmFCLimiar editor(*dados, protocolo, 5);
        editor.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(editor.sugestao().amostra);
    }
}
} // namespace

BENCHMARK(Sugestao)->Arg(60)->Arg(180)->Arg(360)->Arg(720)->Arg(1440)->Unit(
    benchmark::kMillisecond);
BENCHMARK(AbrirEditor)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
