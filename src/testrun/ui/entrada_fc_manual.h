#pragma once
// The manual heart-rate entry of the main window's heart-rate panel, while a test runs with the
// heart rate typed by the operator: a click on the value opens the edit box, Enter or the
// confirm button takes the value (at most 250 bpm), the up/down button steps it by one. The
// acquisition takes the last confirmed value for every sample.
//
// It binds the display's manual-entry controls and writes the readings through the display. It
// filters the events of the value label and the edit box: its owner destroys it before those
// widgets go (the destructor takes the filter away).
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>

class Aquisicao;
class DisplayAoVivo;

class EntradaFCManual : public QObject
{
    Q_OBJECT
public:
    // Binds the display's manual-entry controls; `display` and `aquisicao` must outlive this
    // object.
    EntradaFCManual(DisplayAoVivo &display, Aquisicao &aquisicao, QObject *parent = nullptr);
    ~EntradaFCManual() override;

    // Click on the value label: the edit box in its place, focused, its text selected.
    void instFCClick();
    // btFCOK: the box's number (0 when it is not one); above 250 the error and nothing else.
    void btFCOKClick();
    // The up/down button (+1 / -1), within 0..250.
    void spFCClick(int passo);
    // Puts a value into the box and confirms it as the button does.
    void confirmarValor(int valor);
    // The controls of the manual entry shown (a test with typed heart rate) or hidden.
    void mostrarControles(bool visiveis);
    // The label click opens the edit box only while this is on (a test with typed heart rate).
    void ativar(bool ativa) { m_ativa = ativa; }

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void cpFCChange(const QString &texto);

    // The display's widgets; any of them may go before this object does.
    QPointer<QLabel> m_instFC;
    QPointer<QLineEdit> m_cpFC;
    QPointer<QWidget> m_spFC;
    QPointer<QAbstractButton> m_btFCOK;
    DisplayAoVivo &m_display;
    Aquisicao &m_aquisicao;
    bool m_ativa = false;
};
