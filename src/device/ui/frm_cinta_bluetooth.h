#pragma once
// "Comunicação - FC (Cinta Bluetooth)": the heart-rate strap chosen as the station's heart-rate
// source instead of the serial receiver. It searches for Bluetooth LE straps (devices that
// advertise the Heart Rate Service) and lists name, address and signal strength, tests the
// chosen strap (its live heart rate and whether it senses skin contact) and, on "&Confirmar",
// stores the strap as the heart-rate source (FonteFC, CintaBluetooth). "Usar Frequencímetro
// &Serial" makes the serial receiver the source again. Nothing here blocks the window: the
// search and the test are event-driven. No adapter, Bluetooth off or no permission is said in
// the status line; the serial receiver stays usable.
#include "device/ble_cinta.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;

class TfrmCintaBluetooth : public QDialog
{
    Q_OBJECT
public:
    // `buscaMs`: how long one search lasts.
    explicit TfrmCintaBluetooth(QWidget *parent = nullptr, int buscaMs = 8000);
    ~TfrmCintaBluetooth() override;

    // The commands, also bound to the buttons.
    void btProcurarClick();
    void btTesteClick();
    void btConfirmarClick();
    void btSerialClick();

    QLabel *stStatus, *stMedida;
    QTreeWidget *lbCintas;
    QPushButton *btProcurar, *btTeste, *btConfirmar, *btSerial, *btCancelar;

protected:
    void showEvent(QShowEvent *ev) override;

private:
    QString enderecoEscolhido() const;
    void mostrarCinta(const CintaEncontrada &c);
    void pararTeste();

    int m_buscaMs;
    BuscaCintas m_busca;
    std::unique_ptr<ConexaoCinta> m_teste;
    bool m_buscou = false;
};

// The live line of the strap test: "FC: 72 bpm - contato com a pele: sim" (não, não informado).
QString TextoMedidaCinta(const MedidaFC &m);
