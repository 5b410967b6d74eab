// The message boxes that show operator messages: caption, icon and the Sim/Não buttons.
#include "core/messages.h"
#include "widgets/message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <functional>

// Each test schedules a responder before calling a Messages function, because that call blocks in
// the box's modal loop until a button is pressed; the responder reads the box and closes it from
// inside that loop.
class TstMessageBoxes : public QObject
{
    Q_OBJECT
private slots:
    // The handler installed here makes Messages open real QMessageBox dialogs, and it stays in
    // place for every test.
    void initTestCase() { installMessageBoxes(); }
    // Resets Messages to an empty handler so later code in the process does not reach these
    // widgets.
    void cleanupTestCase() { Messages::setHandler({}); }
    void boxes_data();
    void boxes();
    void linesAreNotBrokenAgain();
    void choiceShowsItsButtonsInOrder_data();
    void choiceShowsItsButtonsInOrder();
    void informationChoiceKeys_data();
    void informationChoiceKeys();
};

namespace
{
// What the responder read from the box, compared after the blocking call returns.
struct Visto {
    QString titulo, texto;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QStringList botoes;
    // Stays 0, and fonte keeps its default, when the box has no label with the looked-up name.
    int larguraTexto = 0;
    QFont fonte;
};

// Waits for the modal box, notes what it shows and presses the button with `clicar`.
void responderQuandoAparecer(Visto &visto, const QString &clicar)
{
    // A zero-delay timer fires only once an event loop runs, which here is the modal loop of the
    // box opened right after scheduling.
    QTimer::singleShot(0, [&visto, clicar] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            // No modal box yet, so it schedules itself again and polls each event-loop pass until
            // one appears.
            responderQuandoAparecer(visto, clicar);
            return;
        }
        visto.titulo = box->windowTitle();
        visto.texto = box->text();
        // Rich text is reduced to plain text, so the comparison with "mensagem" does not depend on
        // markup.
        if (box->textFormat() == Qt::RichText) {
            QTextDocument documento;
            documento.setHtml(box->text());
            visto.texto = documento.toPlainText();
        }
        // Looks up, by object name, the label in which QMessageBox shows its text, to measure the
        // width it was given.
        if (auto *rotulo = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            visto.larguraTexto = rotulo->contentsRect().width();
            visto.fonte = rotulo->font();
        }
        visto.icone = box->icon();
        QAbstractButton *alvo = nullptr;
        for (QAbstractButton *b : box->buttons()) {
            visto.botoes << b->text();
            if (b->text() == clicar)
                alvo = b;
        }
        // When no button's text equals `clicar`, as with an empty `clicar` on a one-button box,
        // the first button is pressed.
        if (!alvo)
            alvo = box->buttons().value(0);
        alvo->click();
    });
}
} // namespace

// The kind and the icon go in as int columns and are cast back in boxes().
void TstMessageBoxes::boxes_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("clicar");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<int>("icone");
    QTest::addColumn<QStringList>("botoes");
    QTest::addColumn<bool>("resposta");
    const QString atencao = QString::fromUtf8("Atenção");
    const QStringList simNao = {"&Sim", QString::fromUtf8("&Não")};
    // The three kinds without a question each show one button, so `clicar` is empty and the button
    // list is left unchecked.
    QTest::newRow("error") << int(MessageKind::Error) << ""
                           << "Erro" << int(QMessageBox::Critical) << QStringList{} << false;
    QTest::newRow("warning") << int(MessageKind::Warning) << "" << atencao
                             << int(QMessageBox::Warning) << QStringList{} << false;
    QTest::newRow("information") << int(MessageKind::Information) << ""
                                 << "Ventrix" << int(QMessageBox::Information) << QStringList{}
                                 << false;
    QTest::newRow("question yes") << int(MessageKind::Question) << "&Sim" << atencao
                                  << int(QMessageBox::Question) << simNao << true;
    QTest::newRow("question no") << int(MessageKind::Question) << QString::fromUtf8("&Não")
                                 << atencao << int(QMessageBox::Question) << simNao << false;
}

