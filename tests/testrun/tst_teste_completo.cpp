// A whole test without windows or devices: three one-minute cycle stages fed second by second
// with receiver beats and interface counts, ended by the protocol's duration, then analysed as a
// submaximal test. Every expected value is worked out here from the formulas.
#include "support_teste.h"
#include "testrun/analise.h"
#include "testrun/aquisicao.h"
#include "testrun/estado_teste.h"

#include <QTest>
#include <memory>

class TestTesteCompleto : public QObject
{
    Q_OBJECT

private slots:
    void cicloRegularSubmaximo()
    {
        const QList<double> cargas{60, 120, 180};
        const QList<quint16> periodos{600, 500, 400}; // 100, 120 and 150 bpm
        const QList<quint16> contagens{5, 7, 9};      // 25, 35 and 45 pulses per 10 s
        const double ic = 0.8;
        const TProtocolo p = ProtocoloEstagios(1, "watts", 60, cargas, 1);
        auto d = std::make_unique<TDados>();
        PreencherAvaliado(*d);
        EstadoTeste estado;
        ParametrosTeste parametros;
        parametros.TempoAmostragem = 10;
        parametros.AquisicaoFC = true;
        parametros.IC = ic;
        PrepararTeste(estado, parametros, *d);
        Aquisicao aq(*d, p, estado);
        aq.iniciar();

        ResultadoPacote r;
        int segundo = 0;
        while (r.fim == FimTeste::Nenhum) {
            QVERIFY(segundo < 200);
            const int estagio = segundo / 60; // the second being lived, 0-based stage
            aq.receberPeriodoReceiver(periodos[estagio]);
            r = aq.receberContagem(contagens[estagio]);
            ++segundo;
        }
        QCOMPARE(r.fim, FimTeste::DuracaoTotal);
        QCOMPARE(segundo, 180);
        QCOMPARE(d->NumAmostras, 18);

        const QList<int> fcEstagio{100, 120, 150};
        for (int i = 1; i <= 18; ++i) {
            const int k = (i - 1) / 6; // samples 1-6 in stage 1 (ends at 60 s), 7-12, 13-18
            const TAmostra &a = d->Amostras[i];
            QCOMPARE(a.TempoTotal, 10 * i);
            QCOMPARE(a.Carga, cargas[k]);
            QCOMPARE(a.CargaKgfm, cargas[k] / 0.98 / 60);
            QCOMPARE(a.VE, 60.0 / 10 * (contagens[k] * 10 / 2) * ic);
            QCOMPARE(int(a.FC), fcEstagio[k]);
            QCOMPARE(a.VEMed, i % 6 == 0 ? a.VE : 0.0); // one VE all through each minute
            QCOMPARE(a.VO2RelCarga, (12 * cargas[k] + 300) / 70);
        }
        QCOMPARE(int(d->FCMaxAtingida), 150);
        QCOMPARE(d->FCMaxAmostra, 18);

        // The operator marks the threshold at sample 7 and answers "Submáximo".
        d->FCLimiar = d->Amostras[7].FC;
        d->FCLimiarAmostra = 7;
        EntradaAnalise e;
        e.maximo = false;
        e.TempoAmostragem = estado.TempoAmostragem;
        e.AmostrasMinuto = estado.AmostrasMinuto;
        e.AquisicaoFC = estado.AquisicaoFC;
        const ResultadoAnalise res = AnalisarAvaliacao(*d, p, e);
        QVERIFY(res.avisos.isEmpty());
        QVERIFY(res.projetado);
        QCOMPARE(res.AquisicaoFC, TextoAquisicaoAutomatica);

        // Projection: stages of 6 samples rising 60 W; the heart rate climbed 150 bpm over
        // the 18 samples up to the peak, so 30 missing bpm take round(30 / (150 / 18)) samples.
        const double mediaDifFC = 150.0 / 18;
        const int acrescidas = ArredondarPar(30 / mediaDifFC);
        QCOMPARE(acrescidas, 4);
        QCOMPARE(d->AmostrasEstagio, 6);
        QCOMPARE(d->CargaIncrAmostra, 10.0);
        QCOMPARE(d->MediaDifFC3m, mediaDifFC);
        QCOMPARE(d->AmostrasAcrescidas, acrescidas);
        QCOMPARE(d->EstagiosAcrescidos, 0);
        QCOMPARE(d->CargaMaxProjetada, 180.0);
        QCOMPARE(d->TempoTotalProjetadoSeg, 180 + 10 * acrescidas);
        const double vo2max =
            (180 * 0.014 + 0.129) * 1000 / 70 * ((180 + 10.0 * acrescidas) / 60 * 0.005 + 1);
        QCOMPARE(d->VO2Maximo, vo2max);

        // Second pass on the threshold sample: FC 120 of a maximum of 150, rest 60.
        const TAmostra &a = d->Amostras[7];
        QCOMPARE(a.PFCMaxima, 80.0);
        QCOMPARE(a.VO2RelFC, vo2max * (1.4 * 80 - 40) / 100);
        QCOMPARE(a.R, 1.0);
        QCOMPARE(a.PFCLimiar, 100.0);
        QCOMPARE(a.PFCReservaTeste, 60 / 90.0 * 100);
        QCOMPARE(a.PFCReservaIdade, 60 / 120.0 * 100);
        QCOMPARE(int(d->Amostras[7].DifFC), 20);
    }
};

QTEST_GUILESS_MAIN(TestTesteCompleto)
#include "tst_teste_completo.moc"
