#pragma once
// The state that lives for the whole run of the program and that the main window owns: the
// current evaluation (records, evaluator and save flags), the calibration's litres and pulses, the
// player of the countdowns' tones,
// the memory copies of the main settings and the mode of the display column's shared slot.
// Other windows and the test logic receive references to its parts from the main window;
// nothing here is a global.
#include "app/display_layout.h"
#include "device/memoria_calibracao.h"
#include "testrun/avaliacao_corrente.h"
#include "testrun/ui/sons.h"

#include <QString>

// Memory copies of the settings the main window reads at start. The device settings (ports,
// hardware type, acquisition mode) are not among them: the device thread holds those
// (DeviceSettings), and the window reads them from its status.
struct ConfiguracaoPrincipal {
    QString Laboratorio;
    bool Simulador = false; // demonstration mode: the simulated devices are offered as ports
};

class EstadoPrograma
{
public:
    EstadoPrograma() = default;
    EstadoPrograma(const EstadoPrograma &) = delete;
    EstadoPrograma &operator=(const EstadoPrograma &) = delete;

    AvaliacaoCorrente &avaliacao() { return m_avaliacao; }
    const AvaliacaoCorrente &avaliacao() const { return m_avaliacao; }
    MemoriaCalibracao &memoriaCalibracao() { return m_calibracao; }
    Sons &sons() { return m_sons; }
    ConfiguracaoPrincipal &config() { return m_config; }
    const ConfiguracaoPrincipal &config() const { return m_config; }

    // What the display column's shared slot shows; load at start.
    ModoDisplay modoDisplay() const { return m_modoDisplay; }
    void definirModoDisplay(ModoDisplay modo) { m_modoDisplay = modo; }

    // Start of the program: writes the running version into "Versão" and reads the laboratory,
    // evaluator, the protocol number and the simulator switch into the memory copies.
    void carregarConfiguracaoInicial(const QString &versao);
    // After the parameters dialog: the protocol number again.
    void releParametros();

    // Laboratory and evaluator commands: the value as stored now (to prefill the input box,
    // which also refreshes the memory copy), and the operator's answer stored back.
    QString lerLaboratorio();
    void gravarLaboratorio(const QString &nome);
    QString lerAvaliador();
    void gravarAvaliador(const QString &nome);

    void gravarSimulador(bool ligado);

private:
    AvaliacaoCorrente m_avaliacao;
    ConfiguracaoPrincipal m_config;
    MemoriaCalibracao m_calibracao;
    Sons m_sons;
    ModoDisplay m_modoDisplay = ModoDisplay::Carga;
};

// Application title with the version: "Ventrix [Versão: 6.1.0.0]" ("Ventrix [Versão: ]" when the
// version is empty).
QString tituloComVersao(const QString &versao);
