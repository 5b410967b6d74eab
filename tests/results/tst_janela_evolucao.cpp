// The window "Evolução do Avaliado", headless: the table of the person's evaluations in date
// order with the values of each evaluation's report, submaximal rows marked, the chart of the
// chosen value with one series per ergometer, the comparison of two evaluations with the change
// and how each VO2 max was obtained, the chart's export as PNG, SVG and PDF, the print command,
// an unknown person's error box, and the persons registry's button that opens it.
#include "fixture_evolucao.h"
#include "registry/ui/frm_cad_avaliados.h"
#include "results/ui/frm_consulta.h"
#include "results/ui/frm_evolucao.h"
#include "support/messages_recorder.h"
#include "testrun/avaliacao_corrente.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace
{
// Pixels of that colour in the picture.
int pixelsDaCor(const QImage &img, TColor cor)
{
    // Only the RGB bits (mask 0xFFFFFF) are compared, so alpha does not affect the count. Every
    // pixel of the image is visited.
    const QRgb alvo = CorArgb(cor);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (alvo & 0xFFFFFF);
    return n;
}

// Reads at most the first 8 bytes, enough for the file signatures checked. If the file cannot be
// opened, it returns an empty array, so the startsWith check fails.
QByteArray inicioDoArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.read(8) : QByteArray();
}
} // namespace

// The fixture database and person 1's evolution are loaded once, in initTestCase, and shared by
// every test. Each test builds its own window from them through janela().
class TstJanelaEvolucao : public QObject
{
    Q_OBJECT
    std::unique_ptr<fixture::BancoEvolucao> m_banco;
    // Empty until CarregarEvolucao succeeds. A failed load fails initTestCase with the returned
    // error text.
    std::optional<EvolucaoAvaliado> m_evolucao;

    std::unique_ptr<TfrmEvolucao> janela()
    {
        return std::make_unique<TfrmEvolucao>(*m_banco->dm, *m_evolucao);
    }

private slots:
    void initTestCase()
    {
        m_banco = std::make_unique<fixture::BancoEvolucao>();
        // If building the fixture already failed, this returns before attempting to load. `dados`
        // only serves as the record the load works in.
        if (QTest::currentTestFailed())
            return;
        auto dados = std::make_unique<TDados>();
        QString erro;
        m_evolucao = CarregarEvolucao(*m_banco->dm, 1, *dados, erro);
        QVERIFY2(m_evolucao, qPrintable(erro));
    }

    void tabelaEmOrdemDeDataComOsValoresDoRelatorio()
    {
        const auto j = janela();
        QCOMPARE(j->windowTitle(), QStringLiteral("Evolução do Avaliado"));
        QTableWidget *t = j->tabela();
        QCOMPARE(t->rowCount(), int(fixture::OrdemDatasEvolucao.size()));
        const QStringList titulos = TfrmEvolucao::titulosTabela();
        const int colVO2 = int(titulos.indexOf(QStringLiteral("VO2 Máximo (ml.kg.min-1)")));
        const int colLV2 = int(titulos.indexOf(QStringLiteral("Carga em LV2 (watts | km/h)")));
        // Both columns must be found and must not be 0. indexOf gives -1 for a missing title, and
        // column 0 holds the evaluation number.
        QVERIFY(colVO2 > 0 && colLV2 > 0);
        for (int i = 0; i < t->rowCount(); ++i) {
            const int numero = fixture::OrdemDatasEvolucao[i];
            QCOMPARE(t->item(i, 0)->text().toInt(), numero);
            const auto d = fixture::relatorioDe(*m_banco->dm, numero);
            QVERIFY(d);
            const QList<LinhaResultado> linhas = LinhasResultados(d->resultados);
            QCOMPARE(t->item(i, colVO2)->text(), linhas[0].valor); // "VO2 Máximo predito no Teste"
            QCOMPARE(t->item(i, colLV2)->text(), linhas[21].valor); // "Carga em LV2"
            QCOMPARE(linhas[21].rotulo, QStringLiteral("Carga em LV2"));
            const bool submaximo = d->avaliacao.TipoTeste == QStringLiteral("SUBMÁXIMO");
            QCOMPARE(t->item(i, 4)->text(), d->avaliacao.TipoTeste);
            QCOMPARE(t->item(i, colVO2)->font().italic(), submaximo);
            QCOMPARE(t->item(i, colVO2)->toolTip(), TextoObtencaoVO2Maximo(d->avaliacao));
        }
    }

