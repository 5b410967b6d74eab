// Person and group windows over a real database: the record dialogs' checks and writes, codes of
// new rows, refused deletes, group 0, the grid keys and the search.
#include "core/format.h"
#include "registry/cadastros.h"
#include "registry/ui/frm_cad_avaliados.h"
#include "registry/ui/frm_novo_avaliado.h"
#include "registry/ui/frm_novo_grupo.h"
#include "registry/ui/frm_novo_protocolo.h"
#include "support/base_temporaria.h"
#include "support/messages_recorder.h"
#include "support/quando_abrir.h"
#include "widgets/caixa_texto.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>

// Drives the real dialogs and registry windows over a data module on a temporary folder;
// MessagesRecorder records every message shown (text, caption, kind) and answers the questions
// from its queue of answers.
class TstJanelasCadastro : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls init before each test function and before each data row, so every case starts
    // with a new database and an empty recorder.
    void init();
    void cleanup();
    void dialogoAvaliadoValida_data();
    void dialogoAvaliadoValida();
    void dataInvalidaAoSair();
    void criarNovoAvaliadoGravaComProximoCodigo();
    void criarNovoCanceladoNaoGrava();
    void alterarAvaliadoMostraEGrava();
    void criarNovoGrupo();
    void criarNovoSemCodigoLegivelNaoAbre_data();
    void criarNovoSemCodigoLegivelNaoAbre();
    void exclusaoRecusadaComAvaliacoes_data();
    void exclusaoRecusadaComAvaliacoes();
    void exclusaoConfirmada();
    void grupoZeroProtegido();
    void teclasDaGrade();
    void buscaNaJanela();
    void caixaDeBuscaEmPortuguesComTituloInteiro();

private:
    std::unique_ptr<BaseTemporaria> base;
    std::unique_ptr<MessagesRecorder> rec;
};

void TstJanelasCadastro::init()
{
    base = std::make_unique<BaseTemporaria>();
    rec = std::make_unique<MessagesRecorder>();
}

void TstJanelasCadastro::cleanup()
{
    // The recorder is released before the database, the reverse of the order they were made in.
    rec.reset();
    base.reset();
}

// Fills every field the person dialog requires; sex index 0 is saved as "F", as the accepted case
// below checks.
static void preencher(TfrmNovoAvaliado &d, const QString &altura)
{
    d.cpNome->setText(QStringLiteral("MARIA SILVA"));
    d.cpNascimento->setText(QStringLiteral("15/03/1990"));
    d.cpSexo->setCurrentIndex(0);
    d.cpAltura->setText(altura);
}

// An empty mensagem means the input is accepted; caption is the message box title: "Erro" for a
// height out of range, "Atenção" for a missing one.
void TstJanelasCadastro::dialogoAvaliadoValida_data()
{
    QTest::addColumn<QString>("altura");
    QTest::addColumn<QString>("mensagem"); // empty: accepted
    QTest::addColumn<QString>("caption");
    QTest::newRow("1,75") << "1,75"
                          << ""
                          << "";
    QTest::newRow("0,9") << "0,9"
                         << "A Altura informada não é válida!"
                         << "Erro";
    QTest::newRow("3,5") << "3,5"
                         << "A Altura informada não é válida!"
                         << "Erro";
    QTest::newRow("vazia") << ""
                           << "A Altura deve ser informada!"
                           << "Atenção";
}

