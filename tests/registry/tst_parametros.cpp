// The system parameters dialog: what it shows from the store, the protocol lists kept in step,
// "Novo Protocolo...", the calibration-index field, "&Confirmar" and "C&ancelar".
#include "core/settings.h"
#include "registry/parametros.h"
#include "registry/ui/frm_novo_protocolo.h"
#include "registry/ui/frm_parametros.h"
#include "support/base_temporaria.h"
#include "support/messages_recorder.h"
#include "support/quando_abrir.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

using namespace Settings;

// Exercises the parameters dialog against a temporary database and the settings store, which is
// read back with lerTexto, lerInteiro and lerBooleano. Protocols are seeded through
// base->protocolo before the dialog is built, because the dialog fills its two protocol combo
// boxes and its other fields when it is constructed. Tests check that Confirmar writes settings
// only when a protocol is selected and the correction index is valid, and that Cancelar writes
// nothing. Messages are captured by the recorder instead of being shown, and the editor opened by
// Novo Protocolo is scripted with quandoAbrir.
class TstParametros : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listasSemProtocolos();
    void abreComValoresPadrao();
    void protocoloArmazenado_data();
    void protocoloArmazenado();
    void listasEmPasso();
    void indiceDeCalibracao_data();
    void indiceDeCalibracao();
    void confirmarRecusaIndiceInvalido_data();
    void confirmarRecusaIndiceInvalido();
    void cliqueEmConfirmarAvisaUmaVez();
    void confirmarGrava();
    void cancelarNaoGrava();
    void novoProtocoloSelecionado();
    void calibracaoPeloGancho();

private:
    std::unique_ptr<BaseTemporaria> base;
    std::unique_ptr<MessagesRecorder> rec;
};

void TstParametros::init()
{
    // A fresh database and recorder for every test, so stored settings and messages start empty.
    base = std::make_unique<BaseTemporaria>();
    rec = std::make_unique<MessagesRecorder>();
}

void TstParametros::cleanup()
{
    rec.reset();
    base.reset();
}

void TstParametros::listasSemProtocolos()
{
    TfrmParametros dlg(*base->dm);
    // With no protocol rows, both lists are empty.
    QCOMPARE(dlg.cpProtocolo->count(), 0);
    QCOMPARE(dlg.cpProtocoloNome->count(), 0);
    dlg.btConfirmarClick();
    QCOMPARE(rec->texts(), QStringList{QStringLiteral("Nenhum Protocolo selecionado!")});
    QCOMPARE(rec->last().caption, QStringLiteral("Atenção"));
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    // The refused confirmation stored nothing: the default passed to lerTexto comes back.
    QCOMPARE(lerTexto(Secao, Nome::TempoAmostragem, QStringLiteral("nada")),
             QStringLiteral("nada"));
}

void TstParametros::abreComValoresPadrao()
{
    base->protocolo(1, QStringLiteral("UM"));
    TfrmParametros dlg(*base->dm);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Parâmetros"));
    QCOMPARE(dlg.cpTempoAmostragem->currentText(), QStringLiteral("10"));
    QCOMPARE(dlg.cpTempoRegressivo->value(), 0);
    QVERIFY(dlg.cpAutomatica->isChecked());
    QCOMPARE(dlg.cpIC->text(), QStringLiteral("1.00"));
    // Without a calibration hook passed to the constructor, the button stays disabled.
    QVERIFY(!dlg.btCalPulsoMM->isEnabled()); // no calibration dialog installed

    gravarTexto(Secao, Nome::TempoAmostragem, QStringLiteral("5")); // not one of the items
    gravarBooleano(Secao, Nome::AquisicaoFC, false);
    TfrmParametros outro(*base->dm);
    // A stored sampling time that is not one of the combo's items leaves no item selected.
    QCOMPARE(outro.cpTempoAmostragem->currentIndex(), -1);
    // AquisicaoFC stored as false opens the dialog on the manual option.
    QVERIFY(outro.cpManual->isChecked());
}

