#pragma once
// "Início...": the operator's start signal. The subject is ready; "&Iniciar" starts the test,
// "C&ancelar" (after a confirmation) gives it up.
#include <QDialog>

class QPushButton;

class TfrmInicio : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInicio(QWidget *parent = nullptr);

    QPushButton *btIniciar() const { return m_btIniciar; }
    QPushButton *btCancelar() const { return m_btCancelar; }

    // Cancelling (button, Esc, close box) asks "Interromper Avalição?" first.
    void reject() override;

private:
    QPushButton *m_btIniciar = nullptr;
    QPushButton *m_btCancelar = nullptr;
};
