#pragma once
// The progress window: a small window above the others, without system buttons, with a picture
// and a progress bar. Its caption is "Gerando gráfico..." unless the caller sets another one
// ("Salvando..." while an evaluation is saved).
#include <QWidget>

class QProgressBar;

class TfrmProgBar : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmProgBar(QWidget *parent = nullptr);

    QProgressBar *pbProgBar() const { return m_pbProgBar; }
    // Sets the bar and lets the window repaint at once (callers work in long loops).
    void definirProgresso(int valor);

private:
    QProgressBar *m_pbProgBar = nullptr;
};
