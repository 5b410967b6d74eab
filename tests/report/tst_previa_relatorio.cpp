// The print command and its preview: the progress window while the report is built, then the
// modal preview titled with the report's title, on the whole page, with every page of the
// printout; "Salvar como PDF..." writes the file (a failed write is shown); an evaluation
// that cannot be read shows its error and no preview.
#include "fixture_relatorio.h"
#include "report/ui/previa_relatorio.h"
#include "support/messages_recorder.h"
#include "testrun/ui/prog_bar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrintPreviewWidget>
#include <QSqlQuery>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <functional>

using namespace fixture;

namespace
{
// Returns the first top-level progress window, or null. A window that still exists may be hidden,
// so callers also check isVisible.
TfrmProgBar *janelaProgresso()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TfrmProgBar *>(w))
            return p;
    return nullptr;
}

// Runs `acao` once the preview is the active modal window and the progress window has gone;
// gives up (and closes whatever is modal) after 20 s so no test can hang.
void quandoPreviaAbrir(std::function<void(TfrmPreviaRelatorio *)> acao, bool &executou)
{
    // ImprimirAvaliacao blocks inside the preview's modal event loop, so the check has to run from
    // a timer polling every 20 ms in that loop. The timer has no parent and removes itself with
    // deleteLater. The clock is shared because the lambda's copies outlive this function.
    auto *timer = new QTimer;
    auto relogio = std::make_shared<QElapsedTimer>();
    relogio->start();
    QObject::connect(timer, &QTimer::timeout, [timer, relogio, acao, &executou] {
        auto *previa = qobject_cast<TfrmPreviaRelatorio *>(QApplication::activeModalWidget());
        TfrmProgBar *progresso = janelaProgresso();
        // The callback waits until the progress window is gone as well, so it sees the finished
        // preview and not one still being built.
        if (previa && !(progresso && progresso->isVisible())) {
            timer->deleteLater();
            timer->stop();
            executou = true;
            acao(previa);
            // Rejecting the preview ends its modal loop, which lets ImprimirAvaliacao return to
            // the test.
            if (previa->isVisible())
                previa->reject();
        } else if (relogio->elapsed() > 20000) {
            timer->deleteLater();
            timer->stop();
            // On giving up, closing whatever is modal lets the blocking call return, so the test
            // fails on its checks instead of hanging.
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start(20);
}
} // namespace

// QTEST_MAIN gives these tests a real QApplication, which the progress and preview widgets need.
class TstPreviaRelatorio : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_banco = std::make_unique<BancoRelatorio>();
        // One simulated cycle test serves every test in this class.
        m_avaliacao = m_banco->simular(ProtocoloCiclo);
        QVERIFY(m_avaliacao > 0);
    }

    void previaNaPaginaInteiraComTodasAsPaginas()
    {
        MessagesRecorder mensagens;
        auto dados = std::make_unique<TDados>();
        bool executou = false;
        QString titulo;
        QPrintPreviewWidget::ZoomMode zoom = QPrintPreviewWidget::CustomZoom;
        int paginas = 0, paginasRelatorio = 0;
        bool botaoNaBarra = false;
        // The values are only gathered inside the callback and compared after ImprimirAvaliacao
        // returns, because a failing QCOMPARE inside the lambda would return from the lambda and
        // not from the test.
        quandoPreviaAbrir(
            [&](TfrmPreviaRelatorio *previa) {
                titulo = previa->windowTitle();
                zoom = previa->visualizacao()->zoomMode();
                paginas = previa->visualizacao()->pageCount();
                paginasRelatorio = previa->relatorio().impressao.pageCount();
                auto *barra = previa->findChild<QToolBar *>();
                botaoNaBarra = barra && barra->actions().contains(previa->acaoSalvarPdf());
            },
            executou);
        QVERIFY(ImprimirAvaliacao(*m_banco->dm, m_avaliacao, *dados));
        QVERIFY(executou);
        QCOMPARE(titulo, QStringLiteral("Ventrix-Avaliação%1").arg(m_avaliacao));
        QCOMPARE(zoom, QPrintPreviewWidget::FitInView);
        QCOMPARE(paginasRelatorio, 5); // 96 samples: results, charts and 3 table pages
        QCOMPARE(paginas, paginasRelatorio);
        QVERIFY(botaoNaBarra);
        QVERIFY(mensagens.messages.isEmpty());
        // The printed evaluation's samples stay in the current record.
        QCOMPARE(dados->NumAmostras, int(m_banco->dm->amostras(m_avaliacao).size()));
        // QTRY_VERIFY keeps polling, because the progress window may be hidden only after the
        // print call has returned.
        QTRY_VERIFY(!janelaProgresso() || !janelaProgresso()->isVisible());
    }

    void salvarComoPdf()
    {
        MessagesRecorder mensagens;
        auto dados = std::make_unique<TDados>();
        const QString arquivo = m_banco->config.filePath(QStringLiteral("copia"));
        // None of the folders in this path exist, so writing the PDF there must fail.
        const QString invalido = m_banco->config.filePath(QStringLiteral("nao/existe/copia.pdf"));
        QStringList sugestoes;
        bool gravou = false, falhou = false, cancelou = false;
        bool executou = false;
        // The file chooser is replaced by a lambda that returns whatever `escolha` holds when it
        // is called, since it captures `escolha` by reference. One hook therefore serves three
        // saves: through the toolbar action, to a path that cannot be written, and with an empty
        // choice. That is why three suggestions are expected.
        quandoPreviaAbrir(
            [&](TfrmPreviaRelatorio *previa) {
                QString escolha;
                previa->escolherArquivoPdf = [&](QWidget *, const QString &sugestao) {
                    sugestoes << sugestao;
                    return escolha;
                };
                escolha = arquivo; // without its extension: ".pdf" is added
                previa->acaoSalvarPdf()->trigger();
                gravou = QFile::exists(arquivo + QStringLiteral(".pdf"));
                escolha = invalido;
                falhou = !previa->salvarPdf();
                // An empty choice acts as a cancel. salvarPdf returns false, and since exactly one
                // error is expected, the cancel shows no message.
                escolha.clear();
                cancelou = !previa->salvarPdf();
            },
            executou);
        QVERIFY(ImprimirAvaliacao(*m_banco->dm, m_avaliacao, *dados));
        QVERIFY(executou);
        QVERIFY(gravou);
        QFile f(arquivo + QStringLiteral(".pdf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
        QVERIFY(sugestoes.first().endsWith(
            QStringLiteral("Exportados/Ventrix-Avaliação%1.pdf").arg(m_avaliacao)));
        QVERIFY(falhou);
        // The single error comes from the unwritable path alone.
        QCOMPARE(mensagens.count(MessageKind::Error), 1);
        QVERIFY(
            mensagens.last().text.startsWith(QStringLiteral("Não foi possível gravar o arquivo")));
        QVERIFY(!QFile::exists(invalido));
        QVERIFY(cancelou);
        QCOMPARE(sugestoes.size(), 3);
    }

    void avaliacaoInexistenteMostraErro()
    {
        MessagesRecorder mensagens;
        auto dados = std::make_unique<TDados>();
        // Any modal window that opens is noted and closed, so the test cannot hang on it.
        bool abriuJanela = false;
        // The watchdog closes any modal window that opens and notes it, so a preview opened by
        // mistake cannot block the test. Being a stack object, it stops when the test ends.
        QTimer vigia;
        connect(&vigia, &QTimer::timeout, [&abriuJanela] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                abriuJanela = true;
                modal->close();
            }
        });
        vigia.start(20);
        QVERIFY(!ImprimirAvaliacao(*m_banco->dm, 999, *dados));
        QCOMPARE(mensagens.count(MessageKind::Error), 1);
        QCOMPARE(mensagens.last().text, QStringLiteral("Avaliação 999 não encontrada."));
        // For a missing evaluation, no progress window may exist at all, not merely a hidden one.
        QVERIFY(!janelaProgresso());
        QVERIFY(!abriuJanela);
    }

    void maisDe1440AmostrasMostraOLimiteSemPrevia()
    {
        AvMestreLinha linha;
        linha.Avaliacao = 60;
        // gravar stores MaxAmostras samples. The extra row inserted next, with SeqAmostra
        // MaxAmostras + 1, takes the stored count one past the limit.
        QVERIFY(m_banco->gravar(linha, MaxAmostras));
        QSqlQuery q(m_banco->dm->database().conexao());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO avdados (Avaliacao, SeqAmostra, TempoTotal) "
                                      "VALUES (60, %1, 99999)")
                           .arg(MaxAmostras + 1)));
        MessagesRecorder mensagens;
        auto dados = std::make_unique<TDados>();
        bool abriuJanela = false;
        QTimer vigia;
        connect(&vigia, &QTimer::timeout, [&abriuJanela] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                abriuJanela = true;
                modal->close();
            }
        });
        vigia.start(20);
        // The returned Impressao tells whether a preview was shown and carries the load's outcome.
        const Impressao impressao = ImprimirAvaliacao(*m_banco->dm, 60, *dados);
        QVERIFY(!impressao.mostrada);
        QCOMPARE(mensagens.count(MessageKind::Error), 1);
        QCOMPARE(mensagens.last().text, MsgCarga::LimiteSobreposicao);
        // The load cleared the record and left the first 1440 in it: the browser forgets its
        // charted evaluation.
        QVERIFY(impressao.carga.registroAlterado);
        QCOMPARE(impressao.carga.erro, MsgCarga::LimiteSobreposicao);
        // The record keeps exactly MaxAmostras samples; the extra row is not loaded.
        QCOMPARE(dados->NumAmostras, MaxAmostras);
        QVERIFY(!janelaProgresso() || !janelaProgresso()->isVisible());
        QVERIFY(!abriuJanela);
    }

private:
    std::unique_ptr<BancoRelatorio> m_banco;
    int m_avaliacao = 0;
};

QTEST_MAIN(TstPreviaRelatorio)
#include "tst_previa_relatorio.moc"
