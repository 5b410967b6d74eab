// A person's progress: the evaluations in date order (same date by number), each value equal to
// what the evaluation's own report prints, the change between two evaluations, the series split
// by ergometer, submaximal tests marked and the line that says how VO2 max was obtained.
#include "fixture_evolucao.h"
#include "results/evolucao.h"

#include <QTest>
#include <cmath>

namespace
{
// Linear scan that returns the first row whose label matches exactly, or nullptr. The pointer
// points into `linhas`, so it is valid only while that list lives.
const LinhaResultado *linhaDe(const QList<LinhaResultado> &linhas, const QString &rotulo)
{
    for (const LinhaResultado &l : linhas)
        if (l.rotulo == rotulo)
            return &l;
    return nullptr;
}
} // namespace

// One progress fixture and the loaded progress of person 1 are built once in initTestCase and
// shared by every test, so tests only read them.
class TstEvolucao : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<fixture::BancoEvolucao> m_banco;
    std::optional<EvolucaoAvaliado> m_evolucao;

private slots:
    void initTestCase()
    {
        // Building the fixture can record a test failure; if it does, loading is skipped.
        m_banco = std::make_unique<fixture::BancoEvolucao>();
        if (QTest::currentTestFailed())
            return;
        auto dados = std::make_unique<TDados>();
        QString erro;
        // Returns an empty optional and fills `erro` when loading fails; `dados` is scratch space
        // for the load.
        m_evolucao = CarregarEvolucao(*m_banco->dm, 1, *dados, erro);
        QVERIFY2(m_evolucao, qPrintable(erro));
    }

    void avaliacoesEmOrdemDeDataMesmaDataPorNumero()
    {
        QList<int> numeros;
        for (const AvaliacaoEvolucao &a : m_evolucao->avaliacoes)
            numeros << a.linha.Avaliacao;
        QCOMPARE(numeros, fixture::OrdemDatasEvolucao);
        QCOMPARE(m_evolucao->avaliado.Avaliado, 1);
    }

    // Guards the fixture itself: it must include at least one projected VO2 max and exactly three
    // maximal tests, or the later comparisons would not cover both kinds.
    void fixtureTemTestesProjetadoEMedido()
    {
        int projetados = 0, maximos = 0;
        for (const AvaliacaoEvolucao &a : m_evolucao->avaliacoes) {
            projetados += ComoObteveVO2Maximo(a.linha).projetado;
            maximos += !a.submaximo();
        }
        QVERIFY(projetados >= 1);
        QCOMPARE(maximos, 3);
    }

    // Each value against the row of the evaluation's own results page that prints it.
    void valoresIguaisAoRelatorioDeCadaAvaliacao_data()
    {
        QTest::addColumn<int>("grandeza");
        QTest::addColumn<QString>("rotulo");
        QTest::addColumn<bool>("segundoValor");
        // Adds one row. `segundo` selects the report row's second value; absolute VO2 max is
        // printed beside the relative one on the same row.
        auto linha = [](const char *nome, GrandezaEvolucao g, const char *rotulo, bool segundo) {
            QTest::newRow(nome) << int(g) << QString::fromUtf8(rotulo) << segundo;
        };
        linha("VO2 máximo relativo", GrandezaEvolucao::VO2MaximoRelativo,
              "VO2 Máximo predito no Teste", false);
        linha("VO2 máximo absoluto", GrandezaEvolucao::VO2MaximoAbsoluto,
              "VO2 Máximo predito no Teste", true);
        linha("VO2 em LV1", GrandezaEvolucao::VO2LV1, "VO2 em LV1", false);
        linha("VO2 em LV2", GrandezaEvolucao::VO2LV2, "VO2 em LV2", false);
        linha("carga em LV1", GrandezaEvolucao::CargaLV1, "Carga em LV1", false);
        linha("carga em LV2", GrandezaEvolucao::CargaLV2, "Carga em LV2", false);
        linha("FC máxima atingida", GrandezaEvolucao::FCMaxAtingida, "FC Máxima obtida no Teste",
              false);
        linha("carga máxima atingida", GrandezaEvolucao::CargaMaxAtingida, "Carga Máxima Atingida",
              false);
    }
    void valoresIguaisAoRelatorioDeCadaAvaliacao()
    {
        QFETCH(int, grandeza);
        QFETCH(QString, rotulo);
        QFETCH(bool, segundoValor);
        const auto g = GrandezaEvolucao(grandeza);
        for (const AvaliacaoEvolucao &a : m_evolucao->avaliacoes) {
            const auto relatorio = fixture::relatorioDe(*m_banco->dm, a.linha.Avaliacao);
            QVERIFY(relatorio);
            const QList<LinhaResultado> linhas = LinhasResultados(relatorio->resultados);
            const LinhaResultado *l = linhaDe(linhas, rotulo);
            QVERIFY(l);
            // Compares the formatted text, so rounding and decimal separator must match the report
            // exactly.
            QCOMPARE(a.texto(g), segundoValor ? l->valor2 : l->valor);
            // Every value must be non-zero except load and VO2 at LV1, which the fixture may leave
            // at zero.
            QVERIFY2(a.valor(g) != 0 || g == GrandezaEvolucao::CargaLV1 ||
                         g == GrandezaEvolucao::VO2LV1,
                     qPrintable(QStringLiteral("avaliação %1 sem valor").arg(a.linha.Avaliacao)));
        }
    }

    void valoresDoRegistroSaoOsGravados()
    {
        for (const AvaliacaoEvolucao &a : m_evolucao->avaliacoes) {
            const std::optional<AvMestreLinha> gravada = m_banco->dm->avaliacao(a.linha.Avaliacao);
            QVERIFY(gravada);
            // Integer heart rates are widened to double to match valor()'s type.
            QCOMPARE(a.valor(GrandezaEvolucao::FCLimiar), double(gravada->FCLimiar));
            QCOMPARE(a.valor(GrandezaEvolucao::Peso), gravada->Peso);
            QCOMPARE(a.valor(GrandezaEvolucao::Gordura), gravada->Gordura);
            QCOMPARE(a.valor(GrandezaEvolucao::FCRepouso), double(gravada->FCRepouso));
            QCOMPARE(a.nomeProtocolo,
                     a.ciclo() ? QStringLiteral("RAMPA CICLO") : QStringLiteral("RAMPA ESTEIRA"));
        }
    }

    void seriesSeparadasPorErgometro()
    {
        // The cycle series comes first, then the treadmill. Points follow the progress order:
        // cycle 1, 3, 4 and treadmill 5, 2. Evaluation 3 and the first treadmill point (evaluation
        // 5) are the submaximal ones.
        const QList<SerieEvolucao> s =
            SeriesPorErgometro(*m_evolucao, GrandezaEvolucao::CargaMaxAtingida);
        QCOMPARE(s.size(), 2);
        QVERIFY(s[0].ciclo);
        QVERIFY(!s[1].ciclo);
        QList<int> ciclo, esteira;
        for (const PontoEvolucao &p : s[0].pontos)
            ciclo << p.avaliacao;
        for (const PontoEvolucao &p : s[1].pontos)
            esteira << p.avaliacao;
        QCOMPARE(ciclo, (QList<int>{1, 3, 4}));
        QCOMPARE(esteira, (QList<int>{5, 2}));
        QVERIFY(s[0].pontos[1].submaximo);
        QVERIFY(!s[0].pontos[0].submaximo);
        QVERIFY(s[1].pontos[0].submaximo);
        QCOMPARE(s[1].pontos[0].data, QDate(2023, 12, 1));
        // The unit depends only on the ergometer flag: watts for a cycle, km/h for a treadmill.
        QCOMPARE(UnidadeGrandeza(GrandezaEvolucao::CargaMaxAtingida, true),
                 QStringLiteral("watts"));
        QCOMPARE(UnidadeGrandeza(GrandezaEvolucao::CargaMaxAtingida, false),
                 QStringLiteral("km/h"));
    }

    // Absolute change is para − de, and the percentage is that change × 100 / de. Starting from 0
    // there is no percentage. From −2 to 1 the change is 3 and 3 × 100 / −2 = −150, so the signed
    // start value is the divisor.
    void variacao_data()
    {
        QTest::addColumn<double>("de");
        QTest::addColumn<double>("para");
        QTest::addColumn<double>("absoluta");
        QTest::addColumn<bool>("temPercentual");
        QTest::addColumn<double>("percentual");
        QTest::newRow("subiu 10 %") << 40.0 << 44.0 << 4.0 << true << 10.0;
        QTest::newRow("caiu 25 %") << 200.0 << 150.0 << -50.0 << true << -25.0;
        QTest::newRow("igual") << 170.0 << 170.0 << 0.0 << true << 0.0;
        QTest::newRow("de zero: sem %") << 0.0 << 5.0 << 5.0 << false << 0.0;
        QTest::newRow("de negativo") << -2.0 << 1.0 << 3.0 << true << -150.0;
    }
    void variacao()
    {
        QFETCH(double, de);
        QFETCH(double, para);
        QFETCH(double, absoluta);
        QFETCH(bool, temPercentual);
        QFETCH(double, percentual);
        const Variacao v = CalcularVariacao(de, para);
        QCOMPARE(v.absoluta, absoluta);
        QCOMPARE(v.percentual.has_value(), temPercentual);
        if (temPercentual)
            QCOMPARE(*v.percentual, percentual);
    }

    void variacaoNaoFinitaNaoTemPercentual()
    {
        // A NaN or infinite value gives no percentage.
        QVERIFY(!CalcularVariacao(std::nan(""), 3).percentual);
        QVERIFY(!CalcularVariacao(2, INFINITY).percentual);
    }

    void variacaoEntreAvaliacoesDoRegistro()
    {
        const auto &av = m_evolucao->avaliacoes;
        const AvaliacaoEvolucao &ciclo1 = av[1], &ciclo4 = av[4], &esteira2 = av[2];
        QCOMPARE(ciclo1.linha.Avaliacao, 1);
        QCOMPARE(ciclo4.linha.Avaliacao, 4);
        const auto vo2 = VariacaoEntre(ciclo1, ciclo4, GrandezaEvolucao::VO2MaximoRelativo);
        QVERIFY(vo2);
        QCOMPARE(vo2->absoluta, ciclo4.linha.VO2Maximo - ciclo1.linha.VO2Maximo);
        QCOMPARE(*vo2->percentual,
                 (ciclo4.linha.VO2Maximo - ciclo1.linha.VO2Maximo) * 100 / ciclo1.linha.VO2Maximo);
        // Loads of a cycle and a treadmill are not compared; heart rates are.
        QVERIFY(!VariacaoEntre(ciclo1, esteira2, GrandezaEvolucao::CargaMaxAtingida));
        QVERIFY(!VariacaoEntre(ciclo1, esteira2, GrandezaEvolucao::CargaLV2));
        QVERIFY(VariacaoEntre(ciclo1, esteira2, GrandezaEvolucao::FCLimiar));
    }

    void textoVariacao_data()
    {
        QTest::addColumn<double>("de");
        QTest::addColumn<double>("para");
        QTest::addColumn<int>("grandeza");
        QTest::addColumn<QString>("texto");
        QTest::newRow("VO2 subiu") << 40.0 << 44.0 << int(GrandezaEvolucao::VO2MaximoRelativo)
                                   << QStringLiteral("+4,00 (+10,00 %)");
        QTest::newRow("FC caiu") << 170.0 << 165.0 << int(GrandezaEvolucao::FCLimiar)
                                 << QStringLiteral("-5 (-2,94 %)");
        QTest::newRow("de zero") << 0.0 << 1.5 << int(GrandezaEvolucao::Gordura)
                                 << QStringLiteral("+1,50 (—)");
    }
    void textoVariacao()
    {
        QFETCH(double, de);
        QFETCH(double, para);
        QFETCH(int, grandeza);
        QFETCH(QString, texto);
        QCOMPARE(TextoVariacao(CalcularVariacao(de, para), GrandezaEvolucao(grandeza)), texto);
        QCOMPARE(TextoVariacao(std::nullopt, GrandezaEvolucao(grandeza)), QStringLiteral("—"));
    }

    // A maximal test reads "measured at the maximum load reached". A submaximal test with a
    // projected load above 0 is described as projected from the predicted maximum heart rate. A
    // submaximal test with projected load 0 is described as measured, with a note. The unit
    // follows the ergometer.
    void obtencaoVO2Maximo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("ergometro");
        QTest::addColumn<double>("projetada");
        QTest::addColumn<QString>("texto");
        QTest::newRow("máximo") << QStringLiteral("MÁXIMO") << QStringLiteral("CICLO") << 0.0
                                << QStringLiteral(
                                       "VO2 Máximo medido na carga máxima atingida (200,00 watts)");
        QTest::newRow("submáximo projetado")
            << QStringLiteral("SUBMÁXIMO") << QStringLiteral("CICLO") << 275.0
            << QStringLiteral("VO2 Máximo projetado de teste submáximo: FC máxima prevista 187 "
                              "bpm, carga máxima projetada 275,00 watts");
        QTest::newRow("submáximo calculado como máximo")
            << QStringLiteral("SUBMÁXIMO") << QStringLiteral("ESTEIRA") << 0.0
            << QStringLiteral("VO2 Máximo medido na carga máxima atingida (200,00 km/h): teste "
                              "submáximo calculado como máximo");
    }
    void obtencaoVO2Maximo()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, ergometro);
        QFETCH(double, projetada);
        QFETCH(QString, texto);
        AvMestreLinha l;
        l.TipoTeste = tipo;
        l.TipoErgometro = ergometro;
        // Load and heart rate are the same in every row; only type, ergometer and projected load
        // vary.
        l.CargaMaxAtingida = 200;
        l.CargaMaxProjetada = projetada;
        l.FCMaximaIdade = 187;
        QCOMPARE(TextoObtencaoVO2Maximo(l), texto);
    }

    void avaliadoDesconhecidoDizQueNaoExiste()
    {
        auto dados = std::make_unique<TDados>();
        QString erro;
        // An unknown person gives an empty result and a message with the number.
        QVERIFY(!CarregarEvolucao(*m_banco->dm, 77, *dados, erro));
        QCOMPARE(erro, QStringLiteral("Avaliado 77 não encontrado."));
    }

    void avaliadoSemAvaliacoesTemListaVazia()
    {
        auto dados = std::make_unique<TDados>();
        QString erro;
        // A person with no evaluations loads successfully with an empty list and no series; it is
        // not an error.
        const auto e = CarregarEvolucao(*m_banco->dm, 2, *dados, erro);
        QVERIFY2(e, qPrintable(erro));
        QVERIFY(e->avaliacoes.isEmpty());
        QVERIFY(SeriesPorErgometro(*e, GrandezaEvolucao::VO2MaximoRelativo).isEmpty());
    }
};

QTEST_MAIN(TstEvolucao)
#include "tst_evolucao.moc"
