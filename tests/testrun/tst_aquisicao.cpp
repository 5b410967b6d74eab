// The live computations of a test, fed packet by packet: clock, pulses, heart rate, sample
// closing, stages, recovery, warnings and the ends of a test.
#include "support_teste.h"
#include "testrun/aquisicao.h"
#include "testrun/estado_teste.h"

#include <QTest>
#include <memory>

// Each slot calls preparar, which rebuilds the data, the state and the acquisition. The tests then
// read `estado` and `dados` to see what each call changed.
class TestAquisicao : public QObject
{
    Q_OBJECT

    std::unique_ptr<TDados> dados;
    TProtocolo protocolo;
    // Declared before `aq`, so it is destroyed after the Aquisicao that works on it.
    EstadoTeste estado;
    std::unique_ptr<Aquisicao> aq;

    // Prepares a test on `p` with the given settings and starts its acquisition.
    void preparar(const TProtocolo &p, int tempoAmostragem = 10, bool aquisicaoFC = true,
                  double ic = 1.0)
    {
        dados = std::make_unique<TDados>();
        PreencherAvaliado(*dados);
        protocolo = p;
        // Reset before PrepararTeste so a previous slot's clock, stage and buffers do not leak in.
        estado = EstadoTeste{};
        ParametrosTeste parametros;
        parametros.TempoAmostragem = tempoAmostragem;
        parametros.AquisicaoFC = aquisicaoFC;
        parametros.IC = ic;
        PrepararTeste(estado, parametros, *dados);
        aq = std::make_unique<Aquisicao>(*dados, protocolo, estado);
        // The tests send no packet before iniciar.
        aq->iniciar();
    }

    // Feeds n interface packets of `pulsos` pulses each; returns the last result.
    ResultadoPacote segundos(int n, int pulsos = 0)
    {
        ResultadoPacote r;
        // One interface packet per loop: the clock advances one second per packet, as
        // contagensViramPulsosComCarry checks.
        for (int k = 0; k < n; ++k)
            r = aq->receberPulsos(pulsos);
        return r;
    }

    const TAmostra &amostra(int i) const { return dados->Amostras[i]; }

private slots:
    void prepararTeste_data()
    {
        QTest::addColumn<int>("periodo");
        QTest::addColumn<int>("tempoAmostragem");
        QTest::addColumn<int>("amostrasMinuto");
        QTest::newRow("10 s") << 10 << 10 << 6;
        QTest::newRow("15 s") << 15 << 15 << 4;
        QTest::newRow("7 s") << 7 << 7 << 8;
        QTest::newRow("60 s") << 60 << 60 << 1;
        // Periods of 0 and 90 s are both replaced by 10 s.
        QTest::newRow("0 falls back to 10 s") << 0 << 10 << 6;
        QTest::newRow("90 falls back to 10 s") << 90 << 10 << 6;
    }
    void prepararTeste()
    {
        QFETCH(int, periodo);
        QFETCH(int, tempoAmostragem);
        QFETCH(int, amostrasMinuto);
        TDados d;
        d.Idade = 30;
        EstadoTeste e;
        // Stale values, so the test proves PrepararTeste resets each of them.
        e.SegundosTeste = 99;
        e.EstagioAtual = 4;
        e.Recuperacao = true;
        e.HalfPulseCarry = 1;
        ParametrosTeste p;
        p.TempoAmostragem = periodo;
        PrepararTeste(e, p, d);
        QCOMPARE(int(e.TempoAmostragem), tempoAmostragem);
        QCOMPARE(int(e.AmostrasMinuto), amostrasMinuto);
        QCOMPARE(e.SegundosTeste, 0u);
        QCOMPARE(int(e.EstagioAtual), 1);
        QCOMPARE(e.Recuperacao, false);
        QCOMPARE(int(e.HalfPulseCarry), 0);
        // Predictions for age 30: 180 on a cycle and 190 on a treadmill.
        QCOMPARE(int(d.FCMaxPrevistaCiclo), 180);
        QCOMPARE(int(d.FCMaxPrevistaEsteira), 190);
    }

