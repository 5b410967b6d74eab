// Opening the progress of a person with 50 evaluations of 1440 samples each: reading the
// evaluations and computing each one's results (CarregarEvolucao), then building the window
// "Evolução do Avaliado" (table, chart, comparison) over them; and the one-page progress report
// written as PDF.
#include "data/data_module.h"
#include "report/relatorio_evolucao.h"
#include "results/evolucao.h"
#include "results/ui/frm_evolucao.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace
{
// The one person who owns all 50 evaluations.
constexpr int Avaliado = 1;
constexpr int NumAvaliacoes = 50;

struct Base {
    // Declared before dm, so the folder outlives the module on destruction.
    QTemporaryDir pasta;
    std::unique_ptr<TfrmDM> dm;

    Base()
    {
        dm = std::make_unique<TfrmDM>(pasta.path());
        AvaliadoLinha p;
        p.Avaliado = Avaliado;
        p.NomeAval = QStringLiteral("ATLETA DE TESTE");
        p.Sexo = QStringLiteral("M");
        p.Nascimento = QDate(1995, 3, 1);
        dm->inserirAvaliado(p);
        auto d = std::make_unique<TDados>();
        for (int n = 1; n <= NumAvaliacoes; ++n) {
            // Evaluations 3, 6, …, 48 (16 of them) are treadmill tests; the other 34 are cycle
            // tests.
            const bool ciclo = n % 3 != 0;
            d->Avaliacao = n;
            d->NumAmostras = MaxAmostras;
            for (int i = 1; i <= MaxAmostras; ++i) {
                TAmostra &a = d->Amostras[size_t(i)];
                // Adding n shifts the phase, so VE differs from one evaluation to the next.
                const double s = std::sin(i / 37.0 + n);
                a.SeqAmostra = i;
                a.TempoTotal = 5 * i;
                // On the cycle, the load steps by 25 every 24 samples, reaching 1525 at sample
                // 1440. On the treadmill it is 6 + i/240, reaching 12.
                a.Carga = ciclo ? 25.0 * (1 + i / 24) : 6 + i / 240.0;
                a.CargaKgfm = a.Carga / 0.98 / 60;
                // Heart rate rises by one every 12 samples, from 90 to 210 at sample 1440, which
                // matches FCMaxAtingida.
                a.FC = quint16(90 + i / 12);
                a.VE = 30 + 20 * s;
                // Relative VO2 climbs from 10 to 46 at sample 1440.
                a.VO2RelCarga = 10 + i / 40.0;
                a.VO2Absoluto = a.VO2RelCarga * 0.07;
            }
            AvMestreLinha linha;
            linha.Avaliacao = n;
            linha.Avaliado = Avaliado;
            // Dates fall 30 days apart, the first on 2020-01-31.
            linha.Data = QDate(2020, 1, 1).addDays(30 * n);
            linha.TipoErgometro = ciclo ? QStringLiteral("CICLO") : QStringLiteral("ESTEIRA");
            // Every fourth evaluation is submaximal.
            linha.TipoTeste = n % 4 == 0 ? QStringLiteral("SUBMÁXIMO") : QStringLiteral("MÁXIMO");
            linha.FCLimiar = 160 + n % 10;
            linha.FCLimiarAmostra = 700 + n;
            linha.FCMaxAtingida = 210;
            linha.CargaMaxAmostra = MaxAmostras;
            // The maximum load is taken from the last sample just written: 1525 on the cycle and
            // 12 on the treadmill.
            linha.CargaMaxAtingida = d->Amostras[MaxAmostras].Carga;
            linha.VO2Maximo = 40 + n * 0.2;
            linha.Peso = 70;
            // The sample block is reused for every evaluation. Each pass overwrites all
            // MaxAmostras samples, so no values carry over from the one before.
            dm->gravarAvaliacao(*d, linha, ModoGravacao::Nova);
        }
    }
};

Base &base()
{
    // A static local, so the 50 evaluations are written once per process and shared by all three
    // benchmarks.
    static Base b;
    return b;
}

EvolucaoAvaliado carregar(TDados &dados)
{
    QString erro;
    std::optional<EvolucaoAvaliado> e = CarregarEvolucao(*base().dm, Avaliado, dados, erro);
    // qFatal stops the whole run, so no benchmark ever times a partial progress.
    if (!e || e->avaliacoes.size() != NumAvaliacoes)
        qFatal("evolução não lida: %s", qPrintable(erro));
    return std::move(*e);
}

// Reading and computing only.
void CarregarEvolucao50(benchmark::State &state)
{
    auto dados = std::make_unique<TDados>();
    for (auto _ : state)
        benchmark::DoNotOptimize(carregar(*dados).avaliacoes.size());
}

// What the operator waits for: read, compute, build the window with its table, chart and
// comparison.
void AbrirJanela50(benchmark::State &state)
{
    auto dados = std::make_unique<TDados>();
    for (auto _ : state) {
        // Each pass loads the progress again and builds and destroys a full window. Reading the
        // chart image's width keeps its drawing from being optimized away.
        TfrmEvolucao janela(*base().dm, carregar(*dados));
        benchmark::DoNotOptimize(janela.imagemGrafico().width());
    }
}

void RelatorioPdf50(benchmark::State &state)
{
    auto dados = std::make_unique<TDados>();
    const QString arquivo = base().pasta.filePath(QStringLiteral("evolucao.pdf"));
    for (auto _ : state) {
        // The report is built from a fresh load on each pass, so the PDF time includes reading and
        // computing.
        const RelatorioEvolucao r =
            MontarRelatorioEvolucao(carregar(*dados), QStringLiteral("LABORATÓRIO"));
        if (!GravarPdfRelatorioEvolucao(r, arquivo, *base().dm).isEmpty())
            state.SkipWithError("PDF não gravado");
    }
}
} // namespace

BENCHMARK(CarregarEvolucao50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(AbrirJanela50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RelatorioPdf50)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A widget application is needed because the window benchmark builds real widgets.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    base(); // the 50 evaluations are written before anything is timed
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
