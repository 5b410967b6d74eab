// Cost of the evaluation report of a full 1440-sample evaluation (42 pages): building it (the
// samples read, the results computed, six charts drawn), writing it as PDF, and the preview's
// painting of every page when it opens (the time the progress window covers).
#include "data/data_module.h"
#include "report/relatorio_avaliacao.h"
#include "report/ui/previa_relatorio.h"

#include <QApplication>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace
{
// One evaluation number is used both for the stored evaluation and for every report request.
constexpr int Avaliacao = 1;

struct Base {
    // Declared before dm, so the folder exists when the module opens it and is removed only after
    // the module is destroyed.
    QTemporaryDir pasta;
    std::unique_ptr<TfrmDM> dm;

    Base()
    {
        dm = std::make_unique<TfrmDM>(pasta.path());
        auto d = std::make_unique<TDados>();
        d->Avaliacao = Avaliacao;
        d->NumAmostras = MaxAmostras;
        for (int i = 1; i <= MaxAmostras; ++i) {
            TAmostra &a = d->Amostras[size_t(i)];
            const double s = std::sin(i / 37.0);
            a.SeqAmostra = i;
            a.TempoTotal = 5 * i;
            // Integer division raises the load by 25 every 24 samples: sample 23 has 25 and sample
            // 24 has 50.
            a.Carga = 25.0 * (1 + i / 24);
            a.CargaKgfm = a.Carga / 0.98 / 60;
            a.FC = quint16(100 + 60 * std::fabs(s));
            a.VE = 30 + 20 * s;
            a.VE4 = a.VE * a.VE * a.VE * a.VE / 1e7;
            a.VO2RelCarga = 10 + 8 * s;
            a.VO2Absoluto = a.VO2RelCarga * 0.07;
            a.GastoEnergetico = a.VO2Absoluto * 5;
            a.MET = a.VO2RelCarga / 3.5;
            a.PVO2FC = 50 + 30 * s;
        }
        AvMestreLinha linha;
        linha.Avaliacao = Avaliacao;
        linha.TipoErgometro = QStringLiteral("CICLO");
        linha.FCLimiar = 150;
        // The threshold points at sample 700, inside the 1440 stored samples.
        linha.FCLimiarAmostra = 700;
        dm->gravarAvaliacao(*d, linha, ModoGravacao::Nova);
    }

    // dados serves as the work buffer that GerarRelatorio fills with the stored samples.
    RelatorioAvaliacao gerar(TDados &dados) const
    {
        PedidoRelatorio pedido;
        pedido.avaliacao = Avaliacao;
        pedido.laboratorio = QStringLiteral("LABORATÓRIO");
        QString erro;
        return *GerarRelatorio(*dm, pedido, dados, {}, erro);
    }
};

Base &base()
{
    // A static local, so the evaluation is written once per process and shared by all three
    // benchmarks.
    static Base b;
    return b;
}

void Gerar(benchmark::State &state)
{
    auto dados = std::make_unique<TDados>();
    for (auto _ : state) {
        RelatorioAvaliacao r = base().gerar(*dados);
        benchmark::DoNotOptimize(r.impressao.pageCount());
    }
}

void GerarEGravarPdf(benchmark::State &state)
{
    auto dados = std::make_unique<TDados>();
    const QString arquivo = base().pasta.filePath(QStringLiteral("r.pdf"));
    for (auto _ : state) {
        const RelatorioAvaliacao r = base().gerar(*dados);
        if (!GravarPdfRelatorio(r, arquivo, *base().dm).isEmpty())
            state.SkipWithError("PDF não gravado");
    }
}

void PintarPrevia(benchmark::State &state)
{
    auto dados = std::make_unique<TDados>();
    // The preview is built once. Each pass repaints every page through updatePreview, and
    // "paginas" reports the page count.
    TfrmPreviaRelatorio previa(base().gerar(*dados), *base().dm);
    for (auto _ : state) {
        previa.visualizacao()->updatePreview();
        benchmark::DoNotOptimize(previa.visualizacao()->pageCount());
    }
    state.counters["paginas"] = previa.visualizacao()->pageCount();
}
} // namespace

// Timed by wall clock, so time spent writing files and painting off the main thread's CPU is
// counted too.
BENCHMARK(Gerar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GerarEGravarPdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PintarPrevia)->Unit(benchmark::kMillisecond)->UseRealTime();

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
