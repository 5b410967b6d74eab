// Speed of the two heavy database paths: saving a full-length evaluation (1440 samples, one
// transaction with synchronous writes), on both engines, and listing 10 000 evaluations through
// the record filter.
#include "core/messages.h"
#include "data/data_module.h"
#include "motores_bench.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace
{
// Builds one evaluation of MaxAmostras samples, 5 s apart, with a fixed person, age and weight.
// Fields 1 to NumCamposAmostra - 2 of each sample get i * 0.37 + c; for example, field 3 of sample
// 2 gets 3.74.
std::unique_ptr<TDados> avaliacaoCompleta()
{
    auto d = std::make_unique<TDados>();
    d->Avaliado = 1;
    d->Idade = 30;
    d->Peso = 70;
    d->NumAmostras = MaxAmostras;
    for (int i = 1; i <= MaxAmostras; ++i) {
        TAmostra &a = d->Amostras[i];
        a.SeqAmostra = i;
        a.TempoTotal = i * 5;
        for (int c = 1; c < NumCamposAmostra - 1; ++c)
            GravarCampo(a, c, i * 0.37 + c);
    }
    return d;
}

// Each pass draws a fresh number from the module, so every save inserts a new evaluation instead
// of colliding with the one before. The same sample block is reused, and only Avaliacao changes.
// The master row is read again after the number is set so that it carries that number.
void gravarNova(benchmark::State &state, Motor motor)
{
    const std::unique_ptr<TfrmDM> dm = MotoresBench::novoBanco(state, motor);
    // A null module means novoBanco has already skipped the benchmark with its reason.
    if (!dm)
        return;
    auto d = avaliacaoCompleta();
    AvMestreLinha linha;
    for (auto _ : state) {
        const std::optional<int> numero = dm->proximaAvaliacao();
        // Without a number no further insert can be made, so the loop stops here.
        if (!numero) {
            state.SkipWithError("numbering failed");
            break;
        }
        d->Avaliacao = *numero;
        linha.lerDeDados(*d);
        if (dm->gravarAvaliacao(*d, linha, ModoGravacao::Nova) != ResultadoGravacao::Gravada)
            state.SkipWithError(qPrintable(dm->ultimoErro()));
    }
}

// Stores evaluation 1 once as new, outside the timed loop, then times replacing it with the same
// data on every pass.
void gravarSubstituindo(benchmark::State &state, Motor motor)
{
    const std::unique_ptr<TfrmDM> dm = MotoresBench::novoBanco(state, motor);
    if (!dm)
        return;
    auto d = avaliacaoCompleta();
    d->Avaliacao = 1;
    AvMestreLinha linha;
    linha.lerDeDados(*d);
    if (dm->gravarAvaliacao(*d, linha, ModoGravacao::Nova) != ResultadoGravacao::Gravada) {
        state.SkipWithError(qPrintable(dm->ultimoErro()));
        return;
    }
    // The replace mode is built from the row as stored. The local row is used only when evaluation
    // 1 cannot be read back.
    const ModoGravacao substituir = ModoGravacao::Substituir(dm->avaliacao(1).value_or(linha));
    for (auto _ : state)
        if (dm->gravarAvaliacao(*d, linha, substituir) != ResultadoGravacao::Gravada)
            state.SkipWithError(qPrintable(dm->ultimoErro()));
}

// 10 000 evaluations of 500 persons, every fifth person a SILVA.
void preencher(TfrmDM &dm)
{
    // All 10 500 inserts run in one transaction on the module's own connection.
    QSqlDatabase db = dm.database().conexao();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("INSERT INTO avaliados (Avaliado, NomeAval, Altura) VALUES (?, ?, ?)"));
    for (int p = 1; p <= 500; ++p) {
        q.addBindValue(p);
        // p % 5 is zero for 5, 10, …, 500, so 100 of the 500 persons are named Silva.
        q.addBindValue(p % 5 ? QStringLiteral("Pessoa Souza %1").arg(p)
                             : QStringLiteral("Maria da Silva %1").arg(p));
        // Heights run from 1.50 to 1.89; for example, p = 39 gives 1.5 + 0.39.
        q.addBindValue(1.5 + p % 40 / 100.0);
        q.exec();
    }
    q.prepare(QStringLiteral("INSERT INTO avmestre (Avaliacao, Avaliado, Grupo, Data, Idade, Sexo, "
                             "Peso, FCLimiar, VO2Maximo) VALUES (?, ?, 0, ?, ?, 'M', ?, ?, ?)"));
    for (int n = 1; n <= 10000; ++n) {
        q.addBindValue(n);
        // n % 500 + 1 cycles through persons 1 to 500, which gives each person 20 evaluations.
        q.addBindValue(n % 500 + 1);
        // Dates span 2000 days from 2005-01-01, so part of them fall before the 2007 date
        // criterion.
        q.addBindValue(QDate(2005, 1, 1).addDays(n % 2000).toString(Qt::ISODate));
        // Ages run from 15 to 74, which places part of them on each side of the age criterion of
        // 30.
        q.addBindValue(15 + n % 60);
        q.addBindValue(50 + n % 50);
        q.addBindValue(120 + n % 80);
        q.addBindValue(30 + n % 40);
        q.exec();
    }
    db.commit();
}

