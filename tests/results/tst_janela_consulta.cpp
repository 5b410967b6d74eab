// The browser window (TfrmConsulta) headless: criteria through the criterion dialog and their
// colour, the cycle / treadmill columns, single-variable charts in the viewer, the keyboard
// rules, deleting, and both edits that store the evaluation again under its number (refused,
// with the list read again, when another station changed it).
#include "chart/descriptions.h"
#include "chart/ui/frm_visu_grafico.h"
#include "fixture_consulta.h"
#include "report/ui/previa_relatorio.h"
#include "results/ui/frm_consulta.h"
#include "results/ui/frm_criterios.h"
#include "results/ui/frm_editar_avaliacao.h"
#include "results/ui/grades_consulta.h"
#include "support/messages_recorder.h"
#include "testrun/avaliacao_corrente.h"
#include "testrun/ui/fc_limiar.h"
#include "testrun/ui/prog_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace
{
// Runs `acao` on the next modal dialog of type D once it is shown.
template <class D> void quandoAbrir(std::function<void(D *)> acao)
{
    QTimer::singleShot(0, [acao] {
        auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
        QVERIFY2(d, "the expected dialog did not open");
        acao(d);
    });
}

// Answers the criterion dialog of the next title click.
void responderCriterio(int tipo, const QString &valor, QPushButton *(TfrmCriterios::*botao)() const)
{
    // The lambda captures by value because it runs after responderCriterio has returned. `tipo` is
    // the row chosen in the criterion list, and `botao` is a member-function pointer, so the same
    // helper can either confirm or cancel the dialog.
    quandoAbrir<TfrmCriterios>([=](TfrmCriterios *d) {
        d->criter()->setCurrentRow(tipo);
        d->valorEdit()->setText(valor);
        (d->*botao)()->click();
    });
}
} // namespace

// Each test starts from a new fixture, a new current-evaluation state and a new message recorder,
// all built in init(). It opens the browser through abrir(), drives it through its widgets or
// slots, and then checks the database, the grid models and the recorded messages.
class TestJanelaConsulta : public QObject
{
    Q_OBJECT

    std::unique_ptr<FixtureConsulta> base;
    // Current-evaluation state, shared with the window by reference. The tests read the loaded
    // samples, edit mode, evaluator and protocol from it after acting on the window.
    std::unique_ptr<AvaliacaoCorrente> estado;
    // Message boxes are recorded here instead of being shown. Replies queued in `answers` are used
    // by question boxes. Clicks commented "answered Yes" queue no reply.
    std::unique_ptr<MessagesRecorder> rec;
    // Counts how many times the window asked its type question through the hook set in abrir().
    // Edits that store expect 1; cancelled or refused edits expect 0.
    int perguntasTipo = 0;

    // Builds the window on the fixture's data module and the shared state. It replaces the type
    // question with a hook that counts the call and answers true, so no dialog blocks. It then
    // shows the window, so visibility and painted-pixel checks work.
    std::unique_ptr<TfrmConsulta> abrir()
    {
        auto c = std::make_unique<TfrmConsulta>(*base->dm, *estado);
        c->perguntarTipo = [this](QWidget *) -> std::optional<bool> {
            ++perguntasTipo;
            return true;
        };
        c->show();
        return c;
    }

    // Collects the Avaliacao number of every row in the list model, in row order. Filtering,
    // deleting and re-reading are all checked by comparing this list.
    static QList<int> numeros(TfrmConsulta &c)
    {
        QList<int> r;
        for (int i = 0; i < c.consulta().avaliacoes().rowCount(); ++i)
            r << c.consulta().avaliacoes().avaliacao(i)->Avaliacao;
        return r;
    }

    // Sets the list's current index to column 0 of `linha`. The window follows the change of
    // current row, as the samples grid does in colunasDaEsteiraEDoCiclo.
    static void selecionar(TfrmConsulta &c, int linha)
    {
        c.dbAvaliacoes()->setCurrentIndex(c.dbAvaliacoes()->model()->index(linha, 0));
    }

private slots:
    // Runs before each test function, so no test sees another's criteria, loaded samples or
    // messages. cleanup() releases the three objects in the reverse of this order.
    void init()
    {
        base = std::make_unique<FixtureConsulta>();
        estado = std::make_unique<AvaliacaoCorrente>();
        rec = std::make_unique<MessagesRecorder>(true);
        perguntasTipo = 0;
    }
    void cleanup()
    {
        rec.reset();
        estado.reset();
        base.reset();
    }