    void graficoTemUmaSeriePorErgometro()
    {
        const auto j = janela();
        j->escolherGrandeza(GrandezaEvolucao::VO2MaximoRelativo);
        // A series counts as drawn when more than 50 pixels carry its colour.
        QVERIFY(pixelsDaCor(j->imagemGrafico(), CorSerieCiclo) > 50);
        QVERIFY(pixelsDaCor(j->imagemGrafico(), CorSerieEsteira) > 50);
        QVERIFY(!j->lbGrafico()->pixmap().isNull());
        // Loads of the two ergometers never share an axis: the latest evaluation's (a cycle).
        j->escolherGrandeza(GrandezaEvolucao::CargaMaxAtingida);
        QVERIFY(pixelsDaCor(j->imagemGrafico(), CorSerieCiclo) > 50);
        QCOMPARE(pixelsDaCor(j->imagemGrafico(), CorSerieEsteira), 0);
        j->cbErgometro()->setCurrentIndex(2); // "Esteira"
        QCOMPARE(pixelsDaCor(j->imagemGrafico(), CorSerieCiclo), 0);
        QVERIFY(pixelsDaCor(j->imagemGrafico(), CorSerieEsteira) > 50);
    }

    void comparacaoDasDuasUltimasComVariacao()
    {
        const auto j = janela();
        const auto &av = m_evolucao->avaliacoes;
        const int n = int(av.size());
        // By default the comparison pairs the last two evaluations, indices n-2 and n-1.
        QCOMPARE(j->cbPrimeira()->currentIndex(), n - 2);
        QCOMPARE(j->cbSegunda()->currentIndex(), n - 1);
        QTableWidget *c = j->comparacao();
        QCOMPARE(c->rowCount(), NumGrandezasEvolucao);
        for (int k = 0; k < NumGrandezasEvolucao; ++k) {
            const GrandezaEvolucao g = GrandezasEvolucao[size_t(k)];
            QCOMPARE(c->item(k, 0)->text(), TituloGrandeza(g));
            // Each value cell starts with the evaluation's own text plus a space, followed by the
            // unit. The change column must match TextoVariacao of VariacaoEntre for the same pair.
            QVERIFY(c->item(k, 1)->text().startsWith(av[n - 2].texto(g) + ' '));
            QVERIFY(c->item(k, 2)->text().startsWith(av[n - 1].texto(g) + ' '));
            QCOMPARE(c->item(k, 3)->text(),
                     TextoVariacao(VariacaoEntre(av[n - 2], av[n - 1], g), g));
        }
        QVERIFY(j->lbObtencao()->text().contains(TextoObtencaoVO2Maximo(av[n - 2].linha)));
        // A cycle against a treadmill: the loads have no change.
        j->escolherComparacao(0, 1); // evaluation 5 (treadmill) and 1 (cycle)
        const int carga = int(std::find(GrandezasEvolucao.begin(), GrandezasEvolucao.end(),
                                        GrandezaEvolucao::CargaMaxAtingida) -
                              GrandezasEvolucao.begin());
        // Loads measured in km/h and in watts are not comparable, so the change shows "—". The
        // obtention label then mentions a submaximal test.
        QCOMPARE(c->item(carga, 3)->text(), QStringLiteral("—"));
        QVERIFY(c->item(carga, 1)->text().endsWith(QStringLiteral("km/h")));
        QVERIFY(c->item(carga, 2)->text().endsWith(QStringLiteral("watts")));
        QVERIFY(j->lbObtencao()->text().contains(QStringLiteral("submáximo")));
    }

