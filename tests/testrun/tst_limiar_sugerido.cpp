// The suggested threshold (testrun/limiar_sugerido.h): simulated tests whose ventilation breaks
// at a known second, over sampling periods and breath-to-breath variation; the straight line
// that has no threshold; the segmented fit on exact series; spikes; the exercise phase before
// recovery; unusable samples; the editor's caption.
#include "device/sim/device_model.h"
#include "support_teste.h"
#include "testrun/estado_teste.h"
#include "testrun/limiar_sugerido.h"
#include "testrun/teste_sem_janelas.h"

#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
// A sensor of 0,1 l per pulse: VE in steps of 1,2 l/min at 5 s samples (see the note on the
// coarser default sensor in the threshold note).
constexpr double LitrosPorPulso = 0.1;
constexpr int Sementes = 5;

// A cycle ramp in watts: one-minute stages rising 20 W.
TProtocolo Rampa(int minutos)
{
    QList<double> cargas;
    for (int k = 1; k <= minutos; ++k)
        cargas << 20.0 * k;
    return ProtocoloEstagios(1, QStringLiteral("watts"), 60, cargas, 1);
}

// A whole test on the in-process simulator (automatic heart rate), run to the protocol's end.
std::unique_ptr<TDados> TesteSimulado(int periodo, const SimPhysiology &pessoa, int minutos)
{
    auto dados = std::make_unique<TDados>();
    PreencherAvaliado(*dados);
    const TProtocolo protocolo = Rampa(minutos);
    ParametrosTeste p;
    p.TempoAmostragem = periodo;
    p.IC = LitrosPorPulso;
    p.AquisicaoFC = true;
    EstadoTeste estado;
    PrepararTeste(estado, p, *dados);
    SimuladorInterno simulador(estado.IC, pessoa);
    if (!simulador.ligar())
        return nullptr;
    TesteSemJanela teste(*dados, protocolo, estado);
    teste.executar(simulador.links());
    return dados;
}

// Samples every `periodo` seconds with load, VE from `ve(t)` and heart rate 100 + t / 10.
template <typename F> std::unique_ptr<TDados> Amostras(int n, int periodo, F ve)
{
    auto dados = std::make_unique<TDados>();
    dados->NumAmostras = n;
    for (int i = 1; i <= n; ++i) {
        TAmostra &a = dados->Amostras[i];
        a.TempoTotal = i * periodo;
        a.Carga = 100;
        a.VE = ve(a.TempoTotal);
        a.FC = quint16(100 + a.TempoTotal / 10);
    }
    return dados;
}

// A hinge: 20 l/min + 0,04 per second, 0,25 per second more after `quebra`.
double Dobradica(double t, double quebra)
{
    return 20 + 0.04 * t + 0.25 * std::max(t - quebra, 0.0);
}

// A realistic simulated test (the simulator's realistic person) sampled every `periodo` seconds
// for `duracao` seconds: VE the mean over the period, heart rate and load (20 W per unit of
// demand, 0 in a pause) at its end.
std::unique_ptr<TDados> Realista(const SimPhysiology &pessoa, int periodo, int duracao)
{
    auto dados = std::make_unique<TDados>();
    const int n = std::min(duracao / periodo, MaxAmostras);
    dados->NumAmostras = n;
    for (int i = 1; i <= n; ++i) {
        TAmostra &a = dados->Amostras[i];
        a.TempoTotal = i * periodo;
        double soma = 0;
        for (int s = a.TempoTotal - periodo + 1; s <= a.TempoTotal; ++s)
            soma += SimVentilation(s, pessoa);
        a.VE = soma / periodo;
        a.FC = quint16(SimHeartRate(a.TempoTotal, pessoa));
        a.Carga = 20 * SimDemand(a.TempoTotal - 1, pessoa); // of the period's last second
    }
    return dados;
}

SimPhysiology PessoaRealista(int estagio, int pausa, quint32 semente)
{
    SimPhysiology p;
    p.realistic = true;
    p.stageSeconds = estagio;
    p.pauseSeconds = pausa;
    p.noiseLevel = 2; // 10 %
    p.seed = semente;
    const int ciclo = estagio + pausa;
    p.breakSecond = 720 * ciclo / estagio;
    p.firstBreakSecond = 450 * ciclo / estagio;
    return p;
}

// Deterministic noise in [-0,5, 0,5].
double Ruido(int i)
{
    const double x = std::sin(i * 12.9898) * 43758.5453;
    return x - std::floor(x) - 0.5;
}
} // namespace

