// The protocol editor window and the protocol registry over a real database.
#include "registry/cadastros.h"
#include "registry/ui/frm_cad_protocolos.h"
#include "registry/ui/frm_novo_protocolo.h"
#include "support/base_temporaria.h"
#include "support/messages_recorder.h"
#include "support/quando_abrir.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

// Drives the protocol editor dialog and the protocol registry window against a fresh temporary
// database for each test, with a recorder that captures message boxes instead of showing them.
// Each test opens TfrmNovoProtocolo or TfrmCadProtocolos on base->dm and types or clicks as an
// operator would. It then reads the saved protocol and its stage rows back through the same data
// module. In the editor, Aplicar must be pressed on a stage before Inserir and Próximo are
// enabled. Registry tests script the modal editor with quandoAbrir, set up before the click or key
// that opens it.
class TstJanelasProtocolo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void exemploPelaJanela();
    void inclinacaoInvalidaAoSair();
    void rpmZeroRecusadoNaJanela();
    void valorDigitadoContaAoAplicar_data();
    void valorDigitadoContaAoAplicar();
    void navegarComValorDigitadoDeixaEstagioPendente();
    void duracaoDigitadaAcimaDoLimiteAvisaUmaVezNoAltI();
    void registroInsereEAltera();
    void exclusaoDeProtocolo_data();
    void exclusaoDeProtocolo();

private:
    std::unique_ptr<BaseTemporaria> base;
    std::unique_ptr<MessagesRecorder> rec;
};

void TstJanelasProtocolo::init()
{
    // Each test gets its own empty database, so protocol codes start from 1 and nothing leaks
    // between rows of data-driven tests.
    base = std::make_unique<BaseTemporaria>();
    rec = std::make_unique<MessagesRecorder>();
}

void TstJanelasProtocolo::cleanup()
{
    // The recorder is dropped before the database, the reverse of the order in init.
    rec.reset();
    base.reset();
}

// Types into a field as the operator does (the edit signals fire).
static void digitar(QLineEdit *campo, const QString &texto)
{
    // Selecting everything and deleting it first makes the field's edit signals fire even when the
    // new text is empty, as in inclinacaoInvalidaAoSair.
    campo->selectAll();
    QTest::keyClick(campo, Qt::Key_Backspace);
    QTest::keyClicks(campo, texto);
}

// The new cycle protocol of the example: 10 regular stages of 3 min, 1 kgfm + 0,5, RPM 60.
static void montarExemplo(TfrmNovoProtocolo &ed)
{
    // Before anything is applied, a fresh editor offers neither Inserir nor Próximo.
    QVERIFY(!ed.btInserir->isEnabled());
    QVERIFY(!ed.btProximo->isEnabled());
    QTest::keyClicks(ed.cpNome, QStringLiteral("balke"));
    // The name field upper-cases what is typed.
    QCOMPARE(ed.cpNome->text(), QStringLiteral("BALKE"));
    ed.cpNumEstagios->setValue(10);
    ed.cpDuracao->setValue(3);
    digitar(ed.cpCarga, QStringLiteral("1"));
    digitar(ed.cpCargaIncr, QStringLiteral("0,5"));
    ed.cpRPM->setValue(60);
    QVERIFY(ed.btAplicar->isEnabled() && ed.btCancel->isEnabled());
    ed.btAplicar->click();
    // Applying reformats the load with two decimals and a decimal comma: "1" becomes "1,00".
    QCOMPARE(ed.cpCarga->text(), QStringLiteral("1,00"));
    QVERIFY(ed.btInserir->isEnabled());
    QVERIFY(ed.btProximo->isEnabled());
}