    void exportaGrafico_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("extensao");
        QTest::addColumn<QByteArray>("inicio");
        // The expected leading bytes are the usual signatures: PNG's header, the XML declaration
        // that starts SVG, and "%PDF-".
        QTest::newRow("PNG") << "PNG"
                             << ".png" << QByteArray("\x89PNG");
        QTest::newRow("SVG") << "SVG"
                             << ".svg" << QByteArray("<?xml");
        QTest::newRow("PDF") << "PDF"
                             << ".pdf" << QByteArray("%PDF-");
    }
    void exportaGrafico()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, extensao);
        QFETCH(QByteArray, inicio);
        MessagesRecorder rec;
        const auto j = janela();
        const QString nome = m_banco->config.filePath(QStringLiteral("evolucao.jpg"));
        // The name given ends in ".jpg", and the returned path replaces that extension with the
        // one for `tipo`.
        const QString arquivo = j->exportarGrafico(nome, tipo);
        QCOMPARE(arquivo, m_banco->config.filePath(QStringLiteral("evolucao") + extensao));
        QVERIFY(inicioDoArquivo(arquivo).startsWith(inicio));
        QCOMPARE(rec.messages.size(), 0);
    }

    void exportacaoQueFalhaMostraErro()
    {
        MessagesRecorder rec;
        const auto j = janela();
        // The folder "nao/existe" is absent under the config folder, so the export returns an
        // empty path and shows exactly one error box.
        const QString arquivo =
            j->exportarGrafico(m_banco->config.filePath(QStringLiteral("nao/existe/g")), "PNG");
        QVERIFY(arquivo.isEmpty());
        QCOMPARE(rec.count(MessageKind::Error), 1);
    }

    void imprimirEntregaAEvolucaoDaJanela()
    {
        const auto j = janela();
        int chamadas = 0;
        // Replacing the print hook keeps printing out of the test. The click must call the hook
        // once, with the window's own evolution.
        j->imprimir = [&](const EvolucaoAvaliado &e, QWidget *) {
            ++chamadas;
            QCOMPARE(e.avaliacoes.size(), m_evolucao->avaliacoes.size());
        };
        j->btImprimir()->click();
        QCOMPARE(chamadas, 1);
    }

    void avaliadoDesconhecidoMostraErro()
    {
        MessagesRecorder rec;
        // Person 404 does not exist in the fixture. The call must show one Error with
        // MsgAvaliadoNaoEncontrado(404).
        TfrmEvolucao::abrir(*m_banco->dm, 404, nullptr);
        QCOMPARE(rec.count(MessageKind::Error), 1);
        QCOMPARE(rec.messages.last().text, MsgAvaliadoNaoEncontrado(404));
    }

    void consultaAbreAEvolucaoDoAvaliadoDaAvaliacaoAtual()
    {
        MessagesRecorder rec;
        AvaliacaoCorrente estado;
        TfrmConsulta consulta(*m_banco->dm, estado);
        auto *bt = consulta.findChild<QPushButton *>(QStringLiteral("btEvolucao"));
        QVERIFY(bt);
        int avaliado = 0, avaliacoes = -1;
        // The lambda is scheduled before the click, because the click blocks in the modal
        // evolution window. Accepting the window returns control to the test.
        QTimer::singleShot(0, [&] {
            auto *j = qobject_cast<TfrmEvolucao *>(QApplication::activeModalWidget());
            QVERIFY(j);
            avaliado = j->evolucao().avaliado.Avaliado;
            avaliacoes = int(j->evolucao().avaliacoes.size());
            j->accept();
        });
        bt->click();
        QCOMPARE(avaliado, 1);
        QCOMPARE(avaliacoes, int(fixture::OrdemDatasEvolucao.size()));
        QCOMPARE(rec.messages.size(), 0);
    }

    void cadastroDeAvaliadosAbreAEvolucaoDoAvaliadoAtual()
    {
        {
            // Without a hook, the registry creates no Evolução button, so btEvolucao stays null.
            TfrmCadAvaliados semGancho(*m_banco->dm);
            QVERIFY(!semGancho.btEvolucao);
        }
        QList<int> abertos;
        TfrmCadAvaliados cadastro(*m_banco->dm, nullptr,
                                  [&abertos](int avaliado, QWidget *) { abertos << avaliado; });
        QVERIFY(cadastro.btEvolucao);
        // The button passes the selected row's person to the hook: row 1 gives 2 and row 0 gives
        // 1, in click order.
        cadastro.selecionarLinha(1);
        cadastro.btEvolucao->click();
        cadastro.selecionarLinha(0);
        cadastro.btEvolucao->click();
        QCOMPARE(abertos, (QList<int>{2, 1}));
    }
};

// QTEST_MAIN creates the QApplication and runs the private slots, with initTestCase first. The
// .moc include is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TstJanelaEvolucao)
#include "tst_janela_evolucao.moc"
