// The suggested threshold (testrun/limiar_sugerido.h) on a few hundred realistic simulated tests
// (device/sim/device_model.h, the realistic person: oxygen uptake with first-order kinetics per
// stage, two ventilatory breaks with curved turns, breath-to-breath variation, heart-rate
// kinetics), drawn at random per protocol shape, with 5 to 20 s samples. For each shape: the
// median and 90th percentile of |ΔFC| to the true LV2 and LV1, the share of tests with no
// answer, swaps (a break nearer the other's true position), and the same for R's `segmented`
// package (two breakpoints of ventilation against time, through Rscript) when it is installed.
//
//   bench_limiar_realista [--testes N] [--semente S] [--sem-r]
//
// Not run by the tests. Also measures the suggestion's cost at 1 440 samples.
#include "device/sim/device_model.h"
#include "testrun/limiar_sugerido.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace
{
// A protocol shape: the stage length, and a pause at zero load after each stage. `sortear`
// stretches every simulated time by (estagio + pausa) / estagio so the breaks fall at comparable
// amounts of exercise.
struct Forma {
    const char *nome;
    int estagio; // seconds
    int pausa;   // seconds at zero load after every stage
};
constexpr Forma Formas[] = {
    {"rampa (15 s)", 15, 0},
    {"estágios 1 min", 60, 0},
    {"estágios 2 min", 120, 0},
    {"estágios 3 min", 180, 0},
    {"estágios 3 min + pausa 30 s", 180, 30},
};

// One simulated test: the person, the sample period, the length, the true break onsets v1 and v2
// in seconds, the heart rate at each onset (the reference), and the samples the suggestion reads.
struct Caso {
    SimPhysiology pessoa;
    int periodo = 10;
    int duracao = 0;    // seconds
    int v1 = 0, v2 = 0; // the seconds the breaks begin
    quint16 fc1 = 0, fc2 = 0;
    std::unique_ptr<TDados> dados;
};

// The person's parameters and the period are drawn from `gerador`, while `semente` goes to the
// simulator as its own seed.
Caso sortear(const Forma &forma, std::mt19937 &gerador, quint32 semente)
{
    std::uniform_real_distribution<double> u(0, 1);
    Caso c;
    SimPhysiology &p = c.pessoa;
    p.realistic = true;
    p.seed = semente;
    p.stageSeconds = forma.estagio;
    p.pauseSeconds = forma.pausa;
    p.tauSeconds = int(30 + 20 * u(gerador));
    p.heartTauSeconds = int(40 + 40 * u(gerador));
    // noiseLevel is 1, 2 or 3.
    p.noiseLevel = 1 + int(3 * u(gerador)) % 3;
    p.slopeAfterFirst = 1.3 + 0.3 * u(gerador);
    p.slopeAfterSecond = 3.0 + 1.5 * u(gerador);
    // The breaks in seconds of exercise (pauses stretch the clock).
    const double ciclo = double(forma.estagio + forma.pausa) / forma.estagio;
    // For "estágios 3 min + pausa 30 s", ciclo = 210 / 180 ≈ 1.167, so the second break falls
    // between 630 and 1050 s of clock time.
    p.breakSecond = int((540 + 360 * u(gerador)) * ciclo);
    // The first break lies at 55 % to 75 % of the second one's time.
    p.firstBreakSecond = int(p.breakSecond * (0.55 + 0.2 * u(gerador)));
    static constexpr int Periodos[] = {5, 10, 15, 20};
    c.periodo = Periodos[int(4 * u(gerador)) % 4];
    // The test ends 180 to 360 s of exercise past the second break, also stretched by ciclo.
    c.duracao = p.breakSecond + int((180 + 180 * u(gerador)) * ciclo);
    c.v1 = SimBreakOnset(p, 1);
    c.v2 = SimBreakOnset(p, 2);
    c.fc2 = quint16(SimHeartRate(c.v2, p));
    c.fc1 = quint16(SimHeartRate(c.v1, p));

    c.dados = std::make_unique<TDados>();
    // Capped at MaxAmostras, so long tests at 5 s are cut. Samples are 1-based, filling
    // Amostras[1..n].
    const int n = std::min(c.duracao / c.periodo, MaxAmostras);
    c.dados->NumAmostras = n;
    for (int i = 1; i <= n; ++i) {
        TAmostra &a = c.dados->Amostras[i];
        const int t = i * c.periodo;
        a.TempoTotal = t;
        double soma = 0;
        // Averages ventilation over the period's seconds; with periodo 10, sample 3 (t = 30)
        // averages seconds 21 to 30.
        for (int s = t - c.periodo + 1; s <= t; ++s)
            soma += SimVentilation(s, p);
        a.VE = soma / c.periodo;
        a.FC = quint16(SimHeartRate(t, p));
        a.Carga = 20 * SimDemand(t - 1, p); // the load of the period's last second
    }
    return c;
}

// Takes its own copy because it sorts. Linear interpolation between neighbours: for {1,2,3,4} and
// q = 0.9, pos = 2.7, giving 3 + 0.7 × 1 = 3.7. An empty list gives NaN, which prints as nan.
double quantil(std::vector<double> v, double q)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const double pos = q * (v.size() - 1);
    const size_t i = size_t(pos);
    return i + 1 < v.size() ? v[i] + (pos - i) * (v[i + 1] - v[i]) : v[i];
}