class TestLimiarSugerido : public QObject
{
    Q_OBJECT

private slots:
    // Done when: within one sample of the break, or 15 s, whichever is larger.
    void simuladoAchaAQuebra_data()
    {
        QTest::addColumn<int>("periodo");
        QTest::addColumn<int>("ruido");
        QTest::addColumn<int>("quebra");
        QTest::addColumn<int>("minutos");
        for (int periodo : {5, 10, 15, 30})
            for (int ruido = 0; ruido <= SimMaxNoiseLevel; ++ruido)
                // The test ends at the top of the steep rise, or goes on into the slower rise
                // after it (a second, downward breakpoint that must not be suggested).
                for (auto [quebra, minutos] : {std::pair{420, 12}, {600, 15}, {750, 20}})
                    QTest::addRow("%d s, ruido %d, quebra %d s, %d min", periodo, ruido, quebra,
                                  minutos)
                        << periodo << ruido << quebra << minutos;
    }
    void simuladoAchaAQuebra()
    {
        QFETCH(int, periodo);
        QFETCH(int, ruido);
        QFETCH(int, quebra);
        QFETCH(int, minutos);
        for (quint32 semente = 1; semente <= Sementes; ++semente) {
            SimPhysiology pessoa;
            pessoa.breakSecond = quebra;
            pessoa.noiseLevel = ruido;
            pessoa.seed = semente;
            const auto dados = TesteSimulado(periodo, pessoa, minutos);
            QVERIFY(dados);
            QCOMPARE(dados->NumAmostras, minutos * 60 / periodo);
            const SugestaoLimiar s = SugerirLimiar(*dados);
            const QByteArray onde = "semente " + QByteArray::number(semente) + ", sugestão " +
                                    QByteArray::number(s.tempoTotal) + " s";
            QVERIFY2(s.encontrada, onde);
            QVERIFY2(std::abs(s.tempoTotal - quebra) <= std::max(periodo, 15), onde);
            QCOMPARE(s.tempoTotal, dados->Amostras[s.amostra].TempoTotal);
            QCOMPARE(s.fc, dados->Amostras[s.amostra].FC);
            QVERIFY(s.confianca > 0.5 && s.confianca <= 1);
        }
    }

    // A break after the test's end: ventilation rises in a straight line all the way.
    void simuladoSemQuebraNaoSugere_data()
    {
        QTest::addColumn<int>("periodo");
        QTest::addColumn<int>("ruido");
        for (int periodo : {5, 10, 15, 30})
            for (int ruido = 0; ruido <= SimMaxNoiseLevel; ++ruido)
                QTest::addRow("%d s, ruido %d", periodo, ruido) << periodo << ruido;
    }
    void simuladoSemQuebraNaoSugere()
    {
        QFETCH(int, periodo);
        QFETCH(int, ruido);
        for (quint32 semente = 1; semente <= Sementes; ++semente) {
            SimPhysiology pessoa;
            pessoa.breakSecond = 3600;
            pessoa.noiseLevel = ruido;
            pessoa.seed = semente;
            const auto dados = TesteSimulado(periodo, pessoa, 15);
            QVERIFY(dados);
            const SugestaoLimiar s = SugerirLimiar(*dados);
            QVERIFY2(!s.encontrada, QByteArray::number(s.tempoTotal));
        }
    }

    // Exact series: the straight line, the constant and the series too short for two segments
    // have no threshold; a hinge is found on its sample or halfway (the sample after it).
    void ajusteExato_data()
    {
        QTest::addColumn<int>("quebras");
        QTest::addColumn<double>("tempoQuebra");
        QTest::addColumn<int>("amostraSugerida"); // 0: none
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("codigo"); // 0 line, 1 constant, 2 hinge at 300 s, 3 at 305 s
        QTest::newRow("reta") << 0 << 0.0 << 0 << 60 << 0;
        QTest::newRow("constante") << 0 << 0.0 << 0 << 60 << 1;
        QTest::newRow("quebra numa amostra") << 1 << 300.0 << 30 << 60 << 2;
        QTest::newRow("quebra entre amostras") << 1 << 305.0 << 31 << 60 << 3;
        QTest::newRow("curta demais") << 0 << 0.0 << 0 << 5 << 2;
    }
    void ajusteExato()
    {
        QFETCH(int, quebras);
        QFETCH(double, tempoQuebra);
        QFETCH(int, amostraSugerida);
        QFETCH(int, n);
        QFETCH(int, codigo);
        const auto dados = Amostras(n, 10, [codigo](int t) {
            switch (codigo) {
            case 0:
                return 20 + 0.1 * t;
            case 1:
                return 30.0;
            case 2:
                return Dobradica(t, 300);
            }
            return Dobradica(t, 305);
        });
        std::vector<double> t, y;
        for (int i = 1; i <= n; ++i) {
            t.push_back(dados->Amostras[i].TempoTotal);
            y.push_back(dados->Amostras[i].VE);
        }
        const AjusteSegmentado a = AjustarSegmentos(t, y);
        QCOMPARE(a.quebras, quebras);
        if (quebras == 1) {
            QCOMPARE(a.tempoQuebra[0], tempoQuebra);
            QVERIFY(std::abs(a.inclinacao[0] - 0.04) < 1e-9);
            QVERIFY(std::abs(a.inclinacao[1] - 0.29) < 1e-9);
        }
        const SugestaoLimiar s = SugerirLimiar(*dados);
        QCOMPARE(s.encontrada, amostraSugerida > 0);
        QCOMPARE(s.amostra, amostraSugerida);
    }