void TstJanelasProtocolo::exemploPelaJanela()
{
    TfrmNovoProtocolo ed(*base->dm);
    const std::optional<int> codigo = base->dm->proximoProtocolo();
    QVERIFY2(codigo, qPrintable(base->dm->ultimoErro()));
    ed.abrir(Protocolos::novoProtocolo(*codigo), EditorProtocolo::Modo::Novo);
    QCOMPARE(ed.windowTitle(), QStringLiteral("Novo Protocolo"));
    // With an empty database the next free code is 1.
    QCOMPARE(ed.cpProtocolo->text(), QStringLiteral("1"));
    QVERIFY(!ed.cpRegulares->isEnabled());
    montarExemplo(ed);
    QVERIFY(ed.cpRegulares->isEnabled() && ed.cpRegulares->isChecked());

    ed.btProximo->click();
    QCOMPARE(ed.cpEstagioAtual->text(), QStringLiteral("2"));
    QCOMPARE(ed.lbCarga->text(), QStringLiteral("Carga:"));
    // A regular protocol derives each stage from the previous one: stage 2 carries 1 + 0,5 = 1,50
    // and its fields are read-only.
    QCOMPARE(ed.cpCarga->text(), QStringLiteral("1,50"));
    QVERIFY(!ed.cpCarga->isEnabled() && !ed.cpDuracao->isEnabled() && !ed.cpRPM->isEnabled());
    QVERIFY(ed.btAnterior->isEnabled());

    ed.btInserir->click();
    QVERIFY2(rec->messages.isEmpty(), qPrintable(rec->texts().join('|')));
    QCOMPARE(ed.result(), int(QDialog::Accepted));
    const auto linha = base->dm->protocolo(1);
    QVERIFY(linha);
    QCOMPARE(linha->Nome, QStringLiteral("BALKE"));
    // The total is the sum of the stages: 10 stages × 3 min = 30.
    QCOMPARE(linha->DuracaoTotal, 30);
    QCOMPARE(linha->NumEstagios, 10);
    QCOMPARE(linha->Rpm, 60);
    const QList<EstagioLinha> estagios = base->dm->estagios(1);
    QCOMPARE(estagios.size(), 10);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(estagios[i].Estagio, i + 1);
        // DuracaoFim is cumulative: stage 4 ends at 3 × 4 = 12 minutes.
        QCOMPARE(estagios[i].DuracaoFim, 3 * (i + 1));
        QCOMPARE(estagios[i].CargaKgfm, 1.0 + 0.5 * i);
        // The stored load is kgfm × 0,98 × RPM: stage 1 is 1 × 0,98 × 60 = 58,8, and each 0,5 kgfm
        // step adds 29,4.
        QVERIFY(qAbs(estagios[i].Carga - (58.8 + 29.4 * i)) < 1e-9);
    }
    // The last stage is 1 + 0,5 × 9 = 5,5 kgfm, and 5,5 × 58,8 = 323,4.
    QVERIFY(qAbs(estagios.last().Carga - 323.4) < 1e-9);
}

void TstJanelasProtocolo::inclinacaoInvalidaAoSair()
{
    TfrmNovoProtocolo ed(*base->dm);
    ed.abrir(Protocolos::novoProtocolo(1), EditorProtocolo::Modo::Novo);
    ed.cpNumEstagios->setValue(2);
    ed.cpTipoErgometro->setCurrentIndex(1);
    // A QComboBox emits activated only on user interaction, not on setCurrentIndex, so the signal
    // is emitted by hand for the editor to switch to treadmill units.
    emit ed.cpTipoErgometro->activated(1);
    QCOMPARE(ed.cpUnidCarga->currentText(), QStringLiteral("km/h"));
    QVERIFY(ed.cpInclinacao->isEnabled());
    QVERIFY(ed.cpRPM->isHidden());
    digitar(ed.cpInclinacao, QStringLiteral("150"));
    // The focus-out event is sent straight to the field, so the exit check runs without showing
    // the window.
    QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(ed.cpInclinacao, &saida);
    QCOMPARE(rec->texts(), QStringList{QStringLiteral("A Inclinação informada não é válida!")});
    QCOMPARE(rec->last().caption, QStringLiteral("Erro"));
    // A refused value is left in the field as typed.
    QCOMPARE(ed.cpInclinacao->text(), QStringLiteral("150"));
    digitar(ed.cpInclinacao, QString());
    QApplication::sendEvent(ed.cpInclinacao, &saida);
    // An emptied inclination becomes zero without a second message, which is why the count stays
    // at 1.
    QCOMPARE(ed.cpInclinacao->text(), QStringLiteral("0,00"));
    QCOMPARE(rec->messages.size(), 1);
}

