#pragma once
// "Mudança de Estágio": the stage-change warning. Not modal and above every other window. The
// acquisition arms it five seconds before a stage ends (stages still to come, the next stage's
// load with its unit picture, the countdown) and hides it when the stage changes. Its countdown
// beeps over the last seconds; at zero it hands the next load to the main display and hides.
// "C&ancelar" ends the test after a confirmation. It never deletes itself: DonoJanelaEstagio
// (below) makes it for a test and deletes it.
#include "testrun/aquisicao.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class Sons;
class QPushButton;
class QTimer;

class TfrmTempoIntervalo : public QWidget
{
    Q_OBJECT
public:
    // `sons` plays the countdown's tones.
    explicit TfrmTempoIntervalo(Sons &sons, QWidget *parent = nullptr);

    // Arms and shows the window.
    void armar(const AvisoEstagio &aviso);
    // The stage changed: hide whatever the countdown shows (the countdown stops with it).
    void ocultar();
    // The test is over: the countdown stops and the window hides; while its "Interromper
    // Avaliação?" is open (the test ended by itself under it), that question's answer interrupts
    // nothing any more.
    void encerrar();
    // "Interromper Avaliação?" is open; the window is the question box's parent.
    bool perguntando() const { return m_perguntando; }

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
    // "Interromper Avaliação?" was answered and its box is gone.
    void perguntaRespondida();

protected:
    void closeEvent(QCloseEvent *ev) override;

private:
    Sons &m_sons;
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

// The one owner of a test's stage-change window: it makes the window when the test starts and
// deletes it when the test ends, at once or, while the window's "Interromper Avaliação?" is open,
// as soon as that question is answered (deleting the window under the open question would take
// the box with it).
class DonoJanelaEstagio : public QObject
{
    Q_OBJECT
public:
    DonoJanelaEstagio() = default;
    // The window goes with its owner (no question can be open by then: the box is modal).
    ~DonoJanelaEstagio() override;

    // A new, hidden window for a new test, playing its tones with `sons`; `principal` (may be
    // null) keeps it with the main window on screen.
    TfrmTempoIntervalo *criar(Sons &sons, QWidget *principal);
    // The window of the running test; null between tests.
    TfrmTempoIntervalo *janela() const { return m_janela; }
    // The test is over: the window goes (see above).
    void encerrar();

private:
    QPointer<TfrmTempoIntervalo> m_janela;
};
