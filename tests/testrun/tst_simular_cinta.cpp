// A whole simulated test whose heart rate comes from a strap instead of the serial receiver,
// from the start to the stored evaluation: the strap's beat periods (its RR intervals, else its
// heart rate) make the samples' heart rate, and while it senses no skin contact the samples keep
// the last heart rate.
#include "data/data_module.h"
#include "device/ble_fonte.h"
#include "support_teste.h"
#include "testrun/simulacao.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace
{
// Person 1 (30 years, 1,75 m) and protocol 1 (a cycle in watts, 8 stages of 2 minutes).
void PrepararBanco(TfrmDM &dm)
{
    QVERIFY2(dm.TabelasAbertas, qPrintable(dm.ultimoErro()));
    AvaliadoLinha p;
    p.Avaliado = 1;
    p.NomeAval = QStringLiteral("JOÃO");
    p.Nascimento = QDate::currentDate().addYears(-30).addDays(-10);
    p.Sexo = QStringLiteral("M");
    p.Altura = 1.75;
    QVERIFY(dm.inserirAvaliado(p));
    QVERIFY(dm.gravarProtocolo(ProtocoloEstagios(1, QStringLiteral("watts"), 60,
                                                 {25, 50, 75, 100, 125, 150, 175, 200}, 2)));
}

// A strap as the acquisition step sees it, one notification per step (one per test second at
// the simulator's full speed): 150 bpm with RR 400 ms for 120 s, then 120 s without skin contact
// (it says 200 bpm, which must not count), then 120 bpm without RR intervals.
FonteBatimentos CintaDoTeste(std::shared_ptr<int> chamadas)
{
    auto fonte = std::make_shared<FonteCinta>();
    fonte->conectada(true, 0);
    return [fonte, chamadas](Device &receiver) {
        const int n = ++*chamadas;
        MedidaFC m;
        if (n <= 120) {
            m.fc = 150;
            m.contato = ContatoPele::Presente;
            m.rr = {410}; // 400 ms
        } else if (n <= 240) {
            m.fc = 200;
            m.contato = ContatoPele::Ausente;
            m.rr = {307};
        } else {
            m.fc = 120;
            m.contato = ContatoPele::Presente;
        }
        fonte->medida(m, n * 1000);
        fonte->atualizar(receiver, n * 1000);
        return fonte->tomarPeriodos();
    };
}
} // namespace

class TestSimularCinta : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void strapHeartRateReachesTheStoredEvaluation()
    {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        TfrmDM dm(pasta.path());
        PrepararBanco(dm);
        if (QTest::currentTestFailed())
            return;
        auto chamadas = std::make_shared<int>(0);
        PedidoSimulacao pedido;
        pedido.avaliado = 1;
        pedido.protocolo = 1;
        pedido.minutos = 6;
        pedido.fcLimiar = 120;
        pedido.fonteFC = CintaDoTeste(chamadas);
        ParametrosTeste parametros;
        parametros.TempoAmostragem = 10;
        parametros.IC = 1.0;
        auto dados = std::make_unique<TDados>();
        auto protocolo = std::make_unique<TProtocolo>();
        const ResultadoSimulacao r = SimularAvaliacao(dm, pedido, parametros, *dados, *protocolo);
        QVERIFY2(r.ok, qPrintable(r.erro));
        QVERIFY(*chamadas >= 360);

        const QList<TAmostra> amostras = dm.amostras(r.avaliacao);
        QCOMPARE(amostras.size(), 36);
        for (int k = 1; k <= 36; ++k) {
            // Samples up to 240 s: 150 (the contact-lost 200 never counts); from 250 s, when
            // ten beats of 120 filled the buffer: 120.
            const int esperada = k <= 24 ? 150 : 120;
            QVERIFY2(amostras[k - 1].FC == esperada,
                     qPrintable(QStringLiteral("amostra %1: FC %2, esperada %3")
                                    .arg(k)
                                    .arg(amostras[k - 1].FC)
                                    .arg(esperada)));
        }
        const std::optional<AvMestreLinha> linha = dm.avaliacao(r.avaliacao);
        QVERIFY(linha);
        QCOMPARE(linha->FCMaxAtingida, 150);
    }
};

QTEST_GUILESS_MAIN(TestSimularCinta)
#include "tst_simular_cinta.moc"