// Three criteria at once: name contains "silva", age at least 30, and date on or after 01/01/2007.
void criterios(ListaCriterios &c)
{
    c.setValue(nomeCriterio(QStringLiteral("NomeAval")),
               valorCriterio(OperadorCriterio::Contem, QStringLiteral("silva")));
    c.setValue(nomeCriterio(QStringLiteral("Idade")),
               valorCriterio(OperadorCriterio::MaiorOuIgual, QStringLiteral("30")));
    c.setValue(nomeCriterio(QStringLiteral("Data")),
               valorCriterio(OperadorCriterio::MaiorOuIgual, QStringLiteral("01/01/2007")));
}

void listarFiltrando(benchmark::State &state)
{
    QTemporaryDir dir;
    TfrmDM dm(dir.path());
    preencher(dm);
    criterios(dm.SelectionCriteria);
    qsizetype mostradas = 0;
    for (auto _ : state) {
        // One call both reads all rows and applies SelectionCriteria; "shown" reports how many
        // rows the last pass kept.
        mostradas = dm.avaliacoes().size();
        benchmark::DoNotOptimize(mostradas);
    }
    state.counters["shown"] = double(mostradas);
}
BENCHMARK(listarFiltrando)
    ->Name("list 10000 evaluations through 3 criteria (read + filter)")
    ->Unit(benchmark::kMillisecond);

void soOFiltro(benchmark::State &state)
{
    QTemporaryDir dir;
    TfrmDM dm(dir.path());
    preencher(dm);
    // The rows are read once, outside the timing, so this benchmark measures the predicate alone.
    // Its gap to the listing benchmark gives the reading cost.
    const QList<AvMestreLinha> linhas = dm.todasAvaliacoes();
    ListaCriterios c;
    criterios(c);
    for (auto _ : state) {
        int mostradas = 0;
        for (const AvMestreLinha &l : linhas)
            mostradas += avMestreFilterRecord(l, c);
        benchmark::DoNotOptimize(mostradas);
    }
}
BENCHMARK(soOFiltro)
    ->Name("filter predicate over 10000 rows, 3 criteria")
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Per-engine benchmarks are registered before Initialize so that its name filter sees them.
    MotoresBench::registrar("save 1440 samples, new evaluation", gravarNova);
    MotoresBench::registrar("save 1440 samples, re-analysis (replace)", gravarSubstituindo);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Stops the server cluster after the runs, while the application object still exists.
    MotoresBench::encerrar();
    return 0;
}