void TstMessageBoxes::boxes()
{
    QFETCH(int, tipo);
    QFETCH(QString, clicar);
    QFETCH(QString, titulo);
    QFETCH(int, icone);
    QFETCH(QStringList, botoes);
    QFETCH(bool, resposta);
    Visto visto;
    responderQuandoAparecer(visto, clicar);
    bool r = false;
    switch (MessageKind(tipo)) {
    case MessageKind::Error:
        Messages::error("mensagem");
        break;
    case MessageKind::Warning:
        Messages::warning("mensagem");
        break;
    case MessageKind::Information:
        Messages::information("mensagem");
        break;
    case MessageKind::Question:
        r = Messages::question("mensagem");
        break;
    }
    QCOMPARE(visto.titulo, titulo);
    QCOMPARE(visto.texto, QString("mensagem"));
    QCOMPARE(int(visto.icone), icone);
    // An empty expected list only checks that exactly one button was shown.
    if (!botoes.isEmpty())
        QCOMPARE(visto.botoes, botoes);
    else
        QCOMPARE(visto.botoes.size(), 1);
    // `r` is set only in the Question case; the other kinds expect false.
    QCOMPARE(r, resposta);
}

// Lines longer than half the screen keep their own breaks: the box grows instead of wrapping.
void TstMessageBoxes::linesAreNotBrokenAgain()
{
    const QString primeira = QString::fromUtf8(
        "O Teste será considerado SUBMÁXIMO, porém os cálculos serão efetuados como em um");
    const QString segunda = QString::fromUtf8("Teste MÁXIMO, pois a FC Máxima Atingida é maior "
                                              "que a FC Máxima Estimada pela Idade!");
    Visto visto;
    responderQuandoAparecer(visto, "");
    Messages::warning(primeira + "\n" + segunda);
    QCOMPARE(visto.texto, primeira + "\n" + segunda);
    // If the second line had been wrapped, the label would be narrower than that line's advance in
    // its own font.
    QVERIFY(visto.larguraTexto >= QFontMetrics(visto.fonte).horizontalAdvance(segunda));
}

void TstMessageBoxes::choiceShowsItsButtonsInOrder_data()
{
    QTest::addColumn<QString>("clicar");
    QTest::addColumn<int>("resposta");
    // The expected answer is the index of the clicked text in opcoes: "Tentar" 0, "Local" 1,
    // "Sair" 2.
    QTest::newRow("first") << "Tentar" << 0;
    QTest::newRow("middle") << "Local" << 1;
    QTest::newRow("last") << "Sair" << 2;
}

void TstMessageBoxes::choiceShowsItsButtonsInOrder()
{
    QFETCH(QString, clicar);
    QFETCH(int, resposta);
    const QStringList opcoes = {"Tentar", "Local", "Sair"};
    Visto visto;
    responderQuandoAparecer(visto, clicar);
    // The choice box takes the error caption and icon, and its buttons keep the order of opcoes.
    QCOMPARE(Messages::escolha("mensagem", opcoes), resposta);
    QCOMPARE(visto.titulo, QString("Erro"));
    QCOMPARE(int(visto.icone), int(QMessageBox::Critical));
    QCOMPARE(visto.botoes, opcoes);
}

void TstMessageBoxes::informationChoiceKeys_data()
{
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("resposta");
    // Index 1 is passed as the default at the call below, so Enter gives "OK", 1.
    QTest::newRow("Enter presses the default") << int(Qt::Key_Return) << 1;
    QTest::newRow("Escape presses the last") << int(Qt::Key_Escape) << 2;
}

// An information box with buttons of its own: caption "Ventrix", the information icon, Enter
// on the button it names, Escape on the last.
void TstMessageBoxes::informationChoiceKeys()
{
    QFETCH(int, tecla);
    QFETCH(int, resposta);
    const QStringList opcoes = {"Abrir", "OK", "Fechar"};
    QString titulo;
    int icone = -1;
    QStringList botoes;
    // A std::function, unlike the helper above, lets the lambda reschedule itself by naming
    // `responder`; it stays alive because the blocking call below only returns once the box is
    // closed.
    std::function<void()> responder = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(0, responder);
            return;
        }
        titulo = box->windowTitle();
        icone = int(box->icon());
        for (QAbstractButton *b : box->buttons())
            botoes << b->text();
        // The key goes to the box itself, so QMessageBox picks the button from its default and
        // escape rules.
        QTest::keyClick(box, Qt::Key(tecla));
    };
    QTimer::singleShot(0, responder);
    // The third argument, 1, names "OK" as the button Enter presses.
    QCOMPARE(Messages::escolhaInformacao("mensagem", opcoes, 1), resposta);
    QCOMPARE(titulo, QString("Ventrix"));
    QCOMPARE(icone, int(QMessageBox::Information));
    QCOMPARE(botoes, opcoes);
}

QTEST_MAIN(TstMessageBoxes)
#include "tst_message_boxes.moc"
