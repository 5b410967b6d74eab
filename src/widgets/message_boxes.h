#pragma once
// Shows the operator's messages (core/messages.h) in modal message boxes: "Erro" with the
// critical icon, "Atenção" with the warning icon (the question icon and "&Sim"/"&Não" buttons
// for questions), "Ventrix" with the information icon; a choice shows its own buttons.

class QWidget;
struct Message;

// Installs the message-box handler; the program calls it once at start-up.
void installMessageBoxes();
// Shows one message in a modal box; 1 when a question was answered "&Sim", the index of the
// button pressed for a choice.
int showMessageBox(const Message &message, QWidget *parent);