    void contagensViramPulsosComCarry()
    {
        preparar(ProtocoloEstagios(1, "watts", 60, {50}));
        QList<int> pulsos;
        for (int k = 0; k < 3; ++k)
            pulsos << aq->receberContagem(3).pulsos;
        // Three counts are 1.5 pulses: 1 with 1 count carried, then 3 + 1 = 4 gives 2, then 3
        // gives 1 with 1 carried again.
        QCOMPARE(pulsos, (QList<int>{1, 2, 1}));
        QCOMPARE(int(estado.HalfPulseCarry), 1);
        QCOMPARE(estado.PulsosAmostra, 4u);
        QCOMPARE(estado.SegundosTeste, 3u);
    }

    void veDaAmostra()
    {
        // 15 s sampling, IC 0.5, 40 pulses in the period: 4 x 40 x 0.5 = 80 l/min.
        preparar(ProtocoloEstagios(1, "watts", 60, {50}), 15, true, 0.5);
        segundos(10, 4);
        const ResultadoPacote r = segundos(5, 0);
        // The 15th packet closes the 15 s sample and resets the pulse and packet counters.
        QVERIFY(r.amostra);
        QCOMPARE(r.amostra->numero, 1);
        QCOMPARE(amostra(1).VE, 80.0);
        // VE4 is VE to the fourth power divided by 1e7.
        QCOMPARE(amostra(1).VE4, 80.0 * 80 * 80 * 80 / 1e7);
        QCOMPARE(amostra(1).TempoTotal, 15);
        QCOMPARE(amostra(1).SeqAmostra, 1);
        QCOMPARE(estado.PulsosAmostra, 0u);
        QCOMPARE(int(estado.PacotesAmostra), 0);
    }

    void umaAmostraACadaPeriodo()
    {
        preparar(ProtocoloEstagios(1, "watts", 60, {50, 100}));
        for (int s = 1; s <= 25; ++s) {
            const ResultadoPacote r = aq->receberPulsos(1);
            // A sample closes on packets 10 and 20 only; packets 21..25 stay open.
            QCOMPARE(bool(r.amostra), s % 10 == 0);
        }
        QCOMPARE(dados->NumAmostras, 2);
    }

    void fcMediaDosBatimentos()
    {
        preparar(ProtocoloEstagios(1, "watts", 60, {50}));
        QCOMPARE(int(estado.FCMedia), 60); // the buffer starts at the resting rate
        dados->FCRepouso = 80;
        // Restarting after FCRepouso = 80 refills all ten cells with 80. Nine beats of 1000 ms (60
        // bpm) then leave one 80.
        aq->iniciar();
        LeituraFC l;
        for (int k = 1; k <= 9; ++k)
            l = aq->receberPeriodoReceiver(1000);
        QCOMPARE(int(l.fcMedia), (9 * 60 + 80) / 10);
        l = aq->receberPeriodoReceiver(1000);
        QCOMPARE(int(l.fcMedia), 60);
        QCOMPARE(int(estado.FCMedia), 60);
        QCOMPARE(l.percentualFCMax, 60 * 100.0 / 180);
        // The eleventh beat overwrites the first cell again.
        l = aq->receberPeriodoReceiver(500);
        QCOMPARE(int(estado.IndiceBufferFC), 1);
        QCOMPARE(int(l.fcMedia), (9 * 60 + 120) / 10);
        // A period of 0 leaves its cell as it was.
        const auto antes = estado.BufferFC;
        // A zero period still moves the index on to 2.
        aq->receberPeriodoReceiver(0);
        QCOMPARE(estado.BufferFC, antes);
        QCOMPARE(int(estado.IndiceBufferFC), 2);
    }

