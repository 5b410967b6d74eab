// Speed of the evaluation browser over 10 000 stored evaluations: opening it (the evaluation
// rows with their lookups read once, the first evaluation's samples read) and applying a
// criterion (the kept rows filtered again in memory), as the logic does it and as the window
// does it (model, grids and column widths). Opening is measured on both engines; the criteria,
// which work on the rows in memory, on SQLite.
#include "core/messages.h"
#include "data/data_module.h"
#include "motores_bench.h"
#include "results/consulta.h"
#include "results/ui/frm_consulta.h"
#include "testrun/avaliacao_corrente.h"

#include <QApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace
{
constexpr int Avaliacoes = 10000;

// 10 000 evaluations of 500 persons (every fifth a SILVA) in 20 groups, with 120 samples for
// each of the first ten, in a new database of the engine; `dm` is null (and the benchmark
// skipped with the reason) when it cannot be made.
struct Banco {
    std::unique_ptr<TfrmDM> dm;

    Banco(benchmark::State &state, Motor motor) : dm(MotoresBench::novoBanco(state, motor))
    {
        if (dm && !preencher()) {
            state.SkipWithError(qPrintable(QStringLiteral("filling failed: ") + dm->ultimoErro()));
            dm.reset();
        }
    }

private:
    bool preencher()
    {
        QSqlDatabase db = dm->database().conexao();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO avaliados (Avaliado, NomeAval, Apelido, Altura, "
                                 "Modalidade) VALUES (?, ?, ?, ?, 'CORRIDA')"));
        for (int p = 1; p <= 500; ++p) {
            q.addBindValue(p);
            q.addBindValue(p % 5 ? QStringLiteral("PESSOA SOUZA %1").arg(p)
                                 : QStringLiteral("MARIA DA SILVA %1").arg(p));
            q.addBindValue(QStringLiteral("P%1").arg(p));
            q.addBindValue(1.5 + p % 40 / 100.0);
            q.exec();
        }
        q.prepare(QStringLiteral("INSERT INTO grupos (Grupo, Nome, Temporada) VALUES (?, ?, ?)"));
        for (int g = 1; g <= 20; ++g) {
            q.addBindValue(g);
            q.addBindValue(QStringLiteral("EQUIPE %1").arg(g));
            q.addBindValue(QString::number(2000 + g));
            q.exec();
        }
        q.prepare(QStringLiteral(
            "INSERT INTO avmestre (Avaliacao, Avaliado, Grupo, TipoTeste, TipoErgometro, "
            "AquisicaoFC, Data, Idade, Sexo, Peso, FCRepouso, Gordura, Individuo, FCLimiar, "
            "VO2Maximo, Avaliador, Obs) VALUES (?, ?, ?, 'MÁXIMO', ?, 'AUTOMÁTICA', ?, ?, 'M', ?, "
            "60, 15, 'ATIVO', ?, ?, 'ANA', 'SEM OBSERVAÇÕES')"));
        for (int n = 1; n <= Avaliacoes; ++n) {
            q.addBindValue(n);
            q.addBindValue(n % 500 + 1);
            q.addBindValue(n % 21);
            q.addBindValue(n % 3 ? QStringLiteral("CICLO") : QStringLiteral("ESTEIRA"));
            q.addBindValue(QDate(2005, 1, 1).addDays(n % 2000).toString(Qt::ISODate));
            q.addBindValue(15 + n % 60);
            q.addBindValue(50 + n % 50);
            q.addBindValue(120 + n % 80);
            q.addBindValue(30 + n % 40 + 0.25);
            q.exec();
        }
        q.prepare(QStringLiteral("INSERT INTO avdados (Avaliacao, SeqAmostra, TempoTotal, Carga, "
                                 "VE, FC) VALUES (?, ?, ?, ?, ?, ?)"));
        for (int n = 1; n <= 10; ++n)
            for (int i = 1; i <= 120; ++i) {
                q.addBindValue(n);
                q.addBindValue(i);
                q.addBindValue(10 * i);
                q.addBindValue(25.0 * (1 + i / 12));
                q.addBindValue(20 + 0.5 * i);
                q.addBindValue(100 + i / 2);
                q.exec();
            }
        // A failed insert leaves fewer rows (or, on the server, none): measured nothing.
        return db.commit() && dm->todasAvaliacoes().size() == Avaliacoes &&
               dm->amostras(10).size() == 120;
    }
};

// One filled database per engine for the whole run: filling the server's takes seconds, and
// the benchmark library calls a benchmark several times.
std::map<Motor, std::unique_ptr<Banco>> g_bancosCheios;

