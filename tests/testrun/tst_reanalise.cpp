// Analysing a stored evaluation again (testrun/reanalise.h): what is taken from its row and
// samples, the submaximal projection of a crafted regular evaluation worked out by hand, the
// replacement under the same number, and the refusals that change nothing.
#include "data/data_module.h"
#include "support_teste.h"
#include "testrun/reanalise.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace
{
// Tests reanalysing stored evaluations, each test on a fresh database in its own temporary
// directory. `GravarAvaliacaoRegular` stores a crafted maximal evaluation whose derived numbers
// are known. `Reanalisar` runs the order the module needs: `CarregarAvaliacaoParaReanalise` fills
// the data and protocol in place and returns the input and row, an optional callback runs next,
// and `ReanalisarAvaliacao` writes back. Tests then read the row and samples through the data
// module and compare them with hand-worked values.
constexpr int ProtocoloArmazenado = 7; // no such protocol row: the stored code is kept as is

// Loads 50 x 6, 100 x 6, 150 x 6, 200 x 3 at 10 s on a cycle in watts at 60 rpm; the heart rate
// climbs to 150 at sample 21 rising 27 bpm over the 18 samples from sample 3 (1.5 per sample),
// 30 bpm short of the 180 predicted for 30 years on a cycle.
void GravarAvaliacaoRegular(TfrmDM &dm, int numero)
{
    auto d = std::make_unique<TDados>();
    PreencherAvaliado(*d);
    d->Avaliacao = numero;
    d->Data = deData(QDate(2008, 3, 5));
    d->Avaliador = QStringLiteral("ANA");
    d->FCLimiar = 135;
    d->FCLimiarAmostra = 12;
    const QList<double> cargas{50,  50,  50,  50,  50,  50,  100, 100, 100, 100, 100,
                               100, 150, 150, 150, 150, 150, 150, 200, 200, 200};
    d->NumAmostras = int(cargas.size());
    // Trace: samples 1 to 3 add 1 each, giving 123. Samples 4 to 21 add 1 on the nine even ones
    // and 2 on the nine odd ones, +27 in all, so 150 at sample 21: an average of 1.5 per sample.
    int fc = 120;
    for (int i = 1; i <= d->NumAmostras; ++i) {
        TAmostra &a = d->Amostras[i];
        fc += i <= 3 ? 1 : (i % 2 == 0 ? 1 : 2);
        a.SeqAmostra = i;
        a.TempoTotal = 10 * i;
        a.Carga = cargas[i - 1];
        a.CargaKgfm = KgfmDeWatts(a.Carga, 60);
        a.VE = 20 + i;
        a.VE4 = CalcularVE4(a.VE);
        a.FC = quint16(fc);
    }
    // The row starts from the data, then gets the fields `PrepararReanalise` reads back: protocol,
    // test and ergometer type, acquisition mode, load unit and rpm.
    AvMestreLinha linha;
    linha.lerDeDados(*d);
    linha.Protocolo = ProtocoloArmazenado;
    linha.TipoTeste = QStringLiteral("MÁXIMO");
    linha.TipoErgometro = QStringLiteral("CICLO");
    linha.AquisicaoFC = QStringLiteral("MANUAL");
    linha.UnidCarga = QStringLiteral("watts");
    linha.RPM = 60;
    // As a void helper, a failed check here returns only from the helper.
    QCOMPARE(dm.gravarAvaliacao(*d, linha, ModoGravacao::Nova), ResultadoGravacao::Gravada);
}

// `carregada` stays false and `resultado` default when loading fails, and `erroCarga` then holds
// the load message.
struct Reanalise {
    bool carregada = false;
    QString erroCarga;
    ResultadoReanalise resultado;
};

// `entre` runs between the reading and the save (another station at work).
Reanalise Reanalisar(TfrmDM &dm, int numero, bool maximo, const std::function<void()> &entre = {})
{
    Reanalise r;
    auto dados = std::make_unique<TDados>();
    auto protocolo = std::make_unique<TProtocolo>();
    // Loading fills `dados` and `protocolo` in place; the same objects must be passed on to
    // `ReanalisarAvaliacao`.
    CargaReanalise carga = CarregarAvaliacaoParaReanalise(dm, numero, *dados, *protocolo);
    r.carregada = carga.ok;
    r.erroCarga = carga.erro;
    if (carga.ok) {
        // Set after loading, so it overrides the type in the stored row: false projects a
        // submaximal test, true analyses a maximal one.
        carga.entrada.maximo = maximo;
        // Runs after the read and before the write, so whatever it changes is what the save must
        // detect.
        if (entre)
            entre();
        r.resultado = ReanalisarAvaliacao(dm, *dados, *protocolo, carga.entrada, carga.linha);
    }
    return r;
}
} // namespace