    void fcAutomaticaOuManualNaAmostra()
    {
        preparar(ProtocoloEstagios(1, "watts", 60, {50}), 10, true);
        aq->receberPeriodoReceiver(500); // 120 into one cell: mean (9 x 60 + 120) / 10 = 66
        aq->confirmarFCManual(150);
        segundos(10);
        // In automatic mode the sample takes the buffer mean of 66, and the confirmed 150 is not
        // used.
        QCOMPARE(int(amostra(1).FC), 66);

        preparar(ProtocoloEstagios(1, "watts", 60, {50}), 10, false);
        segundos(10);
        // In manual mode the first sample uses the resting rate until a value is confirmed.
        QCOMPARE(int(amostra(1).FC), 60); // the resting rate confirmed at the start
        QVERIFY(aq->confirmarFCManual(150).valido);
        segundos(10);
        QCOMPARE(int(amostra(2).FC), 150);
    }

    void entradaManualDeFC()
    {
        preparar(ProtocoloEstagios(2, "km/h", 0, {8}), 10, false);
        ResultadoFCManual r = aq->confirmarFCManual(95);
        QVERIFY(r.valido);
        QCOMPARE(int(r.fc), 95);
        QCOMPARE(r.percentualFCMax, 95 * 100.0 / 190); // treadmill prediction 220 - 30
        QVERIFY(aq->confirmarFCManual(250).valido);
        // Valid manual rates run from 0 to 250. A refused value leaves the last valid 250 in
        // FCManual.
        QVERIFY(!aq->confirmarFCManual(251).valido);
        QVERIFY(!aq->confirmarFCManual(-1).valido);
        QCOMPARE(int(estado.FCManual), 250);
        // A step inside 0..250 gives the new value; a step past either end gives nullopt.
        QCOMPARE(Aquisicao::passoFCManual(249, +1), std::optional<int>(250));
        QCOMPARE(Aquisicao::passoFCManual(250, +1), std::nullopt);
        QCOMPARE(Aquisicao::passoFCManual(1, -1), std::optional<int>(0));
        QCOMPARE(Aquisicao::passoFCManual(0, -1), std::nullopt);
    }

    void maximoDeFCNaAmostraMaisRecente()
    {
        preparar(ProtocoloEstagios(1, "watts", 60, {50}), 10, false);
        const QList<int> fcs{100, 120, 120, 110};
        for (int fc : fcs) {
            aq->confirmarFCManual(fc);
            segundos(10);
        }
        QCOMPARE(int(dados->FCMaxAtingida), 120);
        // 120 occurs at samples 2 and 3, and the later one is kept.
        QCOMPARE(dados->FCMaxAmostra, 3);
        QCOMPARE(amostra(1).PFCMaxima, 100.0);
        // PFCMaxima is relative to the peak so far: sample 1 is 100 % of itself and sample 4 is
        // 110 / 120.
        QCOMPARE(amostra(4).PFCMaxima, 110 * 100.0 / 120);
    }

    void amostraNaTrocaDeEstagio()
    {
        // Stage 1 ends at minute 3: the sample ending at 180 s still belongs to it, the one
        // ending at 190 s carries the next stage's load.
        preparar(ProtocoloEstagios(1, "watts", 60, {50, 100, 150}));
        ResultadoPacote r = segundos(180);
        QCOMPARE(r.amostra->numero, 18);
        QVERIFY(!r.amostra->trocaEstagio);
        QCOMPARE(amostra(18).Carga, 50.0);
        r = segundos(10);
        QCOMPARE(r.amostra->numero, 19);
        QVERIFY(r.amostra->trocaEstagio);
        QCOMPARE(r.amostra->cargaExibida, 100.0);
        QCOMPARE(amostra(19).Carga, 100.0);
        // 100 W at 60 rpm in kgfm; the VO2 below is (12 × 100 + 300) / 70.
        QCOMPARE(amostra(19).CargaKgfm, 100 / 0.98 / 60);
        QCOMPARE(amostra(19).VO2RelCarga, (12 * 100.0 + 300) / 70);
        QCOMPARE(int(estado.EstagioAtual), 2);
        // Sample 20 ends at 200 s and is still open, so its load is 0.
        QCOMPARE(amostra(20).Carga, 0.0); // not closed yet
    }