void TstJanelasCadastro::dialogoAvaliadoValida()
{
    QFETCH(QString, altura);
    QFETCH(QString, mensagem);
    QFETCH(QString, caption);
    // The dialog is built but never shown, so btInserirClick runs its checks at once and no
    // quandoAbrir is needed.
    TfrmNovoAvaliado d(*base->dm);
    d.prepararNovo();
    preencher(d, altura);
    d.btInserirClick();
    if (mensagem.isEmpty()) {
        QVERIFY(rec->messages.isEmpty());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // On an empty table the first new person gets code 1.
        const auto linha = base->dm->avaliado(1);
        QVERIFY(linha);
        QCOMPARE(linha->Altura, 1.75);
        QCOMPARE(linha->Sexo, QStringLiteral("F"));
        QCOMPARE(linha->Nascimento, QDate(1990, 3, 15));
        return;
    }
    QCOMPARE(rec->messages.size(), 1);
    QCOMPARE(rec->last().text, mensagem);
    QCOMPARE(rec->last().caption, caption);
    // The dialog's result is still the default Rejected, and the empty list of people shows that
    // nothing was written.
    QCOMPARE(d.result(), int(QDialog::Rejected)); // still open, nothing written
    QVERIFY(base->dm->avaliados().isEmpty());
}

// The focus-out event is sent straight to the date field to start the check that runs on leaving
// it.
void TstJanelasCadastro::dataInvalidaAoSair()
{
    TfrmNovoAvaliado d(*base->dm);
    d.prepararNovo();
    d.cpNascimento->setText(QStringLiteral("31/02/1990"));
    QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(d.cpNascimento, &saida);
    QCOMPARE(rec->messages.size(), 1);
    QCOMPARE(rec->last().text, QStringLiteral("A data informada não é válida!"));
    QCOMPARE(rec->last().kind, MessageKind::Error);
    // A birth date after today is just as invalid.
    d.cpNascimento->setText(Formato::data(QDate::currentDate().addYears(1)));
    QApplication::sendEvent(d.cpNascimento, &saida);
    QCOMPARE(rec->messages.size(), 2);
    QCOMPARE(rec->last().text, QStringLiteral("A data informada não é válida!"));
    // An empty date is not checked on leaving (it is asked for on confirm).
    d.cpNascimento->clear();
    QApplication::sendEvent(d.cpNascimento, &saida);
    QCOMPARE(rec->messages.size(), 2);
    // With a name given, the missing birth date is the failure reported on confirm.
    d.cpNome->setText(QStringLiteral("X"));
    d.btInserirClick();
    QCOMPARE(rec->last().text, QStringLiteral("A Data de Nascimento deve ser informada!"));
}

// Codes 1, 2 and 7 exist, so the dialog proposes 8, one past the highest code, and not the first
// free gap.
void TstJanelasCadastro::criarNovoAvaliadoGravaComProximoCodigo()
{
    base->avaliado(1, QStringLiteral("A"));
    base->avaliado(2, QStringLiteral("B"));
    base->avaliado(7, QStringLiteral("C"));
    // The action is set up first because criarNovo shows the dialog modally and returns only once
    // the dialog is closed.
    quandoAbrir<TfrmNovoAvaliado>([](TfrmNovoAvaliado *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Novo Avaliado"));
        QCOMPARE(d->btInserir->text(), QStringLiteral("&Inserir"));
        QCOMPARE(d->cpAvaliado->text(), QStringLiteral("8"));
        // No sex is chosen beforehand: the combo starts at index -1.
        QCOMPARE(d->cpSexo->currentIndex(), -1);
        preencher(*d, QStringLiteral("1,62"));
        d->cpApelido->setText(QStringLiteral("MARI"));
        d->btInserirClick();
    });
    int codigo = 0;
    QVERIFY(TfrmNovoAvaliado::criarNovo(*base->dm, nullptr, &codigo));
    // criarNovo reports the code it wrote through its out pointer.
    QCOMPARE(codigo, 8);
    QCOMPARE(base->dm->avaliado(8)->Apelido, QStringLiteral("MARI"));
}

