#pragma once
// A command acts on what the operator sees. A spin box whose value counts only once its text is
// finished (keyboard tracking off: typing "12" must not pass through 1) keeps its old value()
// while the operator is still typing; it takes the text when the field is left. A button that
// does not take the focus (a flat tool button, a mnemonic such as Alt+I, a programmatic click)
// runs while the field is still being edited, so its command would act on the old value. The
// commands of a window therefore let the window's spin boxes take their typed text first, as
// if the field had been left.
#include <functional>

class QAbstractButton;
class QObject;
class QWidget;

// Every spin box of `janela`'s window takes the text typed into it (its value changes and
// valueChanged is sent, as on leaving the field). A text that is not a value shows the value
// again.
void confirmarEdicaoPendente(QWidget *janela);

// Binds `comando` to `botao`'s click: the window's spin boxes take their typed text first, and
// the command runs only when `botao` is still enabled then (the typed value may have disabled
// it, e.g. a stage duration over the protocol's limit, or made a stage edit pending).
void aoAcionar(QAbstractButton *botao, QObject *contexto, std::function<void()> comando);