    void cargaPelaUnidade_data()
    {
        QTest::addColumn<QString>("unidade");
        QTest::addColumn<int>("rpm");
        QTest::addColumn<double>("cargaEstagio");
        QTest::addColumn<double>("carga");
        QTest::addColumn<double>("kgfm");
        QTest::addColumn<bool>("erroRpm");
        QTest::newRow("watts at 60 rpm")
            << "watts" << 60 << 100.0 << 100.0 << 100 / 0.98 / 60 << false;
        // 2 kgfm × 0.98 × 50 rpm = 98 W.
        QTest::newRow("kgfm at 50 rpm") << "kgfm" << 50 << 2.0 << 98.0 << 2.0 << false;
        // At 0 rpm the kgfm cannot be derived, so it is 0 and the sample reports the rpm error.
        QTest::newRow("watts at 0 rpm") << "watts" << 0 << 100.0 << 100.0 << 0.0 << true;
    }
    void cargaPelaUnidade()
    {
        QFETCH(QString, unidade);
        QFETCH(int, rpm);
        QFETCH(double, cargaEstagio);
        QFETCH(double, carga);
        QFETCH(double, kgfm);
        QFETCH(bool, erroRpm);
        TProtocolo p = ProtocoloEstagios(1, unidade, rpm, {cargaEstagio});
        preparar(p);
        const ResultadoPacote r = segundos(10);
        QCOMPARE(r.amostra->erroDivisaoRpm, erroRpm);
        QCOMPARE(amostra(1).Carga, carga);
        QCOMPARE(amostra(1).CargaKgfm, kgfm);
        QCOMPARE(amostra(1).Inclinacao, 0.0);
    }

    void esteiraComInclinacaoDoEstagio()
    {
        // Stages of 5 min at 8 and 10 km/h, with inclines 1 and 2 %.
        preparar(ProtocoloEstagios(2, "km/h", 0, {8, 10}, 5, {1, 2}));
        segundos(300);
        QCOMPARE(amostra(30).Carga, 8.0);
        QCOMPARE(amostra(30).Inclinacao, 1.0);
        QCOMPARE(amostra(30).CargaKgfm, 0.0);
        segundos(300);
        // Sample 60 ends at 600 s at 10 km/h and 2 %.
        QCOMPARE(amostra(60).Inclinacao, 2.0);
        QCOMPARE(QString::number(amostra(60).VO2RelCarga, 'f', 2), QStringLiteral("33.61"));
        // Sample 31 ends at 310 s, already in stage 2, like sample 19 in the cycle test.
        QCOMPARE(amostra(31).Carga, 10.0);
        QCOMPARE(amostra(31).Inclinacao, 2.0);
    }

    void veMedNosMinutosCompletos()
    {
        preparar(ProtocoloEstagios(1, "watts", 60, {50, 100}));
        for (int k = 1; k <= 12; ++k) {
            // Sample k gets k pulses on each of its 10 packets.
            const ResultadoPacote r = segundos(10, k);
            // A full minute is every 6th sample at 10 s.
            QCOMPARE(r.amostra->minutoCompleto, k % 6 == 0);
        }
        // Sample k has 10 x k pulses, so VE = 60 x k.
        QCOMPARE(amostra(6).VEMed, 60.0 * (1 + 2 + 3 + 4 + 5 + 6) / 6);
        QCOMPARE(amostra(12).VEMed, 60.0 * (7 + 8 + 9 + 10 + 11 + 12) / 6);
        for (int k : {1, 5, 7, 11})
            QCOMPARE(amostra(k).VEMed, 0.0);
    }

    void periodoQueNaoDivideOMinuto()
    {
        // 7 s: VE factor 60/7, 8 samples per minute, VEMed only when the time is a whole
        // minute, that is on sample 60 (420 s), from the last 8 values.
        preparar(ProtocoloEstagios(1, "watts", 60, {50}, 10), 7);
        QCOMPARE(int(estado.AmostrasMinuto), 8);
        for (int k = 1; k <= 60; ++k)
            segundos(7, k % 5); // 7 x (k mod 5) pulses in sample k
        double soma = 0;
        for (int k = 53; k <= 60; ++k)
            soma += amostra(k).VE;
        QCOMPARE(amostra(60).VEMed, soma / 8);
        QVERIFY(amostra(60).VEMed > 0);
        // Sample 8 ends at 56 s, not a whole minute, so it gets no mean even though it is the 8th
        // sample.
        QCOMPARE(amostra(8).VEMed, 0.0);
        // Sample 3 has 7 × 3 = 21 pulses, times the VE factor 60 / 7.
        QCOMPARE(amostra(3).VE, 60.0 / 7 * 21);
    }

