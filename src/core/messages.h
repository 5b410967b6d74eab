#pragma once
// Every message to the operator goes through here: error ("Erro"), warning and question
// ("Atenção") and information ("Ventrix") boxes. The window layer installs the handler that shows
// real message boxes; tests install one that records each message and answers questions; without
// a handler (command-line tool) messages are written to standard error and questions answer No.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

enum class MessageKind { Error, Warning, Question, Information };

struct Message {
    MessageKind kind;
    QString caption; // "Erro", "Atenção" or "Ventrix"
    QString text;
    QStringList opcoes; // a choice: its buttons, in order (empty: the kind's own buttons)
    int padrao = 0;     // a choice: the button Enter presses
};

// Returns true (1) for Yes on a question, the index of the button pressed on a choice (-1 for
// none); the return value is ignored for the other kinds.
using MessageHandler = std::function<int(const Message &, QWidget *parent)>;

namespace Messages
{
extern const QString CaptionErro;    // "Erro"
extern const QString CaptionAtencao; // "Atenção"
extern const QString CaptionProduto; // "Ventrix"

void setHandler(MessageHandler handler); // empty handler restores the default
void error(const QString &text, QWidget *parent = nullptr);
void warning(const QString &text, QWidget *parent = nullptr);
bool question(const QString &text, QWidget *parent = nullptr); // Yes/No, caption "Atenção"
void information(const QString &text, QWidget *parent = nullptr);
// An error box ("Erro") with the buttons `opcoes`, the first the default and the last the one
// Escape presses; the index of the button pressed, -1 when there is nobody to answer.
int escolha(const QString &text, const QStringList &opcoes, QWidget *parent = nullptr);
// An information box ("Ventrix") with the buttons `opcoes`: `padrao` is the one Enter presses,
// the last the one Escape presses; the index of the button pressed, -1 when there is nobody to
// answer.
int escolhaInformacao(const QString &text, const QStringList &opcoes, int padrao,
                      QWidget *parent = nullptr);
// An information box with the caption "Atenção" (the confirmations of backup and restore).
void informationAtencao(const QString &text, QWidget *parent = nullptr);
// A box with a caption of its own (the port dialog's "Comunicação - FC"); error or information
// icon by `kind`.
void show(MessageKind kind, const QString &caption, const QString &text, QWidget *parent = nullptr);
} // namespace Messages
