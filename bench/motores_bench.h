#pragma once
// Benchmarks that run on both engines side by side: each is registered once per engine
// ("NAME/SQLite", "NAME/PostgreSQL") and given a new empty database of it. The server's run
// takes a database of one private PostgreSQL cluster, started at the first server benchmark;
// without PostgreSQL it is skipped with the reason.
#include "support/banco_motor.h"

#include <benchmark/benchmark.h>
#include <string>

namespace MotoresBench
{
inline BancosDeTeste &bancos()
{
    static BancosDeTeste b;
    return b;
}

// A data module on a new empty database of that engine; nothing, and the benchmark skipped
// with the reason, when there is none.
inline std::unique_ptr<TfrmDM> novoBanco(benchmark::State &state, Motor motor)
{
    const std::optional<LocalBanco> local = bancos().novo(motor);
    if (!local) {
        state.SkipWithError(qPrintable(bancos().motivo()));
        return nullptr;
    }
    std::unique_ptr<TfrmDM> dm = local->abrir();
    if (!dm->TabelasAbertas) {
        state.SkipWithError(qPrintable(dm->ultimoErro()));
        return nullptr;
    }
    return dm;
}

inline void registrar(const std::string &nome, void (*f)(benchmark::State &, Motor))
{
    for (const Motor m : {Motor::SQLite, Motor::PostgreSQL})
        benchmark::RegisterBenchmark((nome + '/' + Motores::nome(m).toStdString()).c_str(), f, m)
            ->Unit(benchmark::kMillisecond);
}

// Stops the cluster while the application still runs.
inline void encerrar()
{
    bancos().parar();
}
} // namespace MotoresBench