    // Criterion row 2 with value " silva " is stored under "avMestreNomeAval" as "2SILVA": the row
    // index followed by the trimmed, uppercased value. After that, only evaluations 1 and 3 are
    // listed.
    void criterioPeloDialogoFiltraEColore()
    {
        base->tresAvaliacoes();
        auto c = abrir();
        const int nome = ModeloAvaliacoes::colunaDoCampo("NomeAval");
        responderCriterio(2, " silva ", &TfrmCriterios::btConfirmar);
        // Emitting the header's sectionClicked signal stands in for a user click on the column
        // title.
        c->dbAvaliacoes()->horizontalHeader()->sectionClicked(nome);
        QCOMPARE(base->dm->SelectionCriteria.value("avMestreNomeAval"), QStringLiteral("2SILVA"));
        QCOMPARE(numeros(*c), (QList<int>{1, 3}));

        // Reopened on that column, the dialog shows the stored criterion.
        quandoAbrir<TfrmCriterios>([](TfrmCriterios *d) {
            // The dialog must come back filled from the stored "2SILVA": field "Avaliado", the
            // "Contem" row and value "SILVA". Cancelling here leaves the list unchanged.
            QCOMPARE(d->windowTitle(), QStringLiteral("Critério de Seleção"));
            QCOMPARE(d->campo()->text(), QStringLiteral("Avaliado"));
            QCOMPARE(d->criter()->currentItem()->text(), QStringLiteral("Contem"));
            QCOMPARE(d->valorEdit()->text(), QStringLiteral("SILVA"));
            d->btCancelar()->click();
        });
        c->dbAvaliacoesTitleClick(nome);
        QCOMPARE(numeros(*c), (QList<int>{1, 3}));

        // A criterion on another column: the first column is marked as well.
        const int peso = ModeloAvaliacoes::colunaDoCampo("Peso");
        responderCriterio(0, "70", &TfrmCriterios::btConfirmar);
        c->dbAvaliacoesTitleClick(peso);
        // With any criterion active, column 0 and the criterion's own column take this background
        // in every row. A column without a criterion, such as Sexo, returns no background role at
        // all.
        const QColor amarelo(255, 255, 206);
        QAbstractItemModel *m = c->dbAvaliacoes()->model();
        QCOMPARE(m->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), amarelo);
        QCOMPARE(m->index(0, peso).data(Qt::BackgroundRole).value<QBrush>().color(), amarelo);
        QVERIFY(!m->index(0, ModeloAvaliacoes::colunaDoCampo("Sexo"))
                     .data(Qt::BackgroundRole)
                     .isValid());
        // On the selected row as well: the mark shows even when one row is left.
        QVERIFY(c->dbAvaliacoes()->selectionModel()->isRowSelected(0));
        // Painted pixels are checked, not only model data, because the selected row's highlight
        // could cover the model's background. Sampling 3 pixels in from the cell's left edge reads
        // the fill.
        const QRect celula = c->dbAvaliacoes()->visualRect(m->index(0, 0));
        const QImage tela = c->dbAvaliacoes()->viewport()->grab().toImage();
        QCOMPARE(tela.pixelColor(celula.left() + 3, celula.center().y()), amarelo);

