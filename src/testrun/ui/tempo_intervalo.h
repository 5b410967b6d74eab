#pragma once
// "Mudança de Estágio": the stage-change warning. Not modal and above every other window. The
// acquisition arms it five seconds before a stage ends (stages still to come, the next stage's
// load with its unit picture, the countdown) and hides it when the stage changes. Its countdown
// beeps over the last seconds; at zero it hands the next load to the main display and hides.
// "C&ancelar" ends the test after a confirmation.
#include "testrun/aquisicao.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

class TfrmTempoIntervalo : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmTempoIntervalo(QWidget *parent = nullptr);

    // Arms and shows the window.
    void armar(const AvisoEstagio &aviso);
    // The stage changed: hide whatever the countdown shows (the countdown stops with it).
    void ocultar();
    // The test is over: the window (made with new) goes at once or, while its "Interromper
    // Avaliação?" is open (the test ended by itself under it), right after that question, whose
    // answer then interrupts nothing. Deleting it under the open question would take the box with
    // it.
    void encerrar();

    int segundos() const { return m_segundos; }
    QLabel *cpEstagio() const { return m_cpEstagio; }
    QLabel *cpTempo() const { return m_cpTempo; }
    QLabel *cpCarga() const { return m_cpCarga; }
    QLabel *imCarga() const { return m_imCarga; }
    QTimer *tmTempo() const { return m_tmTempo; }
    QPushButton *btCancelar() const { return m_btCancelar; }

public slots:
    void tmTempoTimer();
    void btCancelarClick();

signals:
    // The countdown reached its end: the main window shows this load text (instCarga).
    void cargaProxima(const QString &texto);
    // The operator confirmed "Interromper Avaliação?": end the test as Esc does.
    void interromper();

protected:
    void closeEvent(QCloseEvent *ev) override;

private:
    int m_segundos = 0;
    bool m_perguntando = false; // "Interromper Avaliação?" is open
    bool m_encerrada = false;   // encerrar() came while it was
    QLabel *m_cpEstagio = nullptr;
    QLabel *m_cpTempo = nullptr;
    QLabel *m_cpCarga = nullptr;
    QLabel *m_imCarga = nullptr;
    QTimer *m_tmTempo = nullptr;
    QPushButton *m_btCancelar = nullptr;
};