// A cancelled dialog makes criarNovo return false and leave the out code as it was (-1).
void TstJanelasCadastro::criarNovoCanceladoNaoGrava()
{
    quandoAbrir<TfrmNovoGrupo>([](TfrmNovoGrupo *d) {
        d->cpNome->setText(QStringLiteral("EQUIPE"));
        d->btCancelar->click();
    });
    int codigo = -1;
    QVERIFY(!TfrmNovoGrupo::criarNovo(*base->dm, nullptr, &codigo));
    QCOMPARE(codigo, -1);
    // A new database already holds group 0, so the count stays at 1.
    QCOMPARE(base->dm->grupos().size(), 1); // only group 0
}

// The dialog shows the row that BaseTemporaria::avaliado wrote, formatted: the date as
// day/month/year, the sex in full, the height with two decimals and a comma.
void TstJanelasCadastro::alterarAvaliadoMostraEGrava()
{
    base->avaliado(3, QStringLiteral("JOSE"));
    quandoAbrir<TfrmNovoAvaliado>([](TfrmNovoAvaliado *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Alterar Avaliado"));
        QCOMPARE(d->btInserir->text(), QStringLiteral("&Alterar"));
        QCOMPARE(d->cpNascimento->text(), QStringLiteral("01/01/1990"));
        QCOMPARE(d->cpSexo->currentText(), QStringLiteral("MASCULINO"));
        QCOMPARE(d->cpAltura->text(), QStringLiteral("1,80"));
        d->cpAltura->setText(QStringLiteral("1,81"));
        d->btInserirClick();
    });
    QVERIFY(TfrmNovoAvaliado::alterar(*base->dm, 3, nullptr));
    QCOMPARE(base->dm->avaliado(3)->Altura, 1.81);
    // Still one row: confirming in alter mode updates the row in place and inserts nothing.
    QCOMPARE(base->dm->avaliados().size(), 1);
}

// Only group 0 exists, so the new group gets code 1; the first confirm has no name, warns and
// leaves the dialog open, and the second one writes the name in upper case.
void TstJanelasCadastro::criarNovoGrupo()
{
    quandoAbrir<TfrmNovoGrupo>([](TfrmNovoGrupo *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Novo Grupo"));
        QCOMPARE(d->cpGrupo->text(), QStringLiteral("1"));
        d->btInserirClick();
        QCOMPARE(d->isVisible(), true); // name missing: still open
        d->cpNome->setText(QStringLiteral("seleção"));
        d->cpTemporada->setText(QStringLiteral("2008"));
        d->btInserirClick();
    });
    int codigo = 0;
    QVERIFY(TfrmNovoGrupo::criarNovo(*base->dm, nullptr, &codigo));
    // One message in all across the two clicks: the warning about the missing name.
    QCOMPARE(rec->texts(), QStringList{QStringLiteral("O Nome deve ser informado!")});
    QCOMPARE(codigo, 1);
    QCOMPARE(base->dm->grupo(1)->Nome, QStringLiteral("SELEÇÃO"));
}

// Each row names a table that is renamed away, so reading its next code fails.
void TstJanelasCadastro::criarNovoSemCodigoLegivelNaoAbre_data()
{
    QTest::addColumn<QString>("tabela");
    QTest::newRow("avaliado") << "avaliados";
    QTest::newRow("grupo") << "grupos";
    QTest::newRow("protocolo") << "protocolos";
}