        // Clearing the value and cancelling removes the name's criterion.
        responderCriterio(2, "", &TfrmCriterios::btCancelar);
        c->dbAvaliacoesTitleClick(nome);
        QVERIFY(!base->dm->SelectionCriteria.contains("avMestreNomeAval"));
        QCOMPARE(numeros(*c), (QList<int>{1, 2, 3}));
        QCOMPARE(m->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), amarelo);

        // Closing empties the criteria: the next opening shows every evaluation.
        c.reset();
        QVERIFY(base->dm->SelectionCriteria.isEmpty());
        c = abrir();
        QCOMPARE(numeros(*c), (QList<int>{1, 2, 3}));
        QVERIFY(!c->dbAvaliacoes()->model()->index(0, 0).data(Qt::BackgroundRole).isValid());
    }

    // "Idade ≥ ABC" is no number: the window says so and the list stays as it was, the earlier
    // criterion of the column kept.
    void criterioQueNaoEhNumeroAvisa()
    {
        // A first numeric criterion on Idade (row 3, "30") is stored as "330" and produces no
        // message, which gives a baseline for the refused one.
        base->tresAvaliacoes();
        auto c = abrir();
        const int idade = ModeloAvaliacoes::colunaDoCampo("Idade");
        responderCriterio(3, "30", &TfrmCriterios::btConfirmar);
        c->dbAvaliacoesTitleClick(idade);
        const QList<int> antes = numeros(*c);
        QVERIFY(!antes.isEmpty());
        QVERIFY(rec->messages.isEmpty());

        // The refused value appears uppercased as "ABC" in the message. The stored "330" and the
        // listed rows stay exactly as before.
        responderCriterio(3, "abc", &TfrmCriterios::btConfirmar);
        c->dbAvaliacoesTitleClick(idade);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("O critério de Idade compara números "
                                                          "inteiros: \"ABC\" não é um número "
                                                          "inteiro.")});
        QCOMPARE(numeros(*c), antes);
        QCOMPARE(base->dm->SelectionCriteria.value("avMestreIdade"), QStringLiteral("330"));
    }

    // Which columns of the samples grid are hidden depends on the selected evaluation. The first
    // evaluation hides 0 and 4–8; the second hides only 0 and 3, and its column 2 gets "(Km/h)" as
    // the second title line.
    void colunasDaEsteiraEDoCiclo()
    {
        base->tresAvaliacoes();
        auto c = abrir();
        GradeAmostras *g = c->dbResultados();
        // Gathers the hidden column indices in ascending order, so they can be compared as exact
        // lists.
        const auto ocultas = [g] {
            QList<int> r;
            for (int col = 0; col < g->model()->columnCount(); ++col)
                if (g->isColumnHidden(col))
                    r << col;
            return r;
        };
        QCOMPARE(ocultas(), (QList<int>{0, 4, 5, 6, 7, 8}));
        selecionar(*c, 1);
        QCOMPARE(ocultas(), (QList<int>{0, 3}));
        QCOMPARE(g->model()->headerData(2, Qt::Horizontal, ModeloAmostras::PapelTitulo2).toString(),
                 QStringLiteral("(Km/h)"));
        // Evaluation 2 has 21 samples in the fixture. The header height must equal
        // CabecalhoDuasLinhas::Altura so that both title lines fit.
        QCOMPARE(g->model()->rowCount(), 21);
        QCOMPARE(g->horizontalHeader()->height(), CabecalhoDuasLinhas::Altura);
    }

    // A title click on the Tempo column neither opens the viewer nor loads samples, so
    // avaliacaoCarregada stays 0.
    void tituloDasAmostrasGraficaAVariavel()
    {
        base->tresAvaliacoes();
        auto c = abrir();
        TfrmVisuGrafico *visu = c->visuGrafico();
        c->dbResultados()->horizontalHeader()->sectionClicked(ModeloAmostras::ColunaTempo);
        QVERIFY(!visu->isVisible()); // "Tempo" does nothing
        QCOMPARE(c->consulta().avaliacaoCarregada(), 0);

        // Column 14 charts heart rate. The series is checked through its code 13, its colour and
        // its "%6.0f" format, and evaluation 1's samples become the loaded ones.
        c->dbResultados()->horizontalHeader()->sectionClicked(14); // " FC"
        QVERIFY(visu->isVisible());
        QVERIFY(!visu->lbAguarde->isVisible());
        const Texy &fc = visu->grafico().YAxis.Series[1];
        QCOMPARE(int(fc.Code), 13);
        QCOMPARE(fc.Color, CorGrafico::FC);
        QCOMPARE(fc.ValueFormat, QStringLiteral("%6.0f"));
        QCOMPARE(visu->grafico().Title, QStringLiteral("FC (bpm)"));
        QCOMPARE(c->consulta().avaliacaoCarregada(), 1);

        // A second chart of the same evaluation uses the samples already in the record.
        TDados &dados = estado->dados();
        // Planting 999 in a sample shows whether the next chart reloads. If the value survives the
        // VE chart, the samples of the evaluation already loaded were reused; if it vanishes after
        // switching to evaluation 2, that evaluation's samples were read in.
        dados.Amostras[1].VE = 999;
        c->dbResultadosTitleClick(9); // VE
        QCOMPARE(dados.Amostras[1].VE, 999.0);
        QCOMPARE(visu->grafico().Title, QStringLiteral("VE  (l/min)"));
        // Another evaluation loads its own.
        selecionar(*c, 1);
        c->dbResultadosTitleClick(2);
        QCOMPARE(c->consulta().avaliacaoCarregada(), 2);
        QCOMPARE(visu->grafico().Title, QStringLiteral("Carga (Km/h)"));
        QVERIFY(dados.Amostras[1].VE != 999.0);
    }

    void teclasDaGradeDeAmostras()
    {
        // With 3 samples, Return and Enter each move one row down. Neither Return nor Down moves
        // past the last row. Insert and Delete neither add nor remove rows, and they raise no
        // message.
        base->avaliacao({.amostras = 3});
        auto c = abrir();
        GradeAmostras *g = c->dbResultados();
        g->setFocus();
        QCOMPARE(g->linhaAtual(), 0);
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(g->linhaAtual(), 1);
        QTest::keyClick(g, Qt::Key_Enter);
        QCOMPARE(g->linhaAtual(), 2);
        QTest::keyClick(g, Qt::Key_Return); // on the last sample: stays
        QTest::keyClick(g, Qt::Key_Down);
        QCOMPARE(g->linhaAtual(), 2);
        QTest::keyClick(g, Qt::Key_Insert);
        QTest::keyClick(g, Qt::Key_Delete);
        QCOMPARE(g->model()->rowCount(), 3);
        QVERIFY(rec->messages.isEmpty());
    }

    // With no evaluations, every action button is off and only Fechar stays on. Delete on the list
    // does nothing silently, while a sample title click gives the "Erro" box and opens no chart.
    void listaVaziaDesligaOsBotoes()
    {
        auto c = abrir();
        for (QWidget *b :
             QList<QWidget *>{c->btImprimir(), c->btExportarExcel(), c->btExportarTexto(),
                              c->btExcluir(), c->btEditarAvaliacao(), c->btEditarDados()})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        QVERIFY(!c->btExcluirRegistros()->isEnabled());
        QVERIFY(c->btFechar()->isEnabled());
        QTest::keyClick(c->dbAvaliacoes(), Qt::Key_Delete);
        QVERIFY(rec->messages.isEmpty());
        c->dbResultadosTitleClick(14);
        QCOMPARE(rec->last().text,
                 QStringLiteral("Pelo menos uma avaliação deve ser selecionada!"));
        QCOMPARE(rec->last().caption, QStringLiteral("Erro"));
        QVERIFY(!c->visuGrafico()->isVisible());
    }

    // With one evaluation, every action button is on. The progress window already exists, hidden
    // and set to stay on top, and the save dialog starts in an exports folder that exists.
    void botoesComAvaliacoes()
    {
        base->avaliacao({});
        auto c = abrir();
        QVERIFY(c->btExcluir()->isEnabled());
        QVERIFY(c->btEditarAvaliacao()->isEnabled());
        QVERIFY(c->btEditarDados()->isEnabled());
        // Print and the two exports are the browser's own commands.
        QVERIFY(c->btImprimir()->isEnabled());
        QVERIFY(c->btExportarTexto()->isEnabled());
        QVERIFY(c->btExportarExcel()->isEnabled());
        QCOMPARE(c->btImprimir()->toolTip(), QStringLiteral("Imprimir Avaliação..."));
        QVERIFY(QDir(c->pastaExportados()).exists());
        // The progress window the print and export use, kept by the browser.
        QCOMPARE(c->progBar()->windowTitle(), QStringLiteral("Gerando gráfico..."));
        QVERIFY(c->progBar()->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!c->progBar()->isVisible());
        QCOMPARE(c->dSalvar()->directory(), QDir(c->pastaExportados()));
    }

    // btImprimir()->click() blocks in the modal preview, so a 20 ms timer polls for the preview
    // instead of using a single-shot call.
    void imprimirMostraAPreviaDaAvaliacaoAtual()
    {
        base->tresAvaliacoes();
        auto c = abrir();
        selecionar(*c, 1);
        const int numero = c->consulta().avaliacaoAtual()->Avaliacao;
        QString titulo;
        int paginas = 0;
        bool fecharLigado = true;
        // The preview opens after the progress window has gone; it is read, then closed.
        QTimer vigia;
        QElapsedTimer relogio;
        relogio.start();
        connect(&vigia, &QTimer::timeout, [&] {
            auto *previa = qobject_cast<TfrmPreviaRelatorio *>(QApplication::activeModalWidget());
            // Polling continues while no preview is open, or while the progress window is still
            // visible and less than 20000 ms have passed. Past that limit, the preview is read
            // anyway.
            if (!previa || (c->progBar()->isVisible() && relogio.elapsed() < 20000))
                return;
            vigia.stop();
            titulo = previa->windowTitle();
            paginas = previa->visualizacao()->pageCount();
            // Fechar is sampled while the preview is open: it must be off during printing and back
            // on once the preview is closed.
            fecharLigado = c->btFechar()->isEnabled();
            // Rejecting the preview ends its modal loop, so click() returns and the checks below
            // run.
            previa->reject();
        });
        vigia.start(20);
        c->btImprimir()->click();
        // The title is "Ventrix-Avaliação" followed by the number of the selected evaluation, 2
        // here.
        QCOMPARE(titulo, QStringLiteral("Ventrix-Avaliação%1").arg(numero));
        QCOMPARE(paginas, 3); // results, charts, one page of 21 samples
        QVERIFY(!fecharLigado);
        QVERIFY(c->btFechar()->isEnabled());
        // The samples were loaded as a chart loads them: the next chart of this evaluation
        // reuses them.
        QCOMPARE(c->consulta().avaliacaoCarregada(), numero);
        QCOMPARE(estado->dados().NumAmostras, 21);
        QVERIFY(!c->progBar()->isVisible());
        QCOMPARE(c->progBar()->windowTitle(), QStringLiteral("Gerando gráfico..."));
        QVERIFY(rec->messages.isEmpty());
    }

    // Delete on the list asks about the current evaluation. The queued false answers No, so
    // nothing changes. The button then asks again with no reply queued, and the deletion goes
    // through.
    void excluirPerguntaEExclui()
    {
        base->tresAvaliacoes();
        auto c = abrir();
        selecionar(*c, 1);
        rec->answers << false;
        QTest::keyClick(c->dbAvaliacoes(), Qt::Key_Delete);
        QCOMPARE(rec->last().text, QStringLiteral("Deseja realmente Excluir a Avaliação 2?"));
        QCOMPARE(rec->last().kind, MessageKind::Question);
        QCOMPARE(numeros(*c), (QList<int>{1, 2, 3}));
        c->btExcluir()->click(); // answered Yes
        QCOMPARE(numeros(*c), (QList<int>{1, 3}));
        // After the deletion, the current row is 0 and evaluation 2's samples are gone from
        // avdados. The samples grid shows the 21 samples of the row that became current.
        QCOMPARE(c->dbAvaliacoes()->linhaAtual(), 0);
        QCOMPARE(base->contar("SELECT COUNT(*) FROM avdados WHERE Avaliacao = 2"), 0);
        QCOMPARE(c->dbResultados()->model()->rowCount(), 21);
    }

    void exclusaoSemCompactarAvisaQueExcluiu()
    {
        base->tresAvaliacoes();
        auto c = abrir();
        selecionar(*c, 1);
        // A read still in progress on the same connection: SQLite refuses to compact then.
        QSqlQuery leitura(base->dm->database().conexao());
        leitura.setForwardOnly(true);
        QVERIFY(leitura.exec(QStringLiteral("SELECT Avaliacao FROM avmestre")) && leitura.next());
        c->btExcluir()->click(); // answered Yes
        // The read is finished only after the click, so it is still open during the whole
        // deletion.
        leitura.finish();
        QCOMPARE(rec->last().kind, MessageKind::Warning);
        QVERIFY2(rec->last().text.startsWith(MsgConsulta::ExcluidaSemCompactar(2, QString())),
                 qPrintable(rec->last().text));
        QCOMPARE(rec->count(MessageKind::Error), 0);
        QCOMPARE(numeros(*c), (QList<int>{1, 3}));
        QCOMPARE(base->contar("SELECT COUNT(*) FROM avmestre WHERE Avaliacao = 2"), 0);
    }

    void editarAvaliacaoRecalculaEMostra()
    {
        base->tresAvaliacoes();
        // The evaluator is set before the window opens, so the dialog's evaluator box and the
        // stored Avaliador can be checked against "BIA".
        estado->AvaliadorAtual = QStringLiteral("BIA");
        // A copy of the program's protocol, kept to show that editing an evaluation does not leave
        // the evaluation's protocol in the shared state.
        const TProtocolo protocoloAntes = estado->protocolo();
        auto c = abrir();
        const int vo2 = ModeloAvaliacoes::colunaDoCampo("VO2Maximo");
        const QString antes = c->dbAvaliacoes()->model()->index(0, vo2).data().toString();
        quandoAbrir<TfrmEditarAvaliacao>([this](TfrmEditarAvaliacao *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Editar Avaliação"));
            QCOMPARE(d->cpAvaliacao->text(), QStringLiteral("1"));
            QCOMPARE(d->cpData->text(), QStringLiteral("05/03/2008"));
            QCOMPARE(d->cpAvaliador->text(), QStringLiteral("BIA"));
            QCOMPARE(d->cpNome->currentText(), QStringLiteral("MARIA DA SILVA"));
            QCOMPARE(d->cpGrupo->currentText(), QStringLiteral("INDIVIDUAL"));
            QCOMPARE(d->cpTemporada->count(), 0);
            // Weight is shown with one decimal and a decimal comma, 70 → "70,0". Edit mode is on
            // only while the dialog is open.
            QCOMPARE(d->cpPeso->text(), QStringLiteral("70,0"));
            QVERIFY(estado->ModoEdicao);
            d->cpPeso->setText(QStringLiteral("90"));
            d->btSalvarClick();
        });
        c->btEditarAvaliacao()->click();
        // Saving asks the type question once through the hook and reports success. Afterwards edit
        // mode is off and the list is enabled again.
        QCOMPARE(perguntasTipo, 1);
        QVERIFY(rec->contains(QStringLiteral("Avaliação 1 foi salva com sucesso!")));
        QVERIFY(!estado->ModoEdicao);
        QVERIFY(c->dbAvaliacoes()->isEnabled());
        QCOMPARE(estado->AvaliadorAtual, QStringLiteral("BIA"));
        // The grid shows the recomputed row at once; the record keeps the program's protocol.
        const QString depois = c->dbAvaliacoes()->model()->index(0, vo2).data().toString();
        QVERIFY2(depois != antes, qPrintable(antes + " -> " + depois));
        QCOMPARE(c->dbAvaliacoes()
                     ->model()
                     ->index(0, ModeloAvaliacoes::colunaDoCampo("Peso"))
                     .data()
                     .toString(),
                 QStringLiteral("90,0"));
        QCOMPARE(base->dm->avaliacao(1)->Avaliador, QStringLiteral("BIA"));
        QCOMPARE(estado->protocolo().Protocolo, protocoloAntes.Protocolo);
        QCOMPARE(estado->protocolo().UnidCarga, protocoloAntes.UnidCarga);
        // Evaluation 1's samples stay loaded after the edit, so the next chart of it reuses them.
        QCOMPARE(c->consulta().avaliacaoCarregada(), 1);
    }

    // "Editar Avaliação" refuses a weight no person has, naming the range; nothing is stored.
    void edicaoRecusaPesoImplausivel()
    {
        // A weight of 99999999 is refused with the 10–300 kg message and the dialog stays open, so
        // the test cancels it. No type question is asked, and Peso stays 70.
        base->tresAvaliacoes();
        auto c = abrir();
        quandoAbrir<TfrmEditarAvaliacao>([this](TfrmEditarAvaliacao *d) {
            d->cpPeso->setText(QStringLiteral("99999999"));
            d->btSalvarClick();
            QVERIFY(d->isVisible());
            QCOMPARE(rec->last().text, QStringLiteral("O Peso deve estar entre 10 e 300 kg!"));
            d->btCancelar->click();
        });
        c->btEditarAvaliacao()->click();
        QCOMPARE(perguntasTipo, 0);
        QCOMPARE(base->dm->avaliacao(1)->Peso, 70.0);
    }

    void gruposNaEdicao()
    {
        base->tresAvaliacoes();
        // Adds group code 2, "EQUIPE" season 2009, next to code 1, "EQUIPE" 2008, which evaluation
        // 2 uses.
        base->grupo(2, QStringLiteral("EQUIPE"), QStringLiteral("2009"));
        auto c = abrir();
        selecionar(*c, 1); // group 1, EQUIPE 2008
        quandoAbrir<TfrmEditarAvaliacao>([this](TfrmEditarAvaliacao *d) {
            // The stored group by name, no season; the record keeps the stored code.
            QCOMPARE(d->cpGrupo->currentText(), QStringLiteral("EQUIPE"));
            QCOMPARE(d->cpTemporada->count(), 0);
            QCOMPARE(estado->dados().Grupo, 1);
            // Choosing EQUIPE again fills both seasons. Picking 2009 switches the record to code
            // 2, and choosing INDIVIDUAL empties the seasons.
            d->cpGrupo->setCurrentText(QStringLiteral("EQUIPE"));
            d->cpGrupoChange();
            QCOMPARE(d->cpTemporada->count(), 2);
            d->cpTemporada->setCurrentText(QStringLiteral("2009"));
            d->cpTemporadaChange();
            QCOMPARE(estado->dados().Grupo, 2);
            d->cpGrupo->setCurrentText(QStringLiteral("INDIVIDUAL"));
            d->cpGrupoChange();
            QCOMPARE(d->cpTemporada->count(), 0);
            // Choosing by nickname leaves the height box as it is.
            d->cpAltura->setText(QStringLiteral("1,99"));
            d->cpApelido->setCurrentText(QStringLiteral("MARI"));
            d->cpApelidoChange();
            QCOMPARE(d->cpNome->currentText(), QStringLiteral("MARIA DA SILVA"));
            QCOMPARE(d->cpAltura->text(), QStringLiteral("1,99"));
            d->btSalvarClick();
        });
        c->btEditarAvaliacao()->click();
        // The stored row has group 0, from the last choice (INDIVIDUAL), and person 1. Its height
        // is 1.65 from the person's registry, not the 1,99 typed in the box.
        const AvMestreLinha l = *base->dm->avaliacao(2);
        QCOMPARE(l.Grupo, 0);
        QCOMPARE(l.Avaliado, 1);
        QCOMPARE(l.Altura, 1.65); // the person's own height, looked up
    }

    void cancelarEdicaoNaoGravaNada()
    {
        base->tresAvaliacoes();
        auto c = abrir();
        // Cancelling stores nothing: no type question, weight 70, edit mode off, and no samples
        // loaded.
        quandoAbrir<TfrmEditarAvaliacao>([](TfrmEditarAvaliacao *d) {
            d->cpPeso->setText(QStringLiteral("90"));
            d->btCancelar->click();
        });
        c->btEditarAvaliacao()->click();
        QCOMPARE(perguntasTipo, 0);
        QCOMPARE(base->dm->avaliacao(1)->Peso, 70.0);
        QVERIFY(!estado->ModoEdicao);
        QCOMPARE(c->consulta().avaliacaoCarregada(), 0);
    }

    void editarDadosMantemOCabecalho()
    {
        base->tresAvaliacoes();
        auto c = abrir();
        selecionar(*c, 1);
        const AvMestreLinha antes = *base->dm->avaliacao(2);
        // The threshold window opens in edit mode, showing the stored FCLimiar. Confirming answers
        // Yes to both of its questions.
        quandoAbrir<TfrmFCLimiar>([antes](TfrmFCLimiar *e) {
            QVERIFY(e->modoEdicao());
            QCOMPARE(e->cpFCLimiar()->text(), QString::number(antes.FCLimiar));
            e->btConfirmarClick(); // "Salvar alterações na Tabela?", "Salvar Avaliação?": Yes
        });
        c->btEditarDados()->click();
        QCOMPARE(perguntasTipo, 1);
        QVERIFY(rec->contains(QStringLiteral("Avaliação 2 foi salva com sucesso!")));
        // Header fields such as age, sex, evaluator, protocol and heart-rate acquisition stay as
        // stored. VO2Maximo is recomputed from the samples, and the list keeps row 1 current.
        const AvMestreLinha depois = *base->dm->avaliacao(2);
        QCOMPARE(depois.Idade, antes.Idade);
        QCOMPARE(depois.Sexo, antes.Sexo);
        QCOMPARE(depois.Avaliador, antes.Avaliador);
        QCOMPARE(depois.Protocolo, antes.Protocolo);
        QCOMPARE(depois.AquisicaoFC, antes.AquisicaoFC);
        QCOMPARE(depois.TipoErgometro, TextoEsteira);
        QVERIFY(depois.VO2Maximo != antes.VO2Maximo); // recomputed from the samples
        QCOMPARE(c->dbAvaliacoes()->linhaAtual(), 1);
    }

    // Evaluation 2 changed by another station after the browser read it: deleting it or saving
    // its edit is refused with the message, nothing is written and the list shows what is stored.
    void alteradaEmOutraEstacaoRecusadaEListaRelida_data()
    {
        // Row "delete" (true) covers deletion; row "edit" (false) covers saving an edit.
        QTest::addColumn<bool>("exclusao");
        QTest::newRow("delete") << true;
        QTest::newRow("edit") << false;
    }
    void alteradaEmOutraEstacaoRecusadaEListaRelida()
    {
        QFETCH(bool, exclusao);
        base->tresAvaliacoes();
        auto c = abrir();
        selecionar(*c, 1);
        // Changing row 2 directly in the database after the window read the list plays the other
        // station's change. finish() releases the query before the window writes.
        QSqlQuery q(base->dm->database().conexao());
        QVERIFY(q.exec("UPDATE avmestre SET VO2Maximo = 61.5 WHERE Avaliacao = 2"));
        q.finish();
        if (exclusao) {
            c->btExcluir()->click(); // answered Yes
        } else {
            quandoAbrir<TfrmEditarAvaliacao>([](TfrmEditarAvaliacao *d) {
                d->cpPeso->setText(QStringLiteral("90"));
                d->btSalvarClick();
            });
            c->btEditarAvaliacao()->click();
            QVERIFY(!estado->ModoEdicao);
        }
        // Both paths end with the same Error, MsgAlteradaEmOutraEstacao(2, exclusao). The list is
        // read again: it shows 61,5, keeps row 1 current and stays enabled, while weight 70 and
        // all 21 samples remain stored.
        QCOMPARE(rec->last().kind, MessageKind::Error);
        QCOMPARE(rec->last().text, MsgAlteradaEmOutraEstacao(2, exclusao));
        QCOMPARE(numeros(*c), (QList<int>{1, 2, 3}));
        QCOMPARE(c->dbAvaliacoes()->linhaAtual(), 1);
        QCOMPARE(c->dbAvaliacoes()
                     ->model()
                     ->index(1, ModeloAvaliacoes::colunaDoCampo("VO2Maximo"))
                     .data()
                     .toString(),
                 QStringLiteral("61,5"));
        QVERIFY(c->dbAvaliacoes()->isEnabled());
        QCOMPARE(base->dm->avaliacao(2)->Peso, 70.0);
        QCOMPARE(base->contar("SELECT COUNT(*) FROM avdados WHERE Avaliacao = 2"), 21);
    }

    void avaliacaoDeUmaAmostraNaoAbreEdicao()
    {
        // An evaluation with a single sample makes both edit buttons refuse with an Error each
        // ("única amostra"). Edit mode is never entered, and the list stays enabled.
        base->avaliacao({.amostras = 1});
        auto c = abrir();
        c->btEditarDados()->click();
        QCOMPARE(rec->count(MessageKind::Error), 1);
        QVERIFY(rec->last().text.contains(QStringLiteral("única amostra")));
        c->btEditarAvaliacao()->click();
        QCOMPARE(rec->count(MessageKind::Error), 2);
        QVERIFY(!estado->ModoEdicao);
        QVERIFY(c->dbAvaliacoes()->isEnabled());
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot, with init and cleanup around
// each one. The .moc include is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestJanelaConsulta)
#include "tst_janela_consulta.moc"
