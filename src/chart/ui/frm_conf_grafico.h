#pragma once
// The chart settings dialog ("Configuração do Gráfico..."): the operator chooses which curves
// the live chart of the next test shows. "&Confirmar" is enabled only while at least one curve
// is chosen; it stores the five choices and ends with OK; "C&ancelar" ends with Cancel.
#include "chart/descriptions.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class TfrmConfGrafico : public QDialog
{
    Q_OBJECT
public:
    // Reads the stored choices into the check boxes. `main` is the window the dialog is placed
    // over (the registered main window when null).
    explicit TfrmConfGrafico(QWidget *parent = nullptr, QWidget *main = nullptr);

    // The choices as the check boxes show them.
    OpcoesGrafico opcoes() const;

    QLabel *lbSelecione;
    QCheckBox *cbGraficoVE;
    QCheckBox *cbGraficoVEMed;
    QCheckBox *cbGraficoVE4;
    QCheckBox *cbGraficoFC;
    QCheckBox *cbGraficoVO2;
    QPushButton *btConfirmar;
    QPushButton *btCancelar;

private slots:
    void cbGraficoClick();
    void btConfirmarClick();
};
