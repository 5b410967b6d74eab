/*
 * Turns a Message into a modal QMessageBox and returns the operator's answer as an int, and
 * installMessageBoxes registers showMessageBox as the Messages handler. The icon comes from the
 * message kind, and the text is escaped HTML that keeps its own lines. The buttons are the
 * message's own opcoes if it has any, otherwise a yes/no pair for a question, otherwise a single
 * OK.
 */
#include "widgets/message_boxes.h"

#include "core/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace
{
QMessageBox::Icon iconOf(MessageKind kind)
{
    // Information leaves the switch and falls to the information icon returned below.
    switch (kind) {
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Question:
        return QMessageBox::Question;
    case MessageKind::Information:
        break;
    }
    return QMessageBox::Information;
}
} // namespace

int showMessageBox(const Message &message, QWidget *parent)
{
    // With no parent given, the active window becomes the parent; if no window is active, the box
    // has none.
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(iconOf(message.kind), message.caption, QString(), QMessageBox::NoButton,
                    parent);
    // The text keeps its own line breaks and blanks; a line is never broken again because the
    // box would otherwise stay narrower than it.
    box.setTextFormat(Qt::RichText);
    // Escaping first makes any <, > or & in the text show literally instead of being read as
    // markup.
    box.setText(QStringLiteral("<p style=\"white-space:pre\">") + message.text.toHtmlEscaped() +
                QStringLiteral("</p>"));
    if (!message.opcoes.isEmpty()) {
        QList<QPushButton *> botoes;
        for (const QString &opcao : message.opcoes)
            botoes << box.addButton(opcao, QMessageBox::ActionRole);
        // QList::value falls back to the first button when padrao is outside the list; for
        // example, padrao 5 with three options selects the first.
        box.setDefaultButton(botoes.value(message.padrao, botoes.first()));
        // Escape, or closing the box, presses the last option.
        box.setEscapeButton(botoes.last());
        box.exec();
        return int(botoes.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
    }
    if (message.kind == MessageKind::Question) {
        QPushButton *sim = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
        QPushButton *nao = box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
        box.setDefaultButton(sim);
        box.setEscapeButton(nao);
        box.exec();
        // Any close other than pressing "&Sim" counts as no, so Escape returns 0.
        return box.clickedButton() == sim ? 1 : 0;
    }
    box.addButton(QMessageBox::Ok);
    box.exec();
    return 0;
}

void installMessageBoxes()
{
    Messages::setHandler(&showMessageBox);
}