void TstParametros::protocoloArmazenado_data()
{
    QTest::addColumn<int>("armazenado");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("nome");
    QTest::newRow("7 está na tabela") << 7 << "7"
                                      << "SETE";
    // A stored code missing from the table falls back to the first protocol, code 1.
    QTest::newRow("9 não está: o primeiro") << 9 << "1"
                                            << "UM";
}

void TstParametros::protocoloArmazenado()
{
    QFETCH(int, armazenado);
    QFETCH(QString, codigo);
    QFETCH(QString, nome);
    base->protocolo(1, QStringLiteral("UM"));
    base->protocolo(3, QStringLiteral("TRES"));
    base->protocolo(7, QStringLiteral("SETE"));
    gravarInteiro(Secao, Nome::Protocolo, armazenado);
    TfrmParametros dlg(*base->dm);
    QCOMPARE(dlg.cpProtocolo->currentText(), codigo);
    QCOMPARE(dlg.cpProtocoloNome->currentText(), nome);
    // protocoloMostrado agrees with the code combo, whether it came from the stored code or the
    // fallback.
    QCOMPARE(dlg.protocoloMostrado(), codigo.toInt());
}

void TstParametros::listasEmPasso()
{
    base->protocolo(1, QStringLiteral("ZETA"));
    base->protocolo(2, QStringLiteral("ALFA"));
    base->protocolo(3, QStringLiteral("MEIO"));
    TfrmParametros dlg(*base->dm);
    // The two combos are ordered differently, so their indices differ. Choosing in one selects the
    // same protocol in the other by identity: MEIO maps to 3, and code 2 maps to ALFA.
    QCOMPARE(dlg.cpProtocoloNome->itemText(0), QStringLiteral("ALFA")); // names sorted
    QCOMPARE(dlg.cpProtocolo->itemText(0), QStringLiteral("1"));        // numbers in table order
    dlg.cpProtocoloNome->setCurrentIndex(dlg.cpProtocoloNome->findText(QStringLiteral("MEIO")));
    QCOMPARE(dlg.cpProtocolo->currentText(), QStringLiteral("3"));
    dlg.cpProtocolo->setCurrentIndex(dlg.cpProtocolo->findText(QStringLiteral("2")));
    QCOMPARE(dlg.cpProtocoloNome->currentText(), QStringLiteral("ALFA"));
}

void TstParametros::indiceDeCalibracao_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("resultado");
    QTest::addColumn<bool>("mensagem");
    QTest::newRow("2,5") << "2,5"
                         << "2,5000" << false;
    QTest::newRow("vazio") << ""
                           << "0,0000" << true;
    QTest::newRow("0,05") << "0,05"
                          << "0,0500" << false;
    QTest::newRow("ilegível") << ",,"
                              << "0,0000" << true;
}

void TstParametros::indiceDeCalibracao()
{
    QFETCH(QString, texto);
    QFETCH(QString, resultado);
    QFETCH(bool, mensagem);
    base->protocolo(1, QStringLiteral("UM"));
    TfrmParametros dlg(*base->dm);
    dlg.cpIC->setText(texto);
    QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(dlg.cpIC, &saida);
    QCOMPARE(dlg.cpIC->text(), resultado);
    if (mensagem) {
        QCOMPARE(rec->texts(),
                 QStringList{QStringLiteral("Índice de Correção inválido. Deve ser maoir que 0!")});
        QCOMPARE(rec->last().caption, QStringLiteral("Erro"));
    } else {
        QVERIFY(rec->messages.isEmpty());
    }
    // "&Confirmar" stores a valid index as the field shows it, and refuses an invalid one.
    rec->messages.clear();
    dlg.btConfirmarClick();
    if (mensagem) {
        QCOMPARE(rec->texts(),
                 QStringList{QStringLiteral("Índice de Correção inválido. Deve ser maoir que 0!")});
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(lerTexto(Secao, Nome::IC, QStringLiteral("nada")), QStringLiteral("nada"));
    } else {
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The stored text is exactly what the field shows after leaving it, for example "0,0500".
        QCOMPARE(lerTexto(Secao, Nome::IC, QString()), resultado);
    }
}