    // Isolated spikes, one of them on the last sample, do not move the suggestion.
    void picosIsolados()
    {
        const auto dados = Amostras(90, 10, [](int t) { return Dobradica(t, 600) + Ruido(t); });
        for (int i : {20, 45, 62, 90})
            dados->Amostras[i].VE += 60;
        dados->Amostras[75].VE = 0;
        const SugestaoLimiar s = SugerirLimiar(*dados);
        QVERIFY(s.encontrada);
        QVERIFY2(std::abs(s.tempoTotal - 600) <= 15, QByteArray::number(s.tempoTotal));
    }

    // The recovery after F2 (loads zero, ventilation falling) is not part of the fit; a
    // ventilation that only levels off (slope falling) has no threshold.
    void faseExercicio()
    {
        const auto dados = Amostras(90, 10, [](int t) { return Dobradica(t, 600); });
        for (int i = 76; i <= 90; ++i) {
            dados->Amostras[i].Carga = 0;
            dados->Amostras[i].VE = 150 - 5 * (i - 75);
        }
        QCOMPARE(UltimaAmostraExercicio(*dados), 75);
        const SugestaoLimiar s = SugerirLimiar(*dados);
        QVERIFY(s.encontrada);
        QCOMPARE(s.tempoTotal, 600);
        QCOMPARE(s.fc, quint16(160));
        QCOMPARE(s.confianca, 1.0);

        const auto plato = Amostras(60, 10, [](int t) { return std::min(20 + 0.2 * t, 80.0); });
        QVERIFY(!SugerirLimiar(*plato).encontrada);

        // No sample with a load: the whole test.
        for (int i = 1; i <= 90; ++i)
            dados->Amostras[i].Carga = 0;
        QCOMPARE(UltimaAmostraExercicio(*dados), 90);
        TDados vazio;
        QCOMPARE(UltimaAmostraExercicio(vazio), 0);
        QVERIFY(!SugerirLimiar(vazio).encontrada);
    }

    // Values that are no ventilation (not finite, beyond any range) and samples whose time does
    // not follow the previous one are left out; the rest still shows the break.
    void amostrasInutilizaveis()
    {
        const auto dados = Amostras(90, 10, [](int t) { return Dobradica(t, 600); });
        dados->Amostras[10].VE = std::numeric_limits<double>::quiet_NaN();
        dados->Amostras[30].VE = std::numeric_limits<double>::infinity();
        dados->Amostras[50].VE = 1e300;
        dados->Amostras[70].TempoTotal = dados->Amostras[69].TempoTotal;
        const SugestaoLimiar s = SugerirLimiar(*dados);
        QVERIFY(s.encontrada);
        QCOMPARE(s.tempoTotal, 600);

        // NumAmostras out of range is bounded.
        dados->NumAmostras = MaxAmostras + 100;
        QCOMPARE(UltimaAmostraExercicio(*dados), 90);
        dados->NumAmostras = -5;
        QVERIFY(!SugerirLimiar(*dados).encontrada);
    }