    void recuperacaoZeraCargas_data()
    {
        QTest::addColumn<QString>("individuo");
        QTest::addColumn<double>("vo2");
        QTest::newRow("ATIVO") << "ATIVO" << 300.0 / 70;
        // A "CICLISTA" at 0 W gets a load VO2 of 0, where "ATIVO" gets (12 × 0 + 300) / 70.
        QTest::newRow("CICLISTA") << "CICLISTA" << 0.0;
    }
    void recuperacaoZeraCargas()
    {
        QFETCH(QString, individuo);
        QFETCH(double, vo2);
        preparar(ProtocoloEstagios(1, "watts", 60, {50, 100, 150, 200}));
        dados->Individuo = individuo;
        segundos(400); // in stage 3
        aq->iniciarRecuperacao();
        // From 400 to 600 s every sample, 41..60, is in recovery with its loads zeroed.
        segundos(200); // crosses the end of stage 3 at 540 s
        for (int k = 41; k <= 60; ++k) {
            QCOMPARE(amostra(k).Carga, 0.0);
            QCOMPARE(amostra(k).CargaKgfm, 0.0);
            QCOMPARE(amostra(k).VO2RelCarga, vo2);
        }
        QCOMPARE(int(estado.EstagioAtual), 4); // the stages go on counting
        // Sample 40 closed at 400 s, before recovery began, and keeps stage 3's load.
        QCOMPARE(amostra(40).Carga, 150.0);
    }

    void avisoDeMudancaDeEstagio()
    {
        preparar(ProtocoloEstagios(1, "kgfm", 50, {1, 2, 3}));
        // Stage 1 ends at 180 s; the warning comes on the 175th second, 5 s before.
        ResultadoPacote r = segundos(174);
        QVERIFY(!r.avisoEstagio);
        r = segundos(1);
        QVERIFY(r.avisoEstagio);
        QCOMPARE(r.avisoEstagio->segundos, 5);
        QCOMPARE(r.avisoEstagio->estagiosRestantes, 2);
        QCOMPARE(r.avisoEstagio->figura, FiguraCarga::Kgfm);
        QCOMPARE(r.avisoEstagio->cargaProxima, 2.0);
        // The warning is given on that one second only.
        QVERIFY(!segundos(1).avisoEstagio);
        // The last stage still warns, with no stage to come and a load of 0.
        r = segundos(535 - 176);
        QVERIFY(r.avisoEstagio);
        QCOMPARE(r.avisoEstagio->estagiosRestantes, 0);
        QCOMPARE(r.avisoEstagio->cargaProxima, 0.0);
    }

    void figuraDoAviso_data()
    {
        QTest::addColumn<int>("ergometro");
        QTest::addColumn<QString>("unidade");
        QTest::addColumn<int>("figura");
        QTest::addColumn<double>("carga");
        QTest::newRow("watts") << 1 << "watts" << int(FiguraCarga::Watts) << 100.0;
        QTest::newRow("km/h") << 2 << "km/h" << int(FiguraCarga::KmH) << 100.0;
    }
    void figuraDoAviso()
    {
        QFETCH(int, ergometro);
        QFETCH(QString, unidade);
        QFETCH(int, figura);
        QFETCH(double, carga);
        preparar(ProtocoloEstagios(ergometro, unidade, ergometro == 1 ? 60 : 0, {50, 100}));
        const ResultadoPacote r = segundos(175);
        QVERIFY(r.avisoEstagio);
        QCOMPARE(int(r.avisoEstagio->figura), figura);
        // The next load is shown in the protocol's own unit, here 100 W or 100 km/h.
        QCOMPARE(r.avisoEstagio->cargaProxima, carga);
    }

