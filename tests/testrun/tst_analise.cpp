// The end-of-test analysis: stage regularity, the maximal value or the submaximal projection,
// the per-sample values of both passes, the warnings, and no infinities or NaN for zero
// denominators.
#include "support_teste.h"
#include "testrun/analise.h"

#include <QTest>
#include <cmath>
#include <memory>

namespace
{

// A cycle evaluation in watts at 60 rpm, 10 s per sample, with these loads and heart rates.
std::unique_ptr<TDados> Avaliacao(const QList<double> &cargas, const QList<int> &fcs,
                                  int tempoAmostragem = 10)
{
    auto d = std::make_unique<TDados>();
    PreencherAvaliado(*d);
    d->NumAmostras = int(cargas.size());
    for (int i = 1; i <= d->NumAmostras; ++i) {
        TAmostra &a = d->Amostras[i];
        a.SeqAmostra = i;
        // Sample i ends at tempoAmostragem × i seconds, for example 10, 20, 30 at 10 s. The tests
        // read these times back as CargaMaxTempoSeg.
        a.TempoTotal = tempoAmostragem * i;
        a.Carga = cargas[i - 1];
        // The kgfm column is derived from the watts at a fixed 60 rpm, whatever protocol the test
        // later passes.
        a.CargaKgfm = KgfmDeWatts(a.Carga, 60);
        // VE runs 21, 22, 23…, so the first sample's DifVE is 21 and every later one is 1, as
        // primeiraPassagem checks.
        a.VE = 20 + i;
        a.VE4 = CalcularVE4(a.VE);
        // Samples past the end of `fcs` get 100 bpm, so an empty list gives a flat 100.
        a.FC = quint16(i <= fcs.size() ? fcs[i - 1] : 100);
    }
    // With the fixture's resting rate of 60, this threshold of 140 gives a threshold reserve of
    // 80.
    d->FCLimiar = 140;
    d->FCLimiarAmostra = 1;
    return d;
}

// Expands (load, count) pairs in order: {{50, 2}, {100, 1}} gives 50, 50, 100.
QList<double> Repetir(std::initializer_list<std::pair<double, int>> trechos)
{
    QList<double> r;
    for (const auto &[carga, n] : trechos)
        for (int k = 0; k < n; ++k)
            r << carga;
    return r;
}

// Sets only number, ergometer type, unit and rpm, with no stages, so the analysis has to take its
// stages from the samples' loads.
TProtocolo CicloWatts()
{
    TProtocolo p;
    p.Protocolo = 7;
    p.TipoErgometro = 1;
    p.UnidCarga = QStringLiteral("watts");
    p.Rpm = 60;
    return p;
}

EntradaAnalise Entrada(bool maximo, int tempoAmostragem = 10)
{
    EntradaAnalise e;
    e.maximo = maximo;
    e.TempoAmostragem = tempoAmostragem;
    // Integer division: 10 s gives 6 samples a minute and 15 s gives 4.
    e.AmostrasMinuto = 60 / tempoAmostragem;
    return e;
}

// Heart rates 120, 121, 123, then +1 and +2 alternately up to `pico` at sample n: the 18 samples
// ending at sample n (three minutes at 10 s) rise by 1.5 bpm each on average when n = 21.
QList<int> FCsSubindo(int n)
{
    QList<int> fc{120, 121, 123};
    // For n = 21, indices 4..21 add nine 1s and nine 2s: 123 + 27 = 150. Over the 18 samples from
    // 3 to 21 that is 27 / 18 = 1.5 bpm each.
    for (int i = 4; i <= n; ++i)
        fc << fc.last() + (i % 2 == 0 ? 1 : 2);
    return fc;
}

bool TudoFinito(const TDados &d)
{
    // Starts at index 0, so the slot before the first sample is checked too. That is the only
    // sample row checked when NumAmostras is 0.
    for (int i = 0; i <= d.NumAmostras; ++i)
        for (int c = CodigoPrimeiroCampo; c <= CodigoUltimoCampo; ++c)
            if (!std::isfinite(ValorCampo(d.Amostras[i], c)))
                return false;
    // These summary fields are the ones with a division behind them: time in minutes, reserve
    // factors, increments, the projection and VO2.
    for (double v : {d.CargaMaxTempoMin, d.FatorReservaLV2, d.CargaIncrAmostra, d.MediaDifFC3m,
                     d.CargaAcrescida, d.CargaMaxProjetada, d.CargaKgfmMaxProjetada,
                     d.TempoTotalProjetadoMin, d.VO2Maximo})
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

// Each slot builds its own evaluation through Avaliacao, so nothing carries from one slot to the
// next. Each _data slot feeds rows to the slot of the same name.
class TestAnalise : public QObject
{
    Q_OBJECT

private slots:
    void regularidadeDosEstagios_data()
    {
        QTest::addColumn<QList<double>>("cargas");
        QTest::addColumn<bool>("regular");
        QTest::addColumn<int>("primeira");
        QTest::addColumn<int>("final");
        // primeira and final are the lengths of the first and last runs of equal load. Here the
        // leading zero stretch of 2 counts as the first run, and the last run is 4.
        QTest::newRow("leading zero stretch, then 6-sample stages")
            << Repetir({{0, 2}, {50, 6}, {100, 6}, {150, 4}}) << false << 2 << 4;
        QTest::newRow("equal stages, test stopped in the last")
            << Repetir({{50, 6}, {100, 6}, {150, 6}, {200, 3}}) << true << 6 << 3;
        QTest::newRow("a shorter middle stage")
            << Repetir({{50, 6}, {100, 5}, {150, 6}, {200, 3}}) << false << 6 << 3;
        // The 150 run has only 2 samples, yet the row expects a regular test, because the change
        // to 200 comes on the final sample.
        QTest::newRow("a change on the very last sample is not judged")
            << Repetir({{50, 6}, {100, 6}, {150, 2}, {200, 1}}) << true << 6 << 1;
        // With a single run, the expected first sequence is 0 and the final one holds all 9
        // samples.
        QTest::newRow("one load all through") << Repetir({{80, 9}}) << true << 0 << 9;
    }
    void regularidadeDosEstagios()
    {
        QFETCH(QList<double>, cargas);
        QFETCH(bool, regular);
        QFETCH(int, primeira);
        QFETCH(int, final);
        auto d = Avaliacao(cargas, {});
        // The 10 and 6 are the same pair that Entrada(false) stores as TempoAmostragem and
        // AmostrasMinuto.
        const PrimeiraPassagem r = ExecutarPrimeiraPassagem(*d, CicloWatts(), 10, 6);
        QCOMPARE(r.regular, regular);
        QCOMPARE(r.primeiraSequencia, primeira);
        QCOMPARE(r.sequenciaFinal, final);
    }

    void estagiosIrregularesCalculamComoMaximo()
    {
        // These are the loads of the first regularity row, which is irregular. Asking for a
        // submaximal test therefore warns and skips the projection, and the type text stays
        // submaximal.
        auto d = Avaliacao(Repetir({{0, 2}, {50, 6}, {100, 6}, {150, 4}}), FCsSubindo(18));
        const ResultadoAnalise r = AnalisarAvaliacao(*d, CicloWatts(), Entrada(false));
        QCOMPARE(r.avisos, QStringList{AvisoEstagiosIrregulares});
        QVERIFY(!r.projetado);
        QCOMPARE(r.TipoTeste, TextoSubmaximo);
        QCOMPARE(d->CargaMaxAmostra, 18);
        // With no projection, VO2Maximo comes from the load formula at the last sample of the peak
        // load: (12 × 150 + 300) / 70 = 30.
        QCOMPARE(d->VO2Maximo, (12 * 150.0 + 300) / 70);
        QCOMPARE(d->AmostrasEstagio, 0);
    }

    void projecaoSubmaxima()
    {
        // Loads 50 x6, 100 x6, 150 x6, 200 x3 at 10 s; the peak of 150 bpm at sample 21 is
        // 30 bpm below the predicted 180, rising 1.5 bpm per sample over the last 3 minutes.
        auto d = Avaliacao(Repetir({{50, 6}, {100, 6}, {150, 6}, {200, 3}}), FCsSubindo(21));
        QCOMPARE(int(d->Amostras[21].FC), 150);
        const ResultadoAnalise r = AnalisarAvaliacao(*d, CicloWatts(), Entrada(false));
        QVERIFY(r.avisos.isEmpty());
        QVERIFY(r.projetado);
        QCOMPARE(d->FCMaxAtingida, quint16(150));
        QCOMPARE(d->FCMaxAmostra, 21);
        QCOMPARE(d->AmostrasEstagio, 6);
        // The stage increment spread over its samples: 50 W / 6.
        QCOMPARE(d->CargaIncrAmostra, 50.0 / 6);
        // The mean rise of the 18 samples up to the peak: (150 − 123) / 18 = 1.5.
        QCOMPARE(d->MediaDifFC3m, 1.5);
        // 180 − 150 = 30 bpm missing, and 30 / 1.5 = 20 more samples, which is 200 s at 10 s each.
        QCOMPARE(d->AmostrasAcrescidas, 20);
        QCOMPARE(d->TempoAcrescidoSeg, 200);
        // 21 real samples plus 20 added make 41, that is 410 s or 6.83 min.
        QCOMPARE(d->TotalAmostrasProjetadas, 41);
        QCOMPARE(d->TempoTotalProjetadoSeg, 410);
        QCOMPARE(d->TempoTotalProjetadoMin, 410 / 60.0);
        // 20 added samples / 6 per stage = 3 whole stages. The added load is 3 × 50 rather than 20
        // × 50 / 6.
        QCOMPARE(d->EstagiosAcrescidos, 3);
        QCOMPARE(d->CargaAcrescida, 150.0);
        // The last real load of 200 plus the 150 added.
        QCOMPARE(d->CargaMaxProjetada, 350.0);
        QCOMPARE(d->CargaKgfmMaxProjetada, 350 / 0.98 / 60);
        // 350 W gives 350 × 0.014 + 0.129 = 5.029, which is × 1000 / 70 per kg. That is then
        // scaled up by 0.005 per projected minute.
        QCOMPARE(d->VO2Maximo, (350 * 0.014 + 0.129) * 1000 / 70 * (410 / 60.0 * 0.005 + 1));
        // The real maximum and its sample stay as measured, apart from the projection.
        QCOMPARE(d->CargaMaxAtingida, 200.0);
        QCOMPARE(d->CargaMaxAmostra, 21);
    }

    void projecaoEmKgfm()
    {
        // The same test in a kgfm protocol: the increment is taken in kgfm and converted.
        auto d = Avaliacao(Repetir({{50, 6}, {100, 6}, {150, 6}, {200, 3}}), FCsSubindo(21));
        TProtocolo p = CicloWatts();
        p.UnidCarga = QStringLiteral("kgfm");
        AnalisarAvaliacao(*d, p, Entrada(false));
        const double inc = KgfmDeWatts(50, 60);
        // The samples are in watts but the protocol's unit is kgfm, so CargaAcrescida holds three
        // kgfm stage increments of KgfmDeWatts(50, 60). The projected maximum converts back to 350
        // W, up to float rounding.
        QVERIFY(std::abs(d->CargaAcrescida - 3 * inc) < 1e-9);
        QVERIFY(std::abs(d->CargaMaxProjetada - 350) < 1e-9);
    }

    void arredondamentoDasAmostrasAcrescidas_data()
    {
        QTest::addColumn<int>("faltam");
        QTest::addColumn<int>("acrescidas");
        // A rise of 2 bpm per sample: 5 bpm missing make 2.5 samples, 7 make 3.5.
        QTest::newRow("2.5 -> 2") << 5 << 2;
        QTest::newRow("3.5 -> 4") << 7 << 4;
    }
    void arredondamentoDasAmostrasAcrescidas()
    {
        QFETCH(int, faltam);
        QFETCH(int, acrescidas);
        // Three samples at pico − 36, then +2 for each of samples 4..21, so sample 21 reaches pico
        // and the 18-sample mean is exactly 2.
        const int pico = 180 - faltam;
        QList<int> fcs{pico - 36, pico - 36, pico - 36};
        for (int i = 4; i <= 21; ++i)
            fcs << fcs.last() + 2;
        auto d = Avaliacao(Repetir({{50, 6}, {100, 6}, {150, 6}, {200, 3}}), fcs);
        AnalisarAvaliacao(*d, CicloWatts(), Entrada(false));
        QCOMPARE(d->MediaDifFC3m, 2.0);
        QCOMPARE(d->AmostrasAcrescidas, acrescidas);
        // Only 2 or 4 samples are added, fewer than a 6-sample stage, so no stage is added and the
        // projected load stays at the real 200.
        QCOMPARE(d->EstagiosAcrescidos, 0);
        QCOMPARE(d->CargaMaxProjetada, 200.0);
    }

    void picoAntesDeTresMinutos()
    {
        // The window of three minutes reaches before sample 1: those positions add nothing,
        // the mean is still over 18 samples.
        QList<int> fcs{100, 110, 120, 130, 140, 150, 150, 140, 130, 120, 110, 100};
        auto d = Avaliacao(Repetir({{50, 6}, {100, 6}}), fcs);
        AnalisarAvaliacao(*d, CicloWatts(), Entrada(false));
        // 150 appears at samples 6 and 7; the later one is expected as the peak.
        QCOMPARE(d->FCMaxAmostra, 7);
        // The differences of samples 1..7 add up to 150, since sample 1's difference is its whole
        // rate. Spread over the fixed 18 positions, that gives 150 / 18.
        QCOMPARE(d->MediaDifFC3m, 150.0 / 18);
        // 180 − 150 = 30 bpm missing, divided by that mean and rounded by ArredondarPar.
        QCOMPARE(d->AmostrasAcrescidas, ArredondarPar(30 / (150.0 / 18)));
    }

    void umaCargaSoNaoDaIncrementoNegativo()
    {
        auto d = Avaliacao(Repetir({{80, 24}}), FCsSubindo(24));
        AnalisarAvaliacao(*d, CicloWatts(), Entrada(false));
        // A single load makes the whole run one stage of 24 samples. A zero increment then leaves
        // the projection at the real load.
        QCOMPARE(d->AmostrasEstagio, 24);
        QCOMPARE(d->CargaIncrAmostra, 0.0);
        QCOMPARE(d->CargaAcrescida, 0.0);
        QCOMPARE(d->CargaMaxProjetada, 80.0);
    }

    void avisos_data()
    {
        QTest::addColumn<bool>("maximo");
        QTest::addColumn<bool>("irregular");
        QTest::addColumn<int>("pico");
        QTest::addColumn<QStringList>("avisos");
        QTest::addColumn<bool>("projetado");
        QTest::newRow("maximal: no warning") << true << true << 190 << QStringList{} << false;
        // 181 is one above the 180 predicted for a 30-year-old on a cycle, so the test warns and
        // does not project.
        QTest::newRow("submaximal above the prediction")
            << false << false << 181 << QStringList{AvisoFCAcimaEstimada} << false;
        // At exactly the prediction nothing is missing, and the projection still runs.
        QTest::newRow("submaximal at the prediction")
            << false << false << 180 << QStringList{} << true;
        // The expected list puts the irregular-stages warning before the heart-rate warning.
        QTest::newRow("both, in order")
            << false << true << 190 << QStringList{AvisoEstagiosIrregulares, AvisoFCAcimaEstimada}
            << false;
    }
    void avisos()
    {
        QFETCH(bool, maximo);
        QFETCH(bool, irregular);
        QFETCH(int, pico);
        QFETCH(QStringList, avisos);
        QFETCH(bool, projetado);
        // The irregular variant shortens the 100 W stage to 4 samples. The rest matches the
        // regular loads.
        const QList<double> cargas = irregular ? Repetir({{50, 6}, {100, 4}, {150, 6}, {200, 3}})
                                               : Repetir({{50, 6}, {100, 6}, {150, 6}, {200, 3}});
        QList<int> fcs = FCsSubindo(int(cargas.size()));
        // Only the last sample's rate is replaced, so `pico` is the peak in every row.
        fcs.last() = pico;
        auto d = Avaliacao(cargas, fcs);
        const ResultadoAnalise r = AnalisarAvaliacao(*d, CicloWatts(), Entrada(maximo));
        QCOMPARE(r.avisos, avisos);
        QCOMPARE(r.projetado, projetado);
        QCOMPARE(r.TipoTeste, maximo ? TextoMaximo : TextoSubmaximo);
    }

    void maximoZeraProjecaoAntiga()
    {
        // A re-analysis answered "Máximo" must not keep projection values of an earlier run.
        auto d = Avaliacao(Repetir({{50, 6}, {100, 6}, {150, 6}, {200, 3}}), FCsSubindo(21));
        AnalisarAvaliacao(*d, CicloWatts(), Entrada(false));
        // The first run must have stored a projection for the zeroing checks below to mean
        // anything.
        QVERIFY(d->CargaMaxProjetada > 0);
        const ResultadoAnalise r = AnalisarAvaliacao(*d, CicloWatts(), Entrada(true));
        QCOMPARE(r.TipoTeste, TextoMaximo);
        for (double v : {double(d->AmostrasEstagio), d->CargaIncrAmostra, d->MediaDifFC3m,
                         double(d->AmostrasAcrescidas), double(d->TotalAmostrasProjetadas),
                         double(d->EstagiosAcrescidos), d->CargaAcrescida, d->CargaMaxProjetada,
                         d->CargaKgfmMaxProjetada, double(d->TempoAcrescidoSeg),
                         d->TempoTotalProjetadoMin, double(d->TempoTotalProjetadoSeg)})
            QCOMPARE(v, 0.0);
        // When maximal, VO2Maximo is the load-based VO2 of the last sample: (12 × 200 + 300) / 70.
        QCOMPARE(d->VO2Maximo, d->Amostras[21].VO2RelCarga);
        QCOMPARE(d->VO2Maximo, (12 * 200.0 + 300) / 70);
    }

    void reanaliseDaOMesmoResultado()
    {
        auto d = Avaliacao(Repetir({{50, 6}, {100, 6}, {150, 6}, {200, 3}}), FCsSubindo(21));
        AnalisarAvaliacao(*d, CicloWatts(), Entrada(false));
        // The copy is taken after a first run, so the second run must reproduce every field from
        // an already analysed state.
        auto copia = std::make_unique<TDados>(*d);
        AnalisarAvaliacao(*d, CicloWatts(), Entrada(false));
        for (int i = 1; i <= d->NumAmostras; ++i)
            for (int c = CodigoPrimeiroCampo; c <= CodigoUltimoCampo; ++c)
                QCOMPARE(ValorCampo(d->Amostras[i], c), ValorCampo(copia->Amostras[i], c));
        QCOMPARE(d->VO2Maximo, copia->VO2Maximo);
    }

    void primeiraPassagem()
    {
        auto d = Avaliacao({50, 50, 100}, {100, 96, 96});
        ExecutarPrimeiraPassagem(*d, CicloWatts(), 10, 6);
        const TAmostra &a2 = d->Amostras[2];
        QCOMPARE(d->Amostras[1].DifVE, 21.0);
        QCOMPARE(a2.DifVE, 1.0);
        QCOMPARE(a2.DifVE4, CalcularVE4(22) - CalcularVE4(21));
        // Sample 1's differences are taken from zero, so DifFC equals its rate of 100. Sample 2's
        // is 96 − 100 = −4.
        QCOMPARE(int(d->Amostras[1].DifFC), 100);
        QCOMPARE(int(a2.DifFC), -4);
        QCOMPARE(d->FCMaxAmostra, 1);
        QCOMPARE(d->CargaMaxAtingida, 100.0);
        // 100 W appears only at sample 3, which ends at 30 s, or 0.5 min.
        QCOMPARE(d->CargaMaxAmostra, 3);
        QCOMPARE(d->CargaMaxTempoSeg, 30.0);
        QCOMPARE(d->CargaMaxTempoMin, 0.5);
        // Load VO2 at 50 W for 70 kg.
        QCOMPARE(a2.VO2RelCarga, (12 * 50.0 + 300) / 70);
        QCOMPARE(a2.DistanciaPerAmostra, 0.0); // cycle
        // Reserve factors of a 30-year-old at rest 60 with the threshold at 140.
        QCOMPARE(d->FatorFCReservaCiclo, 120);
        QCOMPARE(d->FatorFCReservaEsteira, 130);
        QCOMPARE(d->FatorFCReservaTeste, 40);
        QCOMPARE(d->FatorReservaLV2, 80.0);
        // Reserves that are not positive become 1.
        d->FCRepouso = 200;
        ExecutarPrimeiraPassagem(*d, CicloWatts(), 10, 6);
        QCOMPARE(d->FatorFCReservaCiclo, 1);
        QCOMPARE(d->FatorFCReservaTeste, 1);
        QCOMPARE(d->FatorReservaLV2, 1.0);
    }

    void esteiraDistanciaVelocidadeRitmo()
    {
        auto d = Avaliacao({10, 8, 0}, {});
        for (int i = 1; i <= 3; ++i)
            d->Amostras[i].CargaKgfm = 0;
        TProtocolo p;
        p.TipoErgometro = 2;
        p.UnidCarga = QStringLiteral("km/h");
        ExecutarPrimeiraPassagem(*d, p, 10, 6);
        const TAmostra &a1 = d->Amostras[1];
        const TAmostra &a2 = d->Amostras[2];
        // 10 km/h is 10 / 0.06 m per minute, times one 10 s sample of 1/6 min, which gives about
        // 27.8 m.
        QCOMPARE(a1.DistanciaPerAmostra, 10 / 0.06 * (10 / 60.0));
        QCOMPARE(a2.DistanciaPerEsteira, a1.DistanciaPerAmostra + 8 / 0.06 * (10 / 60.0));
        // km/h to m/s.
        QCOMPARE(a1.Velocidade, 10 / 3.6);
        QCOMPARE(a1.TempoKm, 6.0);
        // TempoKm is written as minutes.seconds: 8 km/h is 7.5 min per km, stored as 7.30.
        QCOMPARE(a2.TempoKm, 7.30); // 7.5 min per km = 7 min 30 s
        // A zero speed gives a pace of 0 and adds no distance to the running total.
        QCOMPARE(d->Amostras[3].TempoKm, 0.0);
        QCOMPARE(d->Amostras[3].DistanciaPerEsteira, a2.DistanciaPerEsteira);
    }

    void segundaPassagem()
    {
        // Samples 8..12 get the default 100, so the peak is 180 at sample 7. The threshold of 160
        // gives a reserve of 100 above the resting 60.
        auto d = Avaliacao(Repetir({{50, 6}, {100, 6}}), {60, 80, 100, 120, 140, 160, 180});
        d->FCLimiar = 160;
        AnalisarAvaliacao(*d, CicloWatts(), Entrada(true));
        const double vo2max = d->VO2Maximo;
        const TAmostra &a = d->Amostras[5]; // FC 140, max 180
        QCOMPARE(a.PFCMaxima, 140 * 100.0 / 180);
        QCOMPARE(a.PVO2FC, 1.4 * a.PFCMaxima - 40);
        QCOMPARE(a.VO2RelFC, vo2max * a.PVO2FC / 100);
        QCOMPARE(a.VO2Absoluto, a.VO2RelFC * 70 / 1000);
        QCOMPARE(a.GastoEnergetico, a.VO2Absoluto * 5);
        // Lean mass is 70 − 70 × 15 % = 59.5 kg.
        QCOMPARE(a.VO2MassaMagra, a.VO2Absoluto / (70 - 70 * 15 / 100.0) * 1000);
        QCOMPARE(a.VEVO2, a.VE / a.VO2RelFC);
        QCOMPARE(a.VE4VO2, a.VE4 / a.VO2RelFC);
        // R = 0.71 + 0.29 × (140 − 60) / (160 − 60) = 0.942.
        QCOMPARE(a.R, 0.29 / 100 * 80 + 0.71);
        QCOMPARE(a.MET, a.VO2RelFC / 3.5);
        QCOMPARE(a.PGlicogenio, (a.R - 0.71) * 3.44 * 100 + 0.24);
        QCOMPARE(a.PGordura, 100 - a.PGlicogenio);
        // Test reserve 180 − 60 = 120 from the peak reached; the age reserve uses the cycle
        // prediction, which is also 180 − 60.
        QCOMPARE(a.PFCReservaTeste, 80 / 120.0 * 100);
        QCOMPARE(a.PFCMaxIdade, 140 / 180.0 * 100);
        QCOMPARE(a.PFCReservaIdade, 80 / 120.0 * 100);
        QCOMPARE(a.PFCLimiar, 140 / 160.0 * 100);
        // From rest to the threshold R runs from 0.71 to 1.00 and PGlicogenio from 0.24 to 100.
        QCOMPARE(d->Amostras[1].R, 0.71);
        QCOMPARE(d->Amostras[1].PGlicogenio, 0.24);
        QCOMPARE(d->Amostras[6].R, 1.0);
        QCOMPARE(d->Amostras[6].PGlicogenio, 100.0);
    }

    void limitesDeRePGlicogenio_data()
    {
        QTest::addColumn<int>("fc");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("glicogenio");
        // Threshold equal to rest: the factor is 1.0, R rises 0.29 per bpm above rest.
        QTest::newRow("at rest") << 60 << 0.71 << 0.24;
        QTest::newRow("one bpm above rest") << 61 << 1.0 << 100.0;
        // R itself is not limited: 3.61. Only PGlicogenio is held within 0..100.
        QTest::newRow("ten above rest, clamped") << 70 << 0.71 + 2.9 << 100.0;
        // R 0.42 lies below the resting value; PGlicogenio stops at 0 and PGordura at 100.
        QTest::newRow("below rest, clamped") << 59 << 0.71 - 0.29 << 0.0;
    }
    void limitesDeRePGlicogenio()
    {
        QFETCH(int, fc);
        QFETCH(double, r);
        QFETCH(double, glicogenio);
        auto d = Avaliacao({50, 100}, {fc, 150});
        d->FCLimiar = 60;
        AnalisarAvaliacao(*d, CicloWatts(), Entrada(true));
        QCOMPARE(d->FatorReservaLV2, 1.0);
        const TAmostra &a = d->Amostras[1];
        QCOMPARE(a.R, r);
        QCOMPARE(a.PGlicogenio, glicogenio);
        QCOMPARE(a.PGordura, 100 - glicogenio);
    }

    void denominadoresZeroGravamZero()
    {
        // No heart rate at all, threshold 0, 100 % body fat, a "CICLISTA" at zero load (maximal
        // VO2 0, so VO2RelFC 0) and weight 0: every stored value stays finite.
        auto d = Avaliacao({0, 0, 0}, {0, 0, 0});
        d->FCLimiar = 0;
        d->Gordura = 100;
        d->Individuo = QStringLiteral("CICLISTA");
        AnalisarAvaliacao(*d, CicloWatts(), Entrada(true));
        QVERIFY(TudoFinito(*d));
        const TAmostra &a = d->Amostras[2];
        QCOMPARE(a.PFCMaxima, 0.0);
        QCOMPARE(a.VO2RelFC, 0.0);
        QCOMPARE(a.VEVO2, 0.0);
        QCOMPARE(a.VE4VO2, 0.0);
        QCOMPARE(a.VO2MassaMagra, 0.0);
        QCOMPARE(a.PFCLimiar, 0.0);
        // Sample 2's VE from Avaliacao (20 + 2) is untouched by the zeroed divisions.
        QCOMPARE(a.VE, 22.0); // the rest is kept

        // Second pass: weight 0 with one real rate of 100, this time submaximal, so the projection
        // runs too.
        d->Peso = 0;
        d->Individuo = QStringLiteral("ATIVO");
        d->Amostras[2].FC = 100;
        AnalisarAvaliacao(*d, CicloWatts(), Entrada(false));
        QVERIFY(TudoFinito(*d));
        // A weight of 0 makes the load VO2 0 instead of a division by zero.
        QCOMPARE(d->Amostras[1].VO2RelCarga, 0.0);

        TProtocolo semRpm = CicloWatts();
        // An rpm of 0 gives a projected kgfm of 0 while the projection in watts still runs.
        semRpm.Rpm = 0;
        auto s = Avaliacao(Repetir({{50, 6}, {100, 6}, {150, 6}, {200, 3}}), FCsSubindo(21));
        AnalisarAvaliacao(*s, semRpm, Entrada(false));
        QVERIFY(TudoFinito(*s));
        QCOMPARE(s->CargaKgfmMaxProjetada, 0.0);
    }

    void semAmostras()
    {
        // No samples at all: only slot 0 and the summary fields are checked for finiteness.
        auto d = Avaliacao({}, {});
        const ResultadoAnalise r = AnalisarAvaliacao(*d, CicloWatts(), Entrada(false));
        QVERIFY(TudoFinito(*d));
        QCOMPARE(d->VO2Maximo, 0.0);
        QCOMPARE(r.CargaMaxTempoSeg, 0.0);
    }

    void valoresDaLinhaDaAvaliacao()
    {
        auto d = Avaliacao(Repetir({{50, 6}, {100, 13}}), FCsSubindo(19));
        EntradaAnalise e = Entrada(true);
        e.AquisicaoFC = true;
        ResultadoAnalise r = AnalisarAvaliacao(*d, CicloWatts(), e);
        QCOMPARE(r.TipoErgometro, TextoCiclo);
        QCOMPARE(r.AquisicaoFC, TextoAquisicaoAutomatica);
        QCOMPARE(int(r.FCMaximaIdade), 180);
        // The peak of 100 W runs to sample 19, so its time is 190 s. The result keeps 3 whole
        // minutes and the data keeps 190 / 60.
        QCOMPARE(r.CargaMaxTempoSeg, 190.0);
        QCOMPARE(r.CargaMaxTempoMin, 3);
        QCOMPARE(d->CargaMaxTempoMin, 190 / 60.0);

        e.AquisicaoFC = false;
        r = AnalisarAvaliacao(*d, CicloWatts(), e);
        QCOMPARE(r.AquisicaoFC, TextoAquisicaoManual);
        e.AquisicaoFCArmazenada = TextoAquisicaoAutomatica; // a re-analysis writes it back
        // With AquisicaoFC false, the stored text still decides the text in the result.
        r = AnalisarAvaliacao(*d, CicloWatts(), e);
        QCOMPARE(r.AquisicaoFC, TextoAquisicaoAutomatica);

        TProtocolo esteira = CicloWatts();
        esteira.TipoErgometro = 2;
        r = AnalisarAvaliacao(*d, esteira, e);
        QCOMPARE(r.TipoErgometro, TextoEsteira);
        // On a treadmill the age prediction is 190 instead of the cycle's 180.
        QCOMPARE(int(r.FCMaximaIdade), 190);
        QCOMPARE(MensagemAvaliacaoSalva(12), QStringLiteral("Avaliação 12 foi salva com sucesso!"));
    }

    void tempoAmostragemDeAvaliacaoArmazenada_data()
    {
        QTest::addColumn<QList<int>>("tempos");
        QTest::addColumn<int>("periodo");
        // In each row with samples the expected period equals the first sample's time. With none
        // it is 10.
        QTest::newRow("two samples") << QList<int>{15, 30} << 15;
        QTest::newRow("one sample") << QList<int>{20} << 20;
        QTest::newRow("equal times") << QList<int>{10, 10} << 10;
        QTest::newRow("no samples") << QList<int>{} << 10;
    }
    void tempoAmostragemDeAvaliacaoArmazenada()
    {
        QFETCH(QList<int>, tempos);
        QFETCH(int, periodo);
        auto d = std::make_unique<TDados>();
        d->NumAmostras = int(tempos.size());
        for (int i = 1; i <= d->NumAmostras; ++i)
            d->Amostras[i].TempoTotal = tempos[i - 1];
        QCOMPARE(TempoAmostragemArmazenado(*d), periodo);
    }
};

// Builds main on a QCoreApplication with no GUI. The .moc include is needed because the Q_OBJECT
// class lives in this .cpp.
QTEST_GUILESS_MAIN(TestAnalise)
#include "tst_analise.moc"