// The next code cannot be read: the error is shown, no dialog opens and nothing is written.
void TstJanelasCadastro::criarNovoSemCodigoLegivelNaoAbre()
{
    QFETCH(QString, tabela);
    // The rename runs on the data module's own connection; finish releases the query before the
    // window code reads that table.
    QSqlQuery q(base->dm->database().conexao());
    QVERIFY2(q.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_fora").arg(tabela)),
             qPrintable(q.lastError().text()));
    q.finish();
    // A dialog that opens anyway is recorded and closed (this timer lives only in this test).
    bool abriu = false;
    // A timer with interval 0 fires on every pass of the event loop, including the loop of a modal
    // dialog, so a dialog that does show is recorded and rejected instead of blocking the test.
    QTimer vigia;
    connect(&vigia, &QTimer::timeout, [&abriu] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            abriu = true;
            d->reject();
        }
    });
    vigia.start(0);
    int codigo = -1;
    // The nested conditional picks the creator for the table; the "protocolos" row falls to the
    // last branch.
    const bool criado = tabela == QLatin1String("avaliados")
                            ? TfrmNovoAvaliado::criarNovo(*base->dm, nullptr, &codigo)
                        : tabela == QLatin1String("grupos")
                            ? TfrmNovoGrupo::criarNovo(*base->dm, nullptr, &codigo)
                            : TfrmNovoProtocolo::criarNovo(*base->dm, nullptr, &codigo);
    QVERIFY(!criado);
    QVERIFY(!abriu);
    QCOMPARE(codigo, -1);
    QCOMPARE(rec->messages.size(), 1);
    QCOMPARE(rec->last().kind, MessageKind::Error);
    // Only the start of the text is checked, because what follows the colon comes from the
    // database.
    QVERIFY2(
        rec->last().text.startsWith(
            QStringLiteral("Não foi possível obter o próximo código da tabela %1: ").arg(tabela)),
        qPrintable(rec->last().text));
}

void TstJanelasCadastro::exclusaoRecusadaComAvaliacoes_data()
{
    QTest::addColumn<bool>("grupo");
    QTest::newRow("avaliado") << false;
    QTest::newRow("grupo") << true;
}

void TstJanelasCadastro::exclusaoRecusadaComAvaliacoes()
{
    QFETCH(bool, grupo);
    base->avaliado(1, QStringLiteral("ANA"));
    base->grupo(1, QStringLiteral("EQUIPE"));
    base->protocolo(1, QStringLiteral("P"));
    // Evaluation 1 uses person 1, group 1 and protocol 1, so deleting the person or the group must
    // be refused.
    base->avaliacao(1, 1, 1, 1);
    std::unique_ptr<TfrmCadastro> janela;
    if (grupo)
        janela = std::make_unique<TfrmCadGrupos>(*base->dm);
    else
        janela = std::make_unique<TfrmCadAvaliados>(*base->dm);
    // The last row is taken: in the group window row 0 is group 0, so code 1 is last; codigoAtual
    // confirms that code 1 is current.
    janela->selecionarLinha(janela->linhas() - 1);
    QCOMPARE(janela->codigoAtual(), 1);
    // The queued answer is Yes to "Confirma a exclusão?", so the refusal is shown as the second
    // message.
    rec->answers << true;
    janela->btExcluirClick();
    QCOMPARE(rec->messages.size(), 2);
    QCOMPARE(rec->messages[0].text, QStringLiteral("Confirma a exclusão?"));
    QCOMPARE(rec->messages[0].kind, MessageKind::Question);
    QCOMPARE(rec->last().kind, MessageKind::Error);
    QCOMPARE(rec->last().text,
             grupo ? Cadastros::mensagemGrupoEmUso() : Cadastros::mensagemAvaliadoEmUso());
    QVERIFY(base->dm->avaliado(1));
    QVERIFY(base->dm->grupo(1));
}

// After the delete, code 2 is gone and code 1 stays, which shows that selected row 1 held code 2.
void TstJanelasCadastro::exclusaoConfirmada()
{
    base->avaliado(1, QStringLiteral("ANA"));
    base->avaliado(2, QStringLiteral("BIA"));
    TfrmCadAvaliados janela(*base->dm);
    janela.selecionarLinha(1);
    // With the answer No, nothing is deleted and no error is shown.
    rec->answers << false;
    janela.btExcluirClick();
    QCOMPARE(base->dm->avaliados().size(), 2); // No: nothing deleted
    rec->answers << true;
    janela.btExcluirClick();
    QCOMPARE(rec->count(MessageKind::Error), 0);
    QCOMPARE(base->dm->avaliados().size(), 1);
    QVERIFY(!base->dm->avaliado(2));
    // The grid is reloaded after the delete and shows the one remaining row.
    QCOMPARE(janela.linhas(), 1);
}

