#pragma once
// "Calibração Litro x Pulso" (client 193 x 389), opened from the system parameters dialog: the
// operator gives a volume in litres and a pulse count (typed, or counted from the sensor while
// the volume goes through it) and the dialog computes the calibration index, litres per pulse,
// which the parameters dialog takes over on "&Confirmar".
//
// The pulse reader runs as a job on the device thread (LeituraContinua) and streams the counts
// to the window; the poller stays off while the parameters dialog is open.
#include <QDialog>
#include <functional>
#include <memory>

class DeviceThread;
class LeituraContinua;
class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;
struct LeituraPulsos;
struct MemoriaCalibracao;

class TfrmCalibracao : public QDialog
{
    Q_OBJECT
public:
    // `interfaceAusente`: the threshold interface's red status picture is visible; `memoria`:
    // the litres and pulses of the run, which the dialog reads and updates.
    TfrmCalibracao(DeviceThread &devices, MemoriaCalibracao &memoria,
                   std::function<bool()> interfaceAusente, QWidget *parent = nullptr);
    ~TfrmCalibracao() override;

    // The result text for the parameters dialog's index field ("0,0025").
    QString resultado() const;
    bool lendoPulsos() const { return bool(m_leitura); }

    // The commands, also bound to the controls.
    void instLitroClick();
    void spLitroClick(bool sobe);
    void cpLitroChange();
    void btLitroOKClick();
    void instPulsoClick();
    void spPulsoClick(bool sobe);
    void cpPulsoChange();
    void btLerPulsosClick();
    void btPulsoOKClick();
    void btConfirmarClick();

    QLabel *instLitro, *instPulso, *cpIC;
    QLineEdit *cpLitro, *cpPulso;
    QToolButton *spLitroSobe, *spLitroDesce, *spPulsoSobe, *spPulsoDesce;
    QToolButton *btLitroOK, *btLerPulsos, *btPulsoOK;
    QPushButton *btConfirmar, *btCancelar;

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void recalcular();
    void pulsosLidos(const LeituraPulsos &leitura);
    void pararLeitura();

    DeviceThread &m_devices;
    MemoriaCalibracao &m_memoria;
    std::function<bool()> m_interfaceAusente;
    std::unique_ptr<LeituraContinua> m_leitura;
};

// Layout of the litres and pulses edit boxes by the length of the value they hold: 4 characters
// and fewer -> left 46, width 81; 5 -> 38, 97; 6 -> 27, 113; 7 and more -> 19, 129.
QRect GeometriaCampoCalibracao(int caracteres, int topo, int altura);
