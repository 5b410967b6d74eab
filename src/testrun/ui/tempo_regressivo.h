#pragma once
// "Tempo Regressivo": the countdown before a test. Counts down once a second, beeps over the
// last five seconds and closes with OK at zero; "C&ancelar" (after a confirmation) closes it
// with cancel. On every tick `aoSegundo` runs (the caller discards the interface's data packets
// that arrived meanwhile).
#include <QDialog>
#include <functional>

class QLabel;
class Sons;
class QPushButton;
class QTimer;

class TfrmTempoRegressivo : public QDialog
{
    Q_OBJECT
public:
    // `sons` plays the countdown's tones.
    TfrmTempoRegressivo(Sons &sons, int segundos, std::function<void()> aoSegundo = {},
                        QWidget *parent = nullptr);

    int segundos() const { return m_segundos; }
    QLabel *cpTempoStatus() const { return m_cpTempoStatus; }
    QTimer *tmTempo() const { return m_tmTempo; }
    QPushButton *btCancelar() const { return m_btCancelar; }

    // Cancelling (button, Esc, close box) asks "Interromper teste?" first.
    void reject() override;

public slots:
    void tmTempoTimer();

private:
    Sons &m_sons;
    int m_segundos = 0;
    std::function<void()> m_aoSegundo;
    QLabel *m_cpTempoStatus = nullptr;
    QTimer *m_tmTempo = nullptr;
    QPushButton *m_btCancelar = nullptr;
};