void TstJanelasProtocolo::rpmZeroRecusadoNaJanela()
{
    TfrmNovoProtocolo ed(*base->dm);
    ed.abrir(Protocolos::novoProtocolo(1), EditorProtocolo::Modo::Novo);
    QTest::keyClicks(ed.cpNome, QStringLiteral("SEM RPM"));
    digitar(ed.cpCarga, QStringLiteral("50"));
    ed.btAplicar->click();
    ed.btInserir->click();
    // With RPM left at its default, Inserir refuses with exactly one message, the RPM one.
    QCOMPARE(rec->texts(), QStringList{Protocolos::MsgRpm});
    // Either condition means the dialog was not accepted and closed.
    QVERIFY(ed.isHidden() || ed.result() != QDialog::Accepted);
    QVERIFY(!base->dm->protocolo(1));
}

// Types into a spin box as the operator does, without leaving it (its value counts once the
// field is left or a command takes it).
static void digitar(QSpinBox *campo, const QString &texto)
{
    // Unlike the QLineEdit overload there is no Backspace: the typed text replaces the selection,
    // and the spin box's value is not committed while it keeps the focus.
    campo->selectAll();
    QTest::keyClicks(campo, texto);
}

// The flat "Aplicar" keeps the focus in the field being typed: the typed duration, RPM or stage
// count is what gets applied and saved.
void TstJanelasProtocolo::valorDigitadoContaAoAplicar_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("digitado");
    QTest::newRow("Duração do Estágio (min)") << "cpDuracao"
                                              << "2";
    QTest::newRow("R.P.M.") << "cpRPM"
                            << "75";
    QTest::newRow("Número Total de Estágios") << "cpNumEstagios"
                                              << "4";
}

void TstJanelasProtocolo::valorDigitadoContaAoAplicar()
{
    QFETCH(QString, campo);
    QFETCH(QString, digitado);
    TfrmNovoProtocolo ed(*base->dm);
    ed.abrir(Protocolos::novoProtocolo(1), EditorProtocolo::Modo::Novo);
    QTest::keyClicks(ed.cpNome, QStringLiteral("DIGITADO"));
    ed.cpRPM->setValue(60);
    digitar(ed.cpCarga, QStringLiteral("1"));
    // The data column holds object names, so the spin box is looked up by name.
    auto *spin = ed.findChild<QSpinBox *>(campo);
    QVERIFY(spin);
    digitar(spin, digitado);
    // The text shows the typed digits, but only Aplicar turns them into the value that is checked
    // below.
    QCOMPARE(spin->text(), digitado);
    ed.btAplicar->click();
    QVERIFY(!ed.btAplicar->isEnabled()); // applied, nothing pending
    ed.btInserir->click();
    QVERIFY2(rec->messages.isEmpty(), qPrintable(rec->texts().join('|')));
    QCOMPARE(ed.result(), int(QDialog::Accepted));

    const auto protocolo = base->dm->protocolo(1);
    QVERIFY(protocolo);
    const QList<EstagioLinha> estagios = base->dm->estagios(1);
    const int esperado = digitado.toInt();
    if (campo == QLatin1String("cpDuracao")) {
        QCOMPARE(estagios.first().Duracao, esperado);
        QCOMPARE(protocolo->DuracaoTotal, esperado);
    } else if (campo == QLatin1String("cpRPM")) {
        QCOMPARE(protocolo->Rpm, esperado);
        // With 1 kgfm the load is 0,98 × RPM: for the "75" row that is 73,5.
        QVERIFY(qAbs(estagios.first().Carga - 0.98 * esperado) < 1e-9); // 1 kgfm
    } else {
        QCOMPARE(protocolo->NumEstagios, esperado);
        // The typed stage count also sets how many stage rows are written.
        QCOMPARE(estagios.size(), esperado);
    }
}

