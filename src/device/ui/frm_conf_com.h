#pragma once
// "Comunicação - Limiar" / "Comunicação - FC": the port dialog (client 264 x 337). It lists the
// serial ports with their availability, marks the last port used, tests the communication with
// the device on the chosen port and, on "&Confirmar", hands the chosen port to its caller.
//
// Building the list and the test open ports, so they run as jobs on the device thread; the
// window stays responsive meanwhile ("Localizando portas... aguarde.", "Testando... aguarde").
// The interface test also sets the hardware type held by the device thread.
#include "device/port_test.h"

#include <QDialog>

class DeviceThread;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmConfCOM : public QDialog
{
    Q_OBJECT
public:
    TfrmConfCOM(DeviceThread &devices, DeviceKind kind, QWidget *parent = nullptr);

    // The port chosen in the list (the caller reads it after "&Confirmar").
    QString portaEscolhida() const { return m_escolhida; }

    // True once the list of ports is complete.
    bool listaPronta() const { return m_listaPronta; }
    // True while a communication test runs.
    bool testando() const { return m_testando; }

    // The commands, also bound to the controls.
    void lbPortasClick(QTreeWidgetItem *item);
    void btTesteClick();

    QLabel *stLocalizando, *stUltimaCOM, *stIntrucoes;
    QTreeWidget *lbPortas;
    QPushButton *btTeste, *btConfirmar, *btCancelar;
    QPushButton *btCinta = nullptr; // "Cinta &Bluetooth...", receiver only

protected:
    void showEvent(QShowEvent *ev) override;

private:
    void localizarPortas();
    void mostrarPortas(const QList<PortEntry> &portas);
    void mostrarResultado(const QString &porta, const PortTestResult &resultado);

    DeviceThread &m_devices;
    const DeviceKind m_kind;
    bool m_localizando = false;
    bool m_listaPronta = false;
    QString m_escolhida; // the port chosen in the list
    bool m_testando = false;
};