    // The realistic person (oxygen uptake with stage kinetics, two curved breaks, 10 % breath
    // variation): the second break always found, its heart rate within 20 bpm of the true one
    // and within 8 bpm in the median of five persons, in ramps and in 1-, 2- and 3-minute
    // stages; the first break, when found, before it.
    void realistaAchaAsDuasQuebras_data()
    {
        QTest::addColumn<int>("estagio");
        QTest::addColumn<int>("pausa");
        QTest::addColumn<int>("periodo");
        for (auto [estagio, pausa] : {std::pair{15, 0}, {60, 0}, {120, 0}, {180, 0}})
            for (int periodo : {5, 10, 20})
                QTest::addRow("estágio %d s, pausa %d s, amostras de %d s", estagio, pausa, periodo)
                    << estagio << pausa << periodo;
    }
    void realistaAchaAsDuasQuebras()
    {
        QFETCH(int, estagio);
        QFETCH(int, pausa);
        QFETCH(int, periodo);
        std::vector<int> erros;
        for (quint32 semente = 1; semente <= Sementes; ++semente) {
            const SimPhysiology pessoa = PessoaRealista(estagio, pausa, semente);
            const int fim = pessoa.breakSecond + 300 * (estagio + pausa) / estagio;
            const auto dados = Realista(pessoa, periodo, fim);
            const SugestaoLimiar s = SugerirLimiar(*dados);
            const int fc2 = SimHeartRate(SimBreakOnset(pessoa, 2), pessoa);
            const int fc1 = SimHeartRate(SimBreakOnset(pessoa, 1), pessoa);
            const QByteArray onde = "semente " + QByteArray::number(semente) + ", lv1 " +
                                    QByteArray::number(s.lv1.fc) + " (" + QByteArray::number(fc1) +
                                    "), lv2 " + QByteArray::number(s.fc) + " (" +
                                    QByteArray::number(fc2) + ")";
            QVERIFY2(s.encontrada, onde);
            erros.push_back(std::abs(int(s.fc) - fc2));
            QVERIFY2(erros.back() <= 20, onde);
            QCOMPARE(s.tempoTotal, dados->Amostras[s.amostra].TempoTotal);
            QCOMPARE(s.fc, dados->Amostras[s.amostra].FC);
            QVERIFY2(s.tempoDe <= s.tempoTotal && s.tempoTotal <= s.tempoAte, onde);
            QVERIFY2(s.fcDe <= s.fc && s.fc <= s.fcAte, onde);
            QCOMPARE(s.incerteza, int(std::lround((s.tempoAte - s.tempoDe) / 2.0)));
            // The first break, when found, comes before the second.
            if (s.lv1.encontrada)
                QVERIFY2(s.lv1.tempoTotal < s.tempoTotal, onde);
        }
        // The median error over the persons, within the 90th percentile the bench aims at.
        std::sort(erros.begin(), erros.end());
        QVERIFY2(erros[erros.size() / 2] <= 8, QByteArray::number(erros[erros.size() / 2]));
    }

    // A test with only its first break (stopped before the second) says it is the first, by the
    // small rise of its slope.
    void realistaSoPrimeiraQuebra()
    {
        SimPhysiology pessoa = PessoaRealista(60, 0, 3);
        pessoa.breakSecond = 3000;
        pessoa.firstBreakSecond = 480;
        const auto dados = Realista(pessoa, 10, 1080);
        const SugestaoLimiar s = SugerirLimiar(*dados);
        QVERIFY2(!s.encontrada, QByteArray::number(s.tempoTotal));
        QVERIFY(s.lv1.encontrada);
        QVERIFY2(std::abs(s.lv1.tempoTotal - 480) <= 60, QByteArray::number(s.lv1.tempoTotal));
    }

    // Pauses at zero load between stages neither end the exercise nor hide the threshold: the
    // same person with and without 30-second pauses gets the same heart rate within a few bpm.
    void pausasSemCarga()
    {
        for (quint32 semente = 1; semente <= Sementes; ++semente) {
            const SimPhysiology pessoa = PessoaRealista(180, 30, semente);
            const auto dados = Realista(pessoa, 10, pessoa.breakSecond + 420);
            QVERIFY(UltimaAmostraExercicio(*dados) > pessoa.breakSecond / 10);
            const SugestaoLimiar s = SugerirLimiar(*dados);
            const int fc2 = SimHeartRate(SimBreakOnset(pessoa, 2), pessoa);
            QVERIFY2(s.encontrada, QByteArray::number(semente));
            QVERIFY2(std::abs(int(s.fc) - fc2) <= 8,
                     QByteArray::number(s.fc) + " / " + QByteArray::number(fc2));
        }
    }

    void medianaMovel()
    {
        const std::vector<double> y{50, 10, 11, 40, 13, 14, 15, 2};
        const std::vector<double> esperado{11, 11, 11, 13, 14, 14, 14, 14};
        QCOMPARE(MedianaMovel3(y), esperado);
        QCOMPARE(MedianaMovel3(std::vector<double>{3, 1}), (std::vector<double>{3, 1}));
    }

    void texto()
    {
        SugestaoLimiar s;
        QCOMPARE(TextoSugestaoLimiar(s), QStringLiteral("Sugestão: sem limiar"));
        s.encontrada = true;
        s.fc = 152;
        s.tempoTotal = 605;
        QCOMPARE(TextoSugestaoLimiar(s), QStringLiteral("Sugestão: FC 152 bpm (10:05)"));

        QuebraSugerida q;
        QCOMPARE(TextoQuebraSugerida(QStringLiteral("LV1"), q),
                 QStringLiteral("LV1 sugerido: sem limiar"));
        q.encontrada = true;
        q.fc = 165;
        q.tempoTotal = 605;
        q.incerteza = 15;
        q.incertezaFc = 2;
        QCOMPARE(TextoQuebraSugerida(QStringLiteral("LV2"), q),
                 QStringLiteral("LV2 sugerido: FC 165 bpm (10:05 ± 15 s, ± 2 bpm)"));
    }
};

QTEST_GUILESS_MAIN(TestLimiarSugerido)
#include "tst_limiar_sugerido.moc"