// On opening, group 0 is in row 0 and is current; Alterar and Excluir are disabled while it is
// current and enabled on any other row.
void TstJanelasCadastro::grupoZeroProtegido()
{
    base->grupo(1, QStringLiteral("EQUIPE"));
    TfrmCadGrupos janela(*base->dm);
    QCOMPARE(janela.codigoAtual(), 0);
    QVERIFY(!janela.btAlterar->isEnabled());
    QVERIFY(!janela.btExcluir->isEnabled());
    janela.selecionarLinha(1);
    QVERIFY(janela.btAlterar->isEnabled() && janela.btExcluir->isEnabled());
    janela.selecionarLinha(0);
    QVERIFY(!janela.btAlterar->isEnabled() && !janela.btExcluir->isEnabled());
    // The keys run the commands even with the buttons disabled, and group 0 still stays.
    QTest::keyClick(janela.dbCadastro, Qt::Key_Delete);
    QTest::keyClick(janela.dbCadastro, Qt::Key_Return);
    QVERIFY(rec->messages.isEmpty());
    QCOMPARE(base->dm->grupo(0)->Nome, QStringLiteral("INDIVIDUAL"));
}

// The grid's keys: Delete asks for confirmation (answered No here), Insert opens the new-person
// dialog, and Return opens the current row in the alter dialog.
void TstJanelasCadastro::teclasDaGrade()
{
    base->avaliado(1, QStringLiteral("ANA"));
    TfrmCadAvaliados janela(*base->dm);
    rec->answers << false;
    QTest::keyClick(janela.dbCadastro, Qt::Key_Delete);
    QCOMPARE(rec->texts(), QStringList{QStringLiteral("Confirma a exclusão?")});

    quandoAbrir<TfrmNovoAvaliado>([](TfrmNovoAvaliado *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Novo Avaliado"));
        QCOMPARE(d->cpAvaliado->text(), QStringLiteral("2"));
        preencher(*d, QStringLiteral("1,70"));
        d->btInserirClick();
    });
    // After the insert, the new row becomes current and its cells use the dialog's formats.
    QTest::keyClick(janela.dbCadastro, Qt::Key_Insert);
    QCOMPARE(janela.linhas(), 2);
    QCOMPARE(janela.codigoAtual(), 2); // the new row is current
    QCOMPARE(janela.textoCelula(1, QStringLiteral("Altura")), QStringLiteral("1,70"));
    QCOMPARE(janela.textoCelula(1, QStringLiteral("Nascimento")), QStringLiteral("15/03/1990"));

    quandoAbrir<TfrmNovoAvaliado>([](TfrmNovoAvaliado *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Alterar Avaliado"));
        QCOMPARE(d->cpNome->text(), QStringLiteral("MARIA SILVA"));
        d->cpNome->setText(QStringLiteral("MARIA SOUZA"));
        d->btInserirClick();
    });
    // Return opens the current row, code 2, which preencher named; the renamed person appears in
    // the same grid row.
    QTest::keyClick(janela.dbCadastro, Qt::Key_Return);
    QCOMPARE(janela.textoCelula(1, QStringLiteral("NomeAval")), QStringLiteral("MARIA SOUZA"));
}