    void fimPelaDuracaoTotal()
    {
        // Four stages of 3 min: the test ends when the clock reaches 12:00, also in recovery.
        preparar(ProtocoloEstagios(1, "watts", 60, {50, 100, 150, 200}));
        ResultadoPacote r = segundos(500);
        aq->iniciarRecuperacao();
        // 500 + 219 = 719 s, still in minute 11; the next second reaches the 720 s total, ending
        // even in recovery.
        r = segundos(219);
        QCOMPARE(r.fim, FimTeste::Nenhum);
        QCOMPARE(r.minutos, 11);
        r = segundos(1);
        QCOMPARE(r.fim, FimTeste::DuracaoTotal);
        QCOMPARE(r.minutos, 12);
        // 720 s at 10 s gives 72 samples.
        QCOMPARE(dados->NumAmostras, 72);
    }

    void fimPeloLimiteDeAmostras()
    {
        // 1440 samples end the test even with protocol time left; nothing is written past them.
        TProtocolo p = ProtocoloEstagios(1, "watts", 60, {50}, 100);
        preparar(p, 1);
        ResultadoPacote r = segundos(1439);
        QCOMPARE(r.fim, FimTeste::Nenhum);
        r = segundos(1);
        QCOMPARE(r.fim, FimTeste::LimiteAmostras);
        QCOMPARE(dados->NumAmostras, MaxAmostras);
        r = segundos(5);
        QVERIFY(!r.amostra);
        QCOMPARE(dados->NumAmostras, MaxAmostras);
        // FecharAmostra gives sample number 0 once the limit is reached.
        QCOMPARE(aq->FecharAmostra().numero, 0);
    }

    void relogioAlemDe16Bits()
    {
        // A test longer than 65535 s (60 s samples, long stages): the clock and the
        // stage-change warning go on counting instead of starting again from 0.
        preparar(ProtocoloEstagios(1, "watts", 60, {50, 100}, 1100), 60);
        // Stage 1 ends at 1100 × 60 = 66000 s. After 65994 packets the warning at 65995 has not
        // yet come, and 65535 is the 16-bit limit.
        ResultadoPacote r = segundos(65994);
        QVERIFY(!r.avisoEstagio);
        r = segundos(1); // 1100 min - 5 s
        QVERIFY(r.avisoEstagio);
        QCOMPARE(r.minutos, 1099);
        QCOMPARE(r.fim, FimTeste::Nenhum);
        // Sample 1099 ends at 1099 × 60 = 65940 s.
        QCOMPARE(amostra(1099).TempoTotal, 65940);
    }

    void pacotesDepoisDoFimSaoIgnorados()
    {
        preparar(ProtocoloEstagios(1, "watts", 60, {50}));
        segundos(10);
        aq->encerrar();
        const ResultadoPacote r = segundos(30);
        QVERIFY(!r.amostra);
        QCOMPARE(dados->NumAmostras, 1);
        // After encerrar the clock stays at the 10 s reached and no sample is added.
        QCOMPARE(estado.SegundosTeste, 10u);
    }

    void relogio_data()
    {
        QTest::addColumn<int>("segundos");
        QTest::addColumn<QString>("texto");
        QTest::newRow("0") << 0 << "00:00:00";
        QTest::newRow("9 min 7 s") << 547 << "00:09:07";
        // 60 minutes stay in the minutes field; from 61 minutes (3660 s) the hours field counts.
        QTest::newRow("60 min 5 s") << 3605 << "00:60:05";
        QTest::newRow("61 min") << 3660 << "01:01:00";
        QTest::newRow("2 h 3 min 4 s") << 7384 << "02:03:04";
    }
    void relogio()
    {
        QFETCH(int, segundos);
        QFETCH(QString, texto);
        QCOMPARE(TextoRelogio(quint32(segundos)), texto);
    }
};

// Builds main on a QCoreApplication with no GUI. The .moc include is needed because the Q_OBJECT
// class lives in this .cpp.
QTEST_GUILESS_MAIN(TestAquisicao)
#include "tst_aquisicao.moc"
