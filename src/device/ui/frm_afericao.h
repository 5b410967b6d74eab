#pragma once
// "Teste do Sensor" (client 192 x 167): counts the ventilation sensor's pulses live until the
// operator presses Escape. "&Testar" starts counting (the reading runs as a job on the device
// thread and streams the pulses here), Escape ends it, "&Zerar" clears the counter.
#include <QDialog>
#include <memory>

class DeviceThread;
class LeituraContinua;
class QLabel;
class QPushButton;
struct LeituraPulsos;

class TfrmAfericao : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAfericao(DeviceThread &devices, QWidget *parent = nullptr);
    ~TfrmAfericao() override;

    bool contando() const { return bool(m_leitura); }
    quint16 total() const { return m_total; }

    // The commands, also bound to the controls and the Escape key.
    void btTestarClick();
    void encerrarContagem();
    void btZerarClick();

    QLabel *cpPulsos, *cpObs;
    QPushButton *btTestar, *btZerar;

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;
    void reject() override;

private:
    void pulsosLidos(const LeituraPulsos &leitura);
    void mostrarAviso(const QString &texto);

    DeviceThread &m_devices;
    std::unique_ptr<LeituraContinua> m_leitura;
    quint16 m_total = 0; // wraps at 65536 like the device's counter
};
