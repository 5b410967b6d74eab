#pragma once
// What the running copy does when a second start asks for its window (InstanciaUnica's
// ativacaoPedida): the window comes back in the state it had before it was minimised (a
// maximised window stays maximised, a normal one keeps its size) and comes to the front.
class QWidget;

void trazerParaFrente(QWidget *janela);