TfrmDM *bancoCheio(benchmark::State &state, Motor motor)
{
    std::unique_ptr<Banco> &b = g_bancosCheios[motor];
    if (!b || !b->dm)
        b = std::make_unique<Banco>(state, motor);
    return b->dm.get();
}

const int ColunaNome = ModeloAvaliacoes::colunaDoCampo(QStringLiteral("NomeAval"));

void abrir(benchmark::State &state, Motor motor)
{
    TfrmDM *dm = bancoCheio(state, motor);
    if (!dm)
        return;
    auto dados = std::make_unique<TDados>();
    for (auto _ : state) {
        Consulta consulta(*dm, *dados);
        if (!consulta.abrir() || consulta.avaliacoes().rowCount() != Avaliacoes)
            state.SkipWithError(qPrintable(QStringLiteral("open failed: ") + consulta.erro()));
        benchmark::DoNotOptimize(consulta.avaliacoes().rowCount());
    }
}

// Alternates two values of the name's criterion so every pass filters the kept rows anew.
void alternarCriterio(benchmark::State &state, Consulta &consulta)
{
    bool silva = true;
    for (auto _ : state) {
        consulta.responderCriterio(ColunaNome, RespostaCriterio::Confirmar,
                                   int(OperadorCriterio::Contem),
                                   silva ? QStringLiteral("silva") : QStringLiteral("souza"));
        silva = !silva;
        benchmark::DoNotOptimize(consulta.avaliacoes().rowCount());
    }
    state.counters["shown"] = consulta.avaliacoes().rowCount();
}

void aplicarCriterio(benchmark::State &state)
{
    Banco banco(state, Motor::SQLite);
    if (!banco.dm)
        return;
    auto dados = std::make_unique<TDados>();
    Consulta consulta(*banco.dm, *dados);
    consulta.abrir();
    alternarCriterio(state, consulta);
}
BENCHMARK(aplicarCriterio)
    ->Name("browser logic: apply a criterion (contains, on the name)")
    ->Unit(benchmark::kMillisecond);

void aplicarTresCriterios(benchmark::State &state)
{
    Banco banco(state, Motor::SQLite);
    if (!banco.dm)
        return;
    auto dados = std::make_unique<TDados>();
    Consulta consulta(*banco.dm, *dados);
    consulta.abrir();
    consulta.responderCriterio(ModeloAvaliacoes::colunaDoCampo(QStringLiteral("Data")),
                               RespostaCriterio::Confirmar, int(OperadorCriterio::MaiorOuIgual),
                               QStringLiteral("01/01/2007"));
    consulta.responderCriterio(ModeloAvaliacoes::colunaDoCampo(QStringLiteral("Idade")),
                               RespostaCriterio::Confirmar, int(OperadorCriterio::MaiorOuIgual),
                               QStringLiteral("30"));
    alternarCriterio(state, consulta);
}
BENCHMARK(aplicarTresCriterios)
    ->Name("browser logic: apply a criterion with two others active")
    ->Unit(benchmark::kMillisecond);

void abrirJanela(benchmark::State &state, Motor motor)
{
    TfrmDM *dm = bancoCheio(state, motor);
    if (!dm)
        return;
    AvaliacaoCorrente estado;
    for (auto _ : state) {
        TfrmConsulta janela(*dm, estado);
        janela.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(janela.consulta().avaliacoes().rowCount());
    }
}

// The criterion dialog's answer through the window (grid model reset and repaint included).
void criterioNaJanela(benchmark::State &state)
{
    Banco banco(state, Motor::SQLite);
    if (!banco.dm)
        return;
    AvaliacaoCorrente estado;
    TfrmConsulta janela(*banco.dm, estado);
    janela.show();
    QApplication::processEvents();
    bool silva = true;
    for (auto _ : state) {
        janela.consulta().responderCriterio(
            ColunaNome, RespostaCriterio::Confirmar, int(OperadorCriterio::Contem),
            silva ? QStringLiteral("silva") : QStringLiteral("souza"));
        silva = !silva;
        janela.dbAvaliacoesCellClick();
        janela.repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(criterioNaJanela)
    ->Name("browser window: apply a criterion and repaint")
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setHandler([](const Message &, QWidget *) { return false; });
    MotoresBench::registrar("browser logic: open over 10000 evaluations (read once)", abrir);
    MotoresBench::registrar("browser window: open and show over 10000 evaluations", abrirJanela);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_bancosCheios.clear();
    MotoresBench::encerrar();
    return 0;
}