// d1 and d2 hold |ΔFC| for each break found; sem1 and sem2 count tests with no answer; trocas
// counts swaps over both breaks, so it can reach 2n.
struct Resultado {
    std::vector<double> d1, d2;
    int sem1 = 0, sem2 = 0, trocas = 0, n = 0;
};

void registrar(Resultado &r, const Caso &c, bool achou1, quint16 fc1, qint32 t1, bool achou2,
               quint16 fc2, qint32 t2)
{
    ++r.n;
    const int v1 = c.v1;
    const int v2 = c.v2;
    if (achou2) {
        r.d2.push_back(std::abs(int(fc2) - int(c.fc2)));
        // A swap means the found time lies nearer the other break's true onset. With v1 = 600, v2
        // = 900 and t2 = 700: 100 < 200, so it counts. Ties do not count.
        if (std::abs(t2 - v1) < std::abs(t2 - v2))
            ++r.trocas;
    } else {
        ++r.sem2;
    }
    if (achou1) {
        r.d1.push_back(std::abs(int(fc1) - int(c.fc1)));
        if (std::abs(t1 - v2) < std::abs(t1 - v1))
            ++r.trocas;
    } else {
        ++r.sem1;
    }
}

void imprimir(const char *metodo, const Forma &f, const Resultado &r)
{
    // std::max(r.n, 1) keeps the percentages finite when no test was recorded.
    std::printf("%-10s %-30s n=%3d  LV2 |dFC| med %4.1f p90 %5.1f sem %5.1f%%  "
                "LV1 |dFC| med %4.1f p90 %5.1f sem %5.1f%%  trocas %d\n",
                metodo, f.nome, r.n, quantil(r.d2, 0.5), quantil(r.d2, 0.9),
                100.0 * r.sem2 / std::max(r.n, 1), quantil(r.d1, 0.5), quantil(r.d1, 0.9),
                100.0 * r.sem1 / std::max(r.n, 1), r.trocas);
}