void TstParametros::confirmarRecusaIndiceInvalido_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mostrado");
    QTest::newRow("x0") << "x0"
                        << "0,0000";
    QTest::newRow("zero") << "0,0000"
                          << "0,0000";
    QTest::newRow("vazio") << ""
                           << "0,0000";
    // A negative value is read and shown with four decimals, but it is still refused.
    QTest::newRow("negativo") << "-1,5"
                              << "-1,5000";
}

// An invalid index typed and confirmed at once (Alt+C keeps the focus in the field): nothing is
// stored, the message says why and the focus is back in the field.
void TstParametros::confirmarRecusaIndiceInvalido()
{
    QFETCH(QString, texto);
    QFETCH(QString, mostrado);
    base->protocolo(1, QStringLiteral("UM"));
    TfrmParametros dlg(*base->dm);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // The focus is placed elsewhere so that no focus-out check on the index runs; only Confirmar's
    // own check can give the message.
    dlg.cpTempoRegressivo->setFocus();
    dlg.cpIC->setText(texto);
    dlg.btConfirmarClick();
    QCOMPARE(rec->texts(),
             QStringList{QStringLiteral("Índice de Correção inválido. Deve ser maoir que 0!")});
    QCOMPARE(rec->last().caption, QStringLiteral("Erro"));
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    // After the refusal the focus is back in the index field.
    QCOMPARE(QApplication::focusWidget(), dlg.cpIC);
    QCOMPARE(dlg.cpIC->text(), mostrado);
    // No key is written at all, not even the valid ones.
    for (const QString &nome : {Nome::IC, Nome::TempoAmostragem, Nome::Protocolo})
        QCOMPARE(lerTexto(Secao, nome, QStringLiteral("nada")), QStringLiteral("nada"));

    // Corrected, it is stored.
    dlg.cpIC->setText(QStringLiteral("0,0312"));
    dlg.btConfirmarClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(lerTexto(Secao, Nome::IC, QString()), QStringLiteral("0,0312"));
    // The corrected confirmation adds no message, so only the first refusal is on record.
    QCOMPARE(rec->messages.size(), 1);
}

// Clicking "&Confirmar" from the index field shows the index's message once, not on leaving the
// field and again on the click.
void TstParametros::cliqueEmConfirmarAvisaUmaVez()
{
    base->protocolo(1, QStringLiteral("UM"));
    TfrmParametros dlg(*base->dm);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.cpIC->setFocus();
    dlg.cpIC->setText(QStringLiteral("x0"));
    // A real mouse click moves the focus from the index field to the button, which would set off
    // the field's exit check as well as Confirmar's; only one message may appear.
    QTest::mouseClick(dlg.btConfirmar, Qt::LeftButton);
    QCOMPARE(rec->texts(),
             QStringList{QStringLiteral("Índice de Correção inválido. Deve ser maoir que 0!")});
    QCOMPARE(lerTexto(Secao, Nome::IC, QStringLiteral("nada")), QStringLiteral("nada"));
    QCOMPARE(QApplication::focusWidget(), dlg.cpIC);
}

void TstParametros::confirmarGrava()
{
    base->protocolo(1, QStringLiteral("UM"));
    base->protocolo(3, QStringLiteral("TRES"));
    TfrmParametros dlg(*base->dm);
    dlg.cpTempoAmostragem->setCurrentIndex(dlg.cpTempoAmostragem->findText(QStringLiteral("30")));
    dlg.cpTempoRegressivo->setValue(45);
    dlg.cpManual->click();
    // Protocols are listed in table order (1, 3), so index 1 is protocol 3, as the stored value
    // confirms.
    dlg.cpProtocolo->setCurrentIndex(1);
    dlg.cpIC->setText(QStringLiteral("0,5000"));
    dlg.btConfirmar->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(lerTexto(Secao, Nome::TempoAmostragem, QString()), QStringLiteral("30"));
    QCOMPARE(lerInteiro(Secao, Nome::TempoRegressivo, -1), 45);
    // Choosing the manual option stores AquisicaoFC as false.
    QCOMPARE(lerBooleano(Secao, Nome::AquisicaoFC, true), false);
    QCOMPARE(lerInteiro(Secao, Nome::Protocolo, -1), 3);
    QCOMPARE(lerTexto(Secao, Nome::IC, QString()), QStringLiteral("0,5000"));
}

