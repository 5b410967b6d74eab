// Speed of the evaluation browser over 10 000 stored evaluations: opening it (the evaluation
// rows with their lookups read once, the first evaluation's samples read) and applying a
// criterion (the kept rows filtered again in memory), as the logic does it and as the window
// does it (model, grids and column widths).
#include "app/messages.h"
#include "app/program_state.h"
#include "data/data_module.h"
#include "results/consulta.h"
#include "results/ui/frm_consulta.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace
{
constexpr int Avaliacoes = 10000;

// 10 000 evaluations of 500 persons (every fifth a SILVA) in 20 groups, with 120 samples for
// each of the first ten.
struct Banco {
    QTemporaryDir pasta;
    std::unique_ptr<TfrmDM> dm;

    Banco()
    {
        dm = std::make_unique<TfrmDM>(pasta.path());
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
        db.commit();
    }
};

const int ColunaNome = ModeloAvaliacoes::colunaDoCampo(QStringLiteral("NomeAval"));

void abrir(benchmark::State &state)
{
    Banco banco;
    auto dados = std::make_unique<TDados>();
    for (auto _ : state) {
        Consulta consulta(*banco.dm, *dados);
        if (!consulta.abrir())
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(consulta.avaliacoes().rowCount());
    }
}
BENCHMARK(abrir)
    ->Name("browser logic: open over 10000 evaluations (read once)")
    ->Unit(benchmark::kMillisecond);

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
    Banco banco;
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
    Banco banco;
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

void abrirJanela(benchmark::State &state)
{
    Banco banco;
    EstadoPrograma estado;
    for (auto _ : state) {
        TfrmConsulta janela(*banco.dm, estado);
        janela.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(janela.consulta().avaliacoes().rowCount());
    }
}
BENCHMARK(abrirJanela)
    ->Name("browser window: open and show over 10000 evaluations")
    ->Unit(benchmark::kMillisecond);

// The criterion dialog's answer through the window (grid model reset and repaint included).
void criterioNaJanela(benchmark::State &state)
{
    Banco banco;
    EstadoPrograma estado;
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