// A value typed on an applied stage is an edit like any other: "Próximo" does not leave the
// stage (which would drop the value); the stage waits for "Aplicar" or "Cancelar".
void TstJanelasProtocolo::navegarComValorDigitadoDeixaEstagioPendente()
{
    TfrmNovoProtocolo ed(*base->dm);
    ed.abrir(Protocolos::novoProtocolo(1), EditorProtocolo::Modo::Novo);
    ed.cpNumEstagios->setValue(3);
    ed.cpRPM->setValue(60);
    digitar(ed.cpCarga, QStringLiteral("1"));
    ed.btAplicar->click();
    QVERIFY(ed.btProximo->isEnabled());
    digitar(ed.cpDuracao, QStringLiteral("5"));
    ed.btProximo->click();
    // Próximo left the window on stage 1 because the typed 5 is still pending.
    QCOMPARE(ed.cpEstagioAtual->text(), QStringLiteral("1"));
    QCOMPARE(ed.cpDuracao->value(), 5);
    QVERIFY(ed.btAplicar->isEnabled() && ed.btCancel->isEnabled());
    // Navigation stays off until the pending edit is applied or cancelled.
    QVERIFY(!ed.btProximo->isEnabled());
    ed.btAplicar->click();
    QCOMPARE(ed.protocolo().Estagios[3].Duracao, 5); // regular: stages 2 and 3 follow stage 1
}

// Alt+I while a duration that takes the protocol past 120 minutes is still being typed: the
// duration is taken and refused with its message, once, and nothing is saved. Corrected, the
// same Alt+I saves.
void TstJanelasProtocolo::duracaoDigitadaAcimaDoLimiteAvisaUmaVezNoAltI()
{
    TfrmNovoProtocolo ed(*base->dm);
    ed.abrir(Protocolos::novoProtocolo(1), EditorProtocolo::Modo::Novo);
    ed.show();
    QVERIFY(QTest::qWaitForWindowActive(&ed));
    QTest::keyClicks(ed.cpNome, QStringLiteral("LONGO"));
    ed.cpNumEstagios->setValue(3);
    ed.cpRPM->setValue(60);
    digitar(ed.cpCarga, QStringLiteral("1"));
    ed.btAplicar->click();
    QVERIFY(ed.btInserir->isEnabled());
    ed.cpDuracao->setFocus();
    digitar(ed.cpDuracao, QStringLiteral("50")); // 3 x 50 = 150 minutes
    QTest::keyClick(&ed, Qt::Key_I, Qt::AltModifier);
    // The message may come through the event loop, so the check retries until it appears.
    QTRY_VERIFY(!rec->messages.isEmpty());
    QCOMPARE(rec->texts(), QStringList{Protocolos::MsgDuracao});
    QCOMPARE(rec->last().kind, MessageKind::Error);
    QVERIFY(ed.isVisible());
    // The refused duration leaves the editor open and writes no row.
    QVERIFY(!base->dm->protocolo(1));

    // Clearing the recorder lets the second attempt prove it produced no message at all.
    rec->clear();
    ed.cpDuracao->setFocus();
    digitar(ed.cpDuracao, QStringLiteral("40")); // 120 minutes
    QTest::keyClick(&ed, Qt::Key_I, Qt::AltModifier);
    QTRY_COMPARE(ed.result(), int(QDialog::Accepted));
    QVERIFY2(rec->messages.isEmpty(), qPrintable(rec->texts().join('|')));
    // 3 × 40 = 120 is accepted: the limit itself is allowed.
    QCOMPARE(base->dm->protocolo(1)->DuracaoTotal, 120);
}

