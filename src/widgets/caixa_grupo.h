#pragma once
// The white box with an orange title strip that groups the controls of a dialog (parameters,
// port dialog, calibration, sensor test).
#include <QString>

class QVBoxLayout;
class QWidget;

// Adds the box to `destino` and returns the layout of its contents.
QVBoxLayout *caixaGrupo(QWidget *pai, QVBoxLayout *destino, const QString &titulo);
