// What the test journal costs the window. The window closes samples on its own thread
// (Aquisicao::FecharAmostra, fed by the device thread); with the journal on, each closed sample is
// also queued for the writer thread, which writes and syncs it (fdatasync).
//
// BM_FecharAmostra/0|1: cost of one sample close on the caller's thread, journal off (0) or
// on (1); counter max_close_us is the longest single close.
// BM_JanelaComAmostras/0|1: a 1 ms timer on the main thread records the longest gap of the event
// loop (max_stall_ms) while a 10 ms timer closes a sample each time (a hundred times the fastest
// real pace), journal off or on; drain_ms is how long the writer still needed at the end (near 0:
// it kept pace).
// BM_EscritaDuravel: one sample closed and waited for until it is on disk (write + fdatasync).
//
// The journal is written in a folder under the current directory (not /tmp, which may be a
// memory file system where a sync costs nothing).
#include "data/records.h"
#include "testrun/aquisicao.h"
#include "testrun/diario_teste.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

namespace
{
TProtocolo Protocolo()
{
    TProtocolo p;
    p.Protocolo = 1;
    p.Nome = QStringLiteral("BANCADA");
    p.TipoErgometro = 1;
    p.UnidCarga = QStringLiteral("watts");
    p.Rpm = 60;
    p.NumEstagios = 10;
    for (int i = 1; i <= p.NumEstagios; ++i) {
        p.Estagios[i].Duracao = 3;
        p.Estagios[i].DuracaoFim = 3 * i;
        p.Estagios[i].Carga = 25.0 * i;
    }
    p.DuracaoTotal = 30;
    return p;
}

struct Bancada {
    std::unique_ptr<TDados> dados = std::make_unique<TDados>();
    TProtocolo protocolo = Protocolo();
    EstadoTeste estado;
    std::unique_ptr<QTemporaryDir> pasta;
    std::unique_ptr<DiarioTeste> diario;
    std::unique_ptr<Aquisicao> aquisicao;

    explicit Bancada(bool comDiario)
    {
        dados->Avaliacao = 1;
        dados->Idade = 30;
        dados->Peso = 70;
        dados->FCRepouso = 60;
        estado.TempoAmostragem = 1; // every packet closes a sample
        estado.AmostrasMinuto = 60;
        aquisicao = std::make_unique<Aquisicao>(*dados, protocolo, estado);
        aquisicao->iniciar();
        if (comDiario) {
            pasta = std::make_unique<QTemporaryDir>(
                QDir::current().filePath(QStringLiteral("bench-diario-XXXXXX")));
            CabecalhoDiario c;
            c.inicio = QDateTime::currentDateTime();
            QString erro;
            diario = DiarioTeste::criar(pasta->path(), c, *dados, protocolo, &erro);
            if (!diario)
                qFatal("%s", qPrintable(erro));
            aquisicao->registrarDiario(diario.get());
        }
    }

    // One sample; a full record starts again (its journal then holds more than 1440 samples,
    // which costs the writer nothing more).
    void fechar()
    {
        if (dados->NumAmostras >= MaxAmostras)
            dados->NumAmostras = 0;
        aquisicao->receberPulsos(40);
    }
};

void BM_FecharAmostra(benchmark::State &state)
{
    Bancada b(state.range(0) != 0);
    qint64 maior = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        b.fechar();
        maior = std::max(maior, t.nsecsElapsed());
    }
    if (b.diario)
        b.diario->esperar();
    state.counters["max_close_us"] = double(maior) / 1000.0;
}
BENCHMARK(BM_FecharAmostra)->Arg(0)->Arg(1)->Iterations(2000);

void BM_JanelaComAmostras(benchmark::State &state)
{
    for (auto _ : state) {
        Bancada b(state.range(0) != 0);
        QElapsedTimer relogio;
        relogio.start();
        qint64 ultimo = relogio.nsecsElapsed();
        qint64 maiorIntervalo = 0;
        int amostras = 0;

        QTimer batida;
        batida.setTimerType(Qt::PreciseTimer);
        batida.setInterval(1);
        QObject::connect(&batida, &QTimer::timeout, [&] {
            const qint64 agora = relogio.nsecsElapsed();
            maiorIntervalo = std::max(maiorIntervalo, agora - ultimo);
            ultimo = agora;
        });
        QTimer amostra;
        amostra.setTimerType(Qt::PreciseTimer);
        amostra.setInterval(10);
        QObject::connect(&amostra, &QTimer::timeout, [&] {
            b.fechar();
            ++amostras;
        });
        batida.start();
        amostra.start();
        while (relogio.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        batida.stop();
        amostra.stop();

        const qint64 inicioEscrita = relogio.nsecsElapsed();
        if (b.diario)
            b.diario->esperar();
        state.counters["max_stall_ms"] = double(maiorIntervalo) / 1e6;
        state.counters["samples"] = amostras;
        state.counters["drain_ms"] = double(relogio.nsecsElapsed() - inicioEscrita) / 1e6;
    }
}
BENCHMARK(BM_JanelaComAmostras)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The writer's own cost: write + fdatasync of one sample record, measured directly.
void BM_EscritaDuravel(benchmark::State &state)
{
    Bancada b(true);
    for (auto _ : state) {
        b.fechar();
        b.diario->esperar();
    }
}
BENCHMARK(BM_EscritaDuravel)->Iterations(300)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