void TstJanelasProtocolo::registroInsereEAltera()
{
    // Seeds protocol 12 so the editor must offer the next code after it.
    base->protocolo(12, QStringLiteral("DOZE"));
    TfrmCadProtocolos janela(*base->dm);
    QCOMPARE(janela.windowTitle(), QStringLiteral("Cadastro de Protocolos"));
    QCOMPARE(janela.textoCelula(0, QStringLiteral("TipoErgometro")), QStringLiteral("CICLO"));
    QCOMPARE(janela.textoCelula(0, QStringLiteral("TipoEstagio")), QStringLiteral("Regular"));
    QVERIFY(janela.dbCadastro->isColumnHidden(7)); // Rpm

    // The handler is registered before btInserirClick, which opens the modal editor; the handler
    // fills and saves from inside that dialog.
    quandoAbrir<TfrmNovoProtocolo>([](TfrmNovoProtocolo *ed) {
        QCOMPARE(ed->windowTitle(), QStringLiteral("Novo Protocolo"));
        QCOMPARE(ed->btInserir->text(), QStringLiteral("&Inserir"));
        // The new code follows the highest existing one: 12 + 1 = 13.
        QCOMPARE(ed->cpProtocolo->text(), QStringLiteral("13"));
        montarExemplo(*ed);
        ed->btInserir->click();
    });
    janela.btInserirClick();
    // The new protocol appears as a second row and becomes the current one.
    QCOMPARE(janela.linhas(), 2);
    QCOMPARE(janela.codigoAtual(), 13);
    QCOMPARE(janela.textoCelula(1, QStringLiteral("DuracaoTotal")), QStringLiteral("30"));

    // Change it into an irregular protocol with a longer last stage.
    quandoAbrir<TfrmNovoProtocolo>([](TfrmNovoProtocolo *ed) {
        QCOMPARE(ed->windowTitle(), QStringLiteral("Alterar Protocolo"));
        QCOMPARE(ed->btInserir->text(), QStringLiteral("&Alterar"));
        QCOMPARE(ed->cpNome->text(), QStringLiteral("BALKE"));
        QVERIFY(ed->btProximo->isEnabled());
        ed->cpIrregulares->click();
        // Nine Próximo clicks walk from stage 1 to stage 10.
        for (int i = 1; i < 10; ++i)
            ed->btProximo->click();
        QCOMPARE(ed->cpEstagioAtual->text(), QStringLiteral("10"));
        QVERIFY(!ed->cpCargaIncr->isEnabled());
        ed->cpDuracao->setValue(6);
        ed->btAplicar->click(); // the last stage: nothing after it to configure
        ed->btInserir->click();
    });
    // Return on the grid opens the current row in the editor in "Alterar" mode.
    QTest::keyClick(janela.dbCadastro, Qt::Key_Return);
    QVERIFY2(rec->messages.isEmpty(), qPrintable(rec->texts().join('|')));
    QCOMPARE(janela.textoCelula(1, QStringLiteral("TipoEstagio")), QStringLiteral("Irregular"));
    // Nine stages of 3 min plus a last one of 6: 27 + 6 = 33.
    QCOMPARE(base->dm->protocolo(13)->DuracaoTotal, 33);
    QCOMPARE(base->dm->estagios(13).last().DuracaoFim, 33);
}

void TstJanelasProtocolo::exclusaoDeProtocolo_data()
{
    QTest::addColumn<bool>("usado");
    QTest::newRow("usado por avaliação") << true;
    QTest::newRow("livre") << false;
}

void TstJanelasProtocolo::exclusaoDeProtocolo()
{
    QFETCH(bool, usado);
    // Protocol 1 is seeded with 3 stages; protocol 2 uses the default count, which is 2 per the
    // last check.
    base->protocolo(1, QStringLiteral("UM"), 3);
    base->protocolo(2, QStringLiteral("DOIS"));
    if (usado) {
        base->avaliado(1, QStringLiteral("ANA"));
        base->avaliacao(1, 1, 0, 1);
    }
    TfrmCadProtocolos janela(*base->dm);
    janela.selecionarLinha(0);
    // The queued answer says yes to the confirmation question.
    rec->answers << true;
    QTest::keyClick(janela.dbCadastro, Qt::Key_Delete);
    QCOMPARE(rec->messages.first().text, QStringLiteral("Confirma a exclusão?"));
    if (usado) {
        QCOMPARE(rec->last().text, Cadastros::mensagemProtocoloEmUso());
        QCOMPARE(rec->last().caption, QStringLiteral("Erro"));
        QVERIFY(base->dm->protocolo(1));
        // A protocol in use is refused and keeps its stage rows.
        QCOMPARE(base->dm->estagios(1).size(), 3);
    } else {
        // A free protocol is deleted after only the confirmation question, with no further
        // message.
        QCOMPARE(rec->messages.size(), 1);
        QVERIFY(!base->dm->protocolo(1));
        QVERIFY(base->dm->estagios(1).isEmpty());
        QCOMPARE(janela.linhas(), 1);
    }
    // Deleting or refusing protocol 1 never touches protocol 2's stages.
    QCOMPARE(base->dm->estagios(2).size(), 2);
}

QTEST_MAIN(TstJanelasProtocolo)
#include "tst_janelas_protocolo.moc"