// R's segmented: two breakpoints of VE against time per test; writes psi1 psi2 per line ("NA"
// when it fails).
const char *ScriptR = R"(suppressMessages(library(segmented))
args <- commandArgs(TRUE)
arquivos <- readLines(args[1])
out <- file(args[2], "w")
for (a in arquivos) {
  d <- read.csv(a)
  psi <- tryCatch({
    m <- lm(ve ~ t, data = d)
    s <- segmented(m, seg.Z = ~t, npsi = 2)
    sort(s$psi[, "Est."])
  }, error = function(e) c(NA, NA))
  if (length(psi) < 2) psi <- c(NA, NA)
  writeLines(paste(psi[1], psi[2]), out)
}
close(out)
)";
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int testes = 80;
    quint32 semente = 2026;
    // A value that is not a number reads as 0 and is clamped to 1 test; a bad --semente reads as
    // 0.
    if (const int i = args.indexOf(QStringLiteral("--testes")); i >= 0 && i + 1 < args.size())
        testes = std::clamp(args[i + 1].toInt(), 1, 10000);
    if (const int i = args.indexOf(QStringLiteral("--semente")); i >= 0 && i + 1 < args.size())
        semente = args[i + 1].toUInt();
    // An empty path means no comparison, whether chosen by --sem-r or because Rscript was not
    // found.
    const QString rscript = args.contains(QStringLiteral("--sem-r"))
                                ? QString()
                                : QStandardPaths::findExecutable(QStringLiteral("Rscript"));
    if (rscript.isEmpty())
        std::printf("Rscript ausente: sem comparação com o pacote segmented do R "
                    "(Debian: apt-get install r-cran-segmented)\n");
    QTemporaryDir pasta;

    std::mt19937 gerador(semente);
    // Increases across all shapes, so every test gets a different simulator seed. `gerador` is
    // shared, so each shape's draws depend on the shapes before it.
    quint32 sementeCaso = 1;
    for (const Forma &forma : Formas) {
        std::vector<Caso> casos;
        Resultado nosso;
        for (int k = 0; k < testes; ++k) {
            casos.push_back(sortear(forma, gerador, sementeCaso++));
            const Caso &c = casos.back();
            const SugestaoLimiar s = SugerirLimiar(*c.dados);
            // The suggestion's nested lv1 result feeds the first break, and its top-level fields
            // feed LV2.
            registrar(nosso, c, s.lv1.encontrada, s.lv1.fc, s.lv1.tempoTotal, s.encontrada, s.fc,
                      s.tempoTotal);
        }
        imprimir("ventrix", forma, nosso);
        // The tests are kept in `casos` only for this comparison. Without Rscript or a usable
        // temporary folder, only our own line is printed.
        if (rscript.isEmpty() || !pasta.isValid())
            continue;
        QStringList lista;
        for (size_t k = 0; k < casos.size(); ++k) {
            const QString nome = pasta.filePath(QStringLiteral("caso%1.csv").arg(k));
            QFile f(nome);
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            QTextStream o(&f);
            o << "t,ve\n";
            const TDados &d = *casos[k].dados;
            // Only samples with load above zero go to R, so the fit sees no zero-load samples such
            // as pause seconds. The files are overwritten for each shape.
            for (int i = 1; i <= d.NumAmostras; ++i)
                if (d.Amostras[i].Carga > 0)
                    o << d.Amostras[i].TempoTotal << ',' << d.Amostras[i].VE << '\n';
            lista << nome;
        }
        QFile l(pasta.filePath(QStringLiteral("lista.txt")));
        QFile s(pasta.filePath(QStringLiteral("script.R")));
        if (!l.open(QIODevice::WriteOnly) || !s.open(QIODevice::WriteOnly))
            return 1;
        // One path per line, with a final newline so R's readLines sees the last line complete.
        l.write(lista.join('\n').toUtf8() + '\n');
        s.write(ScriptR);
        l.close();
        s.close();
        const QString saida = pasta.filePath(QStringLiteral("psi.txt"));
        QProcess r;
        r.start(rscript, {s.fileName(), l.fileName(), saida});
        // Waits with no time limit. A failed run prints R's error output and moves on to the next
        // shape without a segmented line.
        if (!r.waitForFinished(-1) || r.exitCode() != 0) {
            std::printf("Rscript falhou: %s\n", r.readAllStandardError().constData());
            continue;
        }
        QFile psi(saida);
        if (!psi.open(QIODevice::ReadOnly))
            continue;
        Resultado deles;
        for (size_t k = 0; k < casos.size(); ++k) {
            const QStringList par = QString::fromUtf8(psi.readLine()).simplified().split(' ');
            const Caso &c = casos[k];
            bool ok1 = false, ok2 = false;
            const double p1 = par.value(0).toDouble(&ok1);
            const double p2 = par.value(1).toDouble(&ok2);
            // Maps a time in seconds to the sample that ends at or after it: with periodo 10, psi
            // = 123.4 gives ceil(12.34) = 13, whose TempoTotal is 130. The result is clamped to
            // 1..NumAmostras.
            const auto amostra = [&](double t) {
                return std::clamp(int(std::ceil(t / c.periodo)), 1, c.dados->NumAmostras);
            };
            // Sample 1 is only a placeholder when there is no answer; `registrar` reads FC and
            // time only for found breaks.
            const TAmostra &a1 = c.dados->Amostras[ok1 ? amostra(p1) : 1];
            const TAmostra &a2 = c.dados->Amostras[ok2 ? amostra(p2) : 1];
            registrar(deles, c, ok1, a1.FC, a1.TempoTotal, ok2, a2.FC, a2.TempoTotal);
        }
        imprimir("segmented", forma, deles);
    }

    // The cost of one suggestion at 1 440 samples (a 2-hour test at 5 s).
    {
        std::uniform_real_distribution<double> u(0, 1);
        Caso c = sortear(Formas[1], gerador, 99);
        // A copy with the breaks moved to 3600 and 5400 s, so both fall inside the 7200 s that
        // 1440 samples at 5 s cover; c.pessoa is left unchanged.
        SimPhysiology p = c.pessoa;
        p.breakSecond = 5400;
        p.firstBreakSecond = 3600;
        TDados &d = *c.dados;
        d.NumAmostras = MaxAmostras;
        // Overwrites every sample with single-second values at 5 s steps, unlike `sortear`'s
        // period averages.
        for (int i = 1; i <= MaxAmostras; ++i) {
            TAmostra &a = d.Amostras[i];
            a.TempoTotal = i * 5;
            a.VE = SimVentilation(i * 5, p);
            a.FC = quint16(SimHeartRate(i * 5, p));
            a.Carga = 20 * SimDemand(i * 5, p);
        }
        QElapsedTimer relogio;
        relogio.start();
        // The total time over five calls, divided by five, gives the printed mean per suggestion.
        constexpr int Vezes = 5;
        for (int k = 0; k < Vezes; ++k)
            (void)SugerirLimiar(d);
        std::printf("custo: %.1f ms por sugestão a %d amostras\n",
                    double(relogio.nsecsElapsed()) / 1e6 / Vezes, MaxAmostras);
    }
    return 0;
}
