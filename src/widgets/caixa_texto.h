#pragma once
// The program's input box: a caption, a prompt and one line of text, with the buttons "OK" and
// "Cancelar" (never the platform's English ones), the dialogs' tool-window look and placement,
// and wide enough to show its whole caption beside the frame's buttons and a long name in its
// field. Used by the laboratory and evaluator commands and by the registries' search.
#include <QString>
#include <optional>

class QFont;
class QWidget;

// The typed text, or nullopt when the operator cancelled (button, Escape or close box).
std::optional<QString> pedirTexto(QWidget *pai, const QString &titulo, const QString &rotulo,
                                  const QString &inicial);
// The same box for a password: what is typed is not shown, and the box stands in the middle of
// the screen (it is asked before the main window shows).
std::optional<QString> pedirSenha(const QString &titulo, const QString &rotulo);

// The least width of a window whose caption `titulo` must show whole: the caption in bold
// `fonte` (window managers draw captions bold) plus room for the frame's icon and buttons.
int larguraParaTitulo(const QString &titulo, const QFont &fonte);