void TstParametros::cancelarNaoGrava()
{
    base->protocolo(1, QStringLiteral("UM"));
    gravarTexto(Secao, Nome::TempoAmostragem, QStringLiteral("15"));
    TfrmParametros dlg(*base->dm);
    dlg.cpTempoAmostragem->setCurrentIndex(dlg.cpTempoAmostragem->findText(QStringLiteral("60")));
    dlg.cpAutomatica->click();
    dlg.btCancelar->click();
    QCOMPARE(lerTexto(Secao, Nome::TempoAmostragem, QString()), QStringLiteral("15"));
    // No protocol was ever stored, so the key stays absent after cancelling.
    QCOMPARE(lerTexto(Secao, Nome::Protocolo, QStringLiteral("ausente")),
             QStringLiteral("ausente"));
}

void TstParametros::novoProtocoloSelecionado()
{
    base->protocolo(3, QStringLiteral("TRES"));
    base->protocolo(12, QStringLiteral("DOZE"));
    gravarInteiro(Secao, Nome::Protocolo, 3);
    TfrmParametros dlg(*base->dm);
    QCOMPARE(dlg.cpProtocolo->currentText(), QStringLiteral("3"));
    quandoAbrir<TfrmNovoProtocolo>([](TfrmNovoProtocolo *ed) {
        QCOMPARE(ed->windowTitle(), QStringLiteral("Novo Protocolo"));
        // The new code follows the highest one in the table: 12 + 1 = 13.
        QCOMPARE(ed->cpProtocolo->text(), QStringLiteral("13"));
        QTest::keyClicks(ed->cpNome, QStringLiteral("NOVO"));
        ed->cpRPM->setValue(50);
        ed->cpCarga->setText(QStringLiteral("1"));
        // setText does not emit textEdited, so it is emitted by hand for the editor to take the
        // load.
        emit ed->cpCarga->textEdited(QStringLiteral("1"));
        ed->btAplicar->click();
        ed->btInserir->click();
    });
    dlg.btNovoProtocolo->click();
    // The saved protocol is added to the lists and selected.
    QCOMPARE(dlg.cpProtocolo->count(), 3);
    QCOMPARE(dlg.cpProtocolo->currentText(), QStringLiteral("13"));
    QCOMPARE(dlg.cpProtocoloNome->currentText(), QStringLiteral("NOVO"));
    // Cancelling the editor changes nothing.
    quandoAbrir<TfrmNovoProtocolo>([](TfrmNovoProtocolo *ed) { ed->btCancelar->click(); });
    dlg.btNovoProtocolo->click();
    QCOMPARE(dlg.cpProtocolo->count(), 3);
    QCOMPARE(dlg.cpProtocolo->currentText(), QStringLiteral("13"));
}

void TstParametros::calibracaoPeloGancho()
{
    base->protocolo(1, QStringLiteral("UM"));
    QWidget *recebido = nullptr;
    // The third argument is the calibration hook: it receives the dialog as parent and returns the
    // index text to put in the field.
    TfrmParametros dlg(*base->dm, nullptr, [&recebido](QWidget *pai) -> std::optional<QString> {
        recebido = pai;
        return QStringLiteral("0,0312");
    });
    QVERIFY(dlg.btCalPulsoMM->isEnabled());
    dlg.btCalPulsoMM->click();
    QCOMPARE(recebido, &dlg);
    QCOMPARE(dlg.cpIC->text(), QStringLiteral("0,0312"));
    // The hook belongs to that dialog: another one opened without it has none.
    TfrmParametros outro(*base->dm);
    // The hook is passed per instance, so a dialog built without it has the button disabled.
    QVERIFY(!outro.btCalPulsoMM->isEnabled());
}

QTEST_MAIN(TstParametros)
#include "tst_parametros.moc"
