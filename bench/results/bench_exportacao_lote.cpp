// Speed of the batch export: 1000 stored evaluations, every field, to one semicolon-separated
// table, as `ventrix-cli export --all` writes it (reading the rows and samples included).
// Run with VENTRIX_BENCH_PASTA=DIR to keep the data folder there and time the tool on it.
#include "data/data_module.h"
#include "results/exportacao_texto.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace
{
constexpr int NumAvaliacoes = 1000;

// A data folder with 1000 evaluations of `amostras` samples each, alternating cycle and
// treadmill.
struct Base {
    QTemporaryDir temporaria;
    QString pasta;
    std::unique_ptr<TfrmDM> dm;

    explicit Base(int amostras)
    {
        pasta = qEnvironmentVariable("VENTRIX_BENCH_PASTA");
        if (pasta.isEmpty())
            pasta = temporaria.path();
        else
            pasta += QStringLiteral("/%1").arg(amostras);
        dm = std::make_unique<TfrmDM>(pasta);
        QSqlQuery(dm->database().conexao()).exec(QStringLiteral("PRAGMA synchronous=OFF"));
        auto d = std::make_unique<TDados>();
        d->NumAmostras = amostras;
        for (int i = 1; i <= amostras; ++i) {
            TAmostra &a = d->Amostras[i];
            a.SeqAmostra = i;
            a.TempoTotal = i * 10;
            for (int c = 1; c < NumCamposAmostra - 1; ++c)
                GravarCampo(a, c, i * 0.37 + c / 3.0);
        }
        for (int n = 1; n <= NumAvaliacoes; ++n) {
            AvMestreLinha linha;
            linha.Avaliacao = n;
            linha.TipoErgometro = n % 2 ? QStringLiteral("CICLO") : QStringLiteral("ESTEIRA");
            linha.Data = QDate(2009, 6, 5);
            linha.Peso = 70.5;
            linha.Obs = QStringLiteral("Observação; com separador");
            dm->gravarAvaliacao(*d, linha, ModoGravacao::Nova);
        }
    }
};

void exportarTodas(benchmark::State &state)
{
    const int amostras = int(state.range(0));
    Base base(amostras);
    const QList<AvMestreLinha> avaliacoes = base.dm->avaliacoes();
    if (avaliacoes.size() != NumAvaliacoes)
        state.SkipWithError("setup failed");
    const QString arquivo = base.temporaria.filePath(QStringLiteral("todas.csv"));
    for (auto _ : state) {
        const ResultadoLote r =
            exportarLote(*base.dm, base.dm->avaliacoes(), todosOsCampos(), arquivo);
        if (!r.ok || r.linhas != qint64(NumAvaliacoes) * amostras)
            state.SkipWithError("export failed");
    }
    state.counters["lines"] = double(NumAvaliacoes) * amostras;
}
BENCHMARK(exportarTodas)
    ->Name("export --all, 1000 evaluations, every field, samples each:")
    ->Arg(96)
    ->Arg(360)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
} // namespace

BENCHMARK_MAIN();