// SILVA is in the nickname of code 2 and in the names of codes 4 and 5, so a search from the first
// row stops at 2 first, and Ctrl+F3 goes on to 4.
void TstJanelasCadastro::buscaNaJanela()
{
    base->avaliado(1, QStringLiteral("ANA SOUZA"));
    base->avaliado(2, QStringLiteral("JOSE"), QStringLiteral("SILVA"));
    base->avaliado(3, QStringLiteral("MARIA"));
    base->avaliado(4, QStringLiteral("PEDRO SILVA"));
    base->avaliado(5, QStringLiteral("LUIS SILVA"));
    {
        TfrmCadAvaliados janela(*base->dm);
        janela.localizar(QStringLiteral("silva"));
        QCOMPARE(janela.codigoAtual(), 2);
        QCOMPARE(Busca::estado(Registro::Avaliados).SearchWord, QStringLiteral("SILVA"));
        QTest::keyClick(janela.dbCadastro, Qt::Key_F3, Qt::ControlModifier);
        QCOMPARE(janela.codigoAtual(), 4);
    }
    // The search state outlives the window: the next search starts at the current row and
    // passes over the last hit.
    TfrmCadAvaliados outra(*base->dm);
    // Row 3 holds code 4, the last hit, so the next search skips it and stops at 5.
    outra.selecionarLinha(3);
    QCOMPARE(outra.codigoAtual(), 4);
    outra.btLocalizarProximoClick();
    QCOMPARE(outra.codigoAtual(), 5);
    // No wrap to the top: at the end of the table the current row stays where it is.
    outra.btLocalizarProximoClick(); // nothing more: the end of the table, no message
    QCOMPARE(outra.codigoAtual(), 5);
    QVERIFY(rec->messages.isEmpty());
    outra.selecionarLinha(0);
    // The last hit is now the row of code 5, so code 2 is not skipped.
    outra.btLocalizarProximoClick(); // from the first row again: JOSE is not the last hit
    QCOMPARE(outra.codigoAtual(), 2);
}

// "&Localizar" asks for the word in the program's own box: Portuguese buttons, the dialogs'
// tool-window frame, wide enough for its whole caption.
void TstJanelasCadastro::caixaDeBuscaEmPortuguesComTituloInteiro()
{
    base->avaliado(1, QStringLiteral("ANA"));
    base->avaliado(2, QStringLiteral("MARIA"));
    // The stored word is set to ANA with an empty LastMatch; the box then shows that word as its
    // default.
    Busca::estado(Registro::Avaliados) = {QStringLiteral("ANA"), {}};
    TfrmCadAvaliados janela(*base->dm);
    // The title holds "Palavra a localizar:" and the label holds "Pesquisar"; the buttons are
    // sorted so that their order in the box does not matter.
    quandoAbrir<QInputDialog>([](QInputDialog *caixa) {
        QCOMPARE(caixa->windowTitle(), QStringLiteral("Palavra a localizar:"));
        QCOMPARE(caixa->labelText(), QStringLiteral("Pesquisar"));
        QCOMPARE(caixa->textValue(), QStringLiteral("ANA"));
        QStringList botoes;
        for (const QPushButton *b : caixa->findChildren<QPushButton *>())
            botoes << b->text();
        botoes.sort();
        QCOMPARE(botoes, (QStringList{QStringLiteral("Cancelar"), QStringLiteral("OK")}));
        // The flags are masked to the window type, so only the type is compared and hint flags are
        // ignored.
        QCOMPARE(caixa->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        // The width must be at least what larguraParaTitulo gives for the title in the box's own
        // font.
        QVERIFY(caixa->width() >= larguraParaTitulo(caixa->windowTitle(), caixa->font()));
        // The word is typed in lower case; it is stored in upper case and the search finds code 2.
        caixa->setTextValue(QStringLiteral("maria"));
        caixa->accept();
    });
    // Plain F3 asks for a word in the box, unlike Ctrl+F3, which goes straight to the next hit.
    QTest::keyClick(janela.dbCadastro, Qt::Key_F3);
    QCOMPARE(janela.codigoAtual(), 2);
    QCOMPARE(Busca::estado(Registro::Avaliados).SearchWord, QStringLiteral("MARIA"));
}

// QTEST_MAIN creates a full QApplication, which the dialogs and windows need.
QTEST_MAIN(TstJanelasCadastro)
#include "tst_janelas_cadastro.moc"