class TestReanalise : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TfrmDM> m_dm;

private slots:
    void init()
    {
        // A separate directory and data module per test keep evaluation numbers and row counts
        // from clashing. `cleanup` releases the module before the next `init` replaces the
        // directory.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_dm = std::make_unique<TfrmDM>(m_dir->path());
        QVERIFY(m_dm->TabelasAbertas);
    }
    void cleanup() { m_dm.reset(); }

    // Worked numbers: 30 bpm short at 1.5 per sample is 20 added samples, 21 + 20 = 41. Twenty
    // samples make 3 whole stages of 6, and 3 × 50 W over 200 gives 350. Twenty samples × 10 s add
    // 200 s, 410 s in all.
    void submaximoRegularProjetado()
    {
        GravarAvaliacaoRegular(*m_dm, 1);
        GravarAvaliacaoRegular(*m_dm, 2);
        const Reanalise r = Reanalisar(*m_dm, 1, false);
        QVERIFY2(r.carregada, qPrintable(r.erroCarga));
        QVERIFY2(r.resultado.gravada, qPrintable(r.resultado.erro));
        QVERIFY(r.resultado.analise.projetado);
        QVERIFY(r.resultado.analise.avisos.isEmpty());

        const AvMestreLinha l = *m_dm->avaliacao(1);
        QCOMPARE(l.FCMaxAtingida, 150);
        QCOMPARE(l.FCMaxAmostra, 21);
        QCOMPARE(l.FCMaximaIdade, 180);
        QCOMPARE(l.AmostrasEstagio, 6);
        QCOMPARE(l.MediaDifFC3m, 1.5);
        QCOMPARE(l.AmostrasAcrescidas, 20);
        QCOMPARE(l.TotalAmostrasProjetadas, 41);
        QCOMPARE(l.EstagiosAcrescidos, 3);
        QCOMPARE(l.CargaAcrescida, 150.0);
        QCOMPARE(l.CargaMaxAtingida, 200.0);
        QCOMPARE(l.CargaMaxProjetada, 350.0);
        QCOMPARE(l.CargaKgfmMaxProjetada, 350 / 0.98 / 60);
        QCOMPARE(l.TempoAcrescidoSeg, 200);
        QCOMPARE(l.TempoTotalProjetadoSeg, 410);
        QCOMPARE(l.TempoTotalProjetadoMin, 410 / 60.0);
        QCOMPARE(l.VO2Maximo, (350 * 0.014 + 0.129) * 1000 / 70 * (410 / 60.0 * 0.005 + 1));
        QCOMPARE(l.TipoTeste, QStringLiteral("SUBMÁXIMO"));

        // Kept from the stored row: number, date, protocol code, acquisition mode, age,
        // evaluator, threshold.
        QCOMPARE(l.Avaliacao, 1);
        QCOMPARE(l.Data, QDate(2008, 3, 5));
        QCOMPARE(l.Protocolo, ProtocoloArmazenado);
        QCOMPARE(l.AquisicaoFC, QStringLiteral("MANUAL"));
        QCOMPARE(l.Idade, 30);
        QCOMPARE(l.Avaliador, QStringLiteral("ANA"));
        QCOMPARE(l.FCLimiar, 135);
        QCOMPARE(l.FCLimiarAmostra, 12);
        QCOMPARE(l.UnidCarga, QStringLiteral("watts"));
        QCOMPARE(l.RPM, 60);

        // Its samples replaced, with the derived values; the other evaluation untouched.
        const QList<TAmostra> amostras = m_dm->amostras(1);
        // No projected samples are stored: 21 rows. Index 11 is sample 12, the threshold sample.
        QCOMPARE(amostras.size(), 21);
        QCOMPARE(amostras[11].PFCLimiar, amostras[11].FC / 135.0 * 100);
        QCOMPARE(amostras[6].DifFC, qint16(amostras[6].FC - amostras[5].FC));
        // 42 rows = 21 for each evaluation, so the samples were replaced, not added. Evaluation 2
        // still has the zeros of one never analysed.
        QCOMPARE(m_dm->database().contarLinhas(QStringLiteral("avdados")), 42);
        QCOMPARE(m_dm->avaliacao(2)->VO2Maximo, 0.0);
        QCOMPARE(m_dm->amostras(2)[11].PFCLimiar, 0.0);
    }

    // A maximal reanalysis after a projection zeroes every projection field and sets the type back
    // to `MÁXIMO`.
    void maximoDepoisDeProjetadoZeraProjecao()
    {
        GravarAvaliacaoRegular(*m_dm, 1);
        QVERIFY(Reanalisar(*m_dm, 1, false).resultado.gravada);
        QVERIFY(m_dm->avaliacao(1)->AmostrasAcrescidas > 0);
        QVERIFY(Reanalisar(*m_dm, 1, true).resultado.gravada);
        const AvMestreLinha l = *m_dm->avaliacao(1);
        QCOMPARE(l.TipoTeste, QStringLiteral("MÁXIMO"));
        QCOMPARE(l.AmostrasEstagio, 0);
        QCOMPARE(l.AmostrasAcrescidas, 0);
        QCOMPARE(l.CargaMaxProjetada, 0.0);
        QCOMPARE(l.TempoTotalProjetadoSeg, 0);
        // The VO2 from the load of the last sample at the maximal load.
        QCOMPARE(l.CargaMaxAmostra, 21);
        QCOMPARE(l.VO2Maximo, (12 * 200 + 300) / 70.0);
    }

    // The sampling time is the first sample's `TempoTotal`; samples per minute are 60 divided by
    // it and truncated: 6, 4, and 8 for 7 s (8.57). Only the exact `CICLO` gives 1, so lowercase
    // `ciclo` gives 2.
    void camposArmazenados_data()
    {
        QTest::addColumn<int>("periodo");
        QTest::addColumn<QString>("ergometro");
        QTest::addColumn<int>("tempoAmostragem");
        QTest::addColumn<int>("amostrasMinuto");
        QTest::addColumn<int>("tipoErgometro");
        QTest::newRow("10 s, ciclo") << 10 << "CICLO" << 10 << 6 << 1;
        QTest::newRow("15 s, esteira") << 15 << "ESTEIRA" << 15 << 4 << 2;
        QTest::newRow("7 s, texto em minúsculas") << 7 << "ciclo" << 7 << 8 << 2;
    }

    void camposArmazenados()
    {
        QFETCH(int, periodo);
        QFETCH(QString, ergometro);
        QFETCH(int, tempoAmostragem);
        QFETCH(int, amostrasMinuto);
        QFETCH(int, tipoErgometro);
        auto dados = std::make_unique<TDados>();
        dados->NumAmostras = 3;
        for (int i = 1; i <= 3; ++i)
            dados->Amostras[i].TempoTotal = periodo * i;
        dados->CargaMaxProjetada = 999; // from an earlier evaluation: cleared
        AvMestreLinha l;
        l.Avaliacao = 4;
        l.Data = QDate(2010, 1, 2);
        l.Idade = 41;
        l.Sexo = QStringLiteral("F");
        l.Peso = 61.5;
        l.FCRepouso = 55;
        l.FCLimiar = 150;
        l.FCLimiarAmostra = 2;
        l.Protocolo = 3;
        l.TipoErgometro = ergometro;
        l.UnidCarga = QStringLiteral("km/h");
        l.RPM = 0;
        l.AquisicaoFC = QStringLiteral("AUTOMÁTICA");
        TProtocolo p;
        p.NumEstagios = 5; // the stages are not reloaded
        // Fills `dados` and `p` in place from the row and clears the projection left in `dados`.
        const EntradaAnalise e = PrepararReanalise(l, *dados, p);
        QCOMPARE(e.TempoAmostragem, tempoAmostragem);
        QCOMPARE(e.AmostrasMinuto, amostrasMinuto);
        QCOMPARE(e.AquisicaoFCArmazenada, QStringLiteral("AUTOMÁTICA"));
        QCOMPARE(p.TipoErgometro, tipoErgometro);
        QCOMPARE(p.Protocolo, 3);
        QCOMPARE(p.UnidCarga, QStringLiteral("km/h"));
        QCOMPARE(p.NumEstagios, 5);
        QCOMPARE(dados->NumAmostras, 3);
        QCOMPARE(dados->Avaliacao, 4);
        QCOMPARE(paraData(dados->Data), QDate(2010, 1, 2));
        QCOMPARE(dados->Idade, 41);
        QCOMPARE(dados->Sexo, QLatin1Char('F'));
        QCOMPARE(dados->Peso, 61.5);
        QCOMPARE(int(dados->FCRepouso), 55);
        QCOMPARE(int(dados->FCLimiar), 150);
        QCOMPARE(dados->FCLimiarAmostra, 2);
        QCOMPARE(dados->CargaMaxProjetada, 0.0);
    }

    void semAvaliacaoOuSemAmostrasNadaMuda()
    {
        // Run a second time only to read the message: a failed load changes nothing.
        QVERIFY(!Reanalisar(*m_dm, 3, true).carregada);
        QCOMPARE(Reanalisar(*m_dm, 3, true).erroCarga,
                 QStringLiteral("Avaliação 3 não encontrada."));

        auto vazia = std::make_unique<TDados>();
        PreencherAvaliado(*vazia);
        vazia->Avaliacao = 3;
        AvMestreLinha linha;
        linha.lerDeDados(*vazia);
        linha.VO2Maximo = 42;
        // Stored with a `VO2Maximo` of 42 and no samples, so an untouched 42 after the refused
        // load shows nothing was written.
        QCOMPARE(m_dm->gravarAvaliacao(*vazia, linha, ModoGravacao::Nova),
                 ResultadoGravacao::Gravada);
        const Reanalise r = Reanalisar(*m_dm, 3, true);
        QVERIFY(!r.carregada);
        QCOMPARE(r.erroCarga, QStringLiteral("A avaliação 3 não tem amostras."));
        QCOMPARE(m_dm->avaliacao(3)->VO2Maximo, 42.0);
    }

    // Another station changed the evaluation after it was read here: nothing is written.
    void alteradaDepoisDeLidaNadaMuda()
    {
        GravarAvaliacaoRegular(*m_dm, 1);
        const QList<TAmostra> antes = m_dm->amostras(1);
        // The update goes through the same connection between read and save. The save refuses with
        // `MsgAlteradaEmOutraEstacao(1, false)` and the row keeps `BIA`, `MÁXIMO` and its samples.
        const Reanalise r = Reanalisar(*m_dm, 1, false, [this] {
            QSqlQuery q(m_dm->database().conexao());
            QVERIFY(q.exec("UPDATE avmestre SET Avaliador = 'BIA' WHERE Avaliacao = 1"));
        });
        QVERIFY(r.carregada);
        QVERIFY(!r.resultado.gravada);
        QCOMPARE(r.resultado.erro, MsgAlteradaEmOutraEstacao(1, false));
        const AvMestreLinha l = *m_dm->avaliacao(1);
        QCOMPARE(l.Avaliador, QStringLiteral("BIA"));
        QCOMPARE(l.TipoTeste, QStringLiteral("MÁXIMO"));
        const QList<TAmostra> depois = m_dm->amostras(1);
        QCOMPARE(depois.size(), antes.size());
        QCOMPARE(depois[11].PFCLimiar, antes[11].PFCLimiar);
    }
};

QTEST_GUILESS_MAIN(TestReanalise)
#include "tst_reanalise.moc"
