#pragma once
// The state that lives for the whole run of the program and that the main window owns: the
// current evaluation and protocol records, the run-wide flags, the memory copies of the main
// settings and the mode of the display column's shared slot. Other windows and the test logic
// receive references to it from the main window; nothing here is a global.
#include "app/display_layout.h"
#include "app/settings.h"
#include "data/records.h"

#include <QString>
#include <memory>

// Memory copies of the settings the main window reads at start (defaults are the values used
// when the store holds nothing).
struct ConfiguracaoPrincipal {
    QString Laboratorio;
    QString AvaliadorAtual; // setting "Avaliador"
    QString Serial = Settings::Padrao::SerialInicio;
    QString Serial2 = Settings::Padrao::Serial2Inicio;
    quint8 HardwareLimiar = Settings::Padrao::HardwareLimiar;
    bool AquisicaoFC = Settings::Padrao::AquisicaoFCInicio;
    bool Simulador = false; // demonstration mode: the simulated devices are offered as ports
};

class EstadoPrograma
{
public:
    EstadoPrograma();
    ~EstadoPrograma();
    EstadoPrograma(const EstadoPrograma &) = delete;
    EstadoPrograma &operator=(const EstadoPrograma &) = delete;

    TDados &dados() { return *m_dados; }
    const TDados &dados() const { return *m_dados; }
    TProtocolo &protocolo() { return *m_protocolo; }
    const TProtocolo &protocolo() const { return *m_protocolo; }
    ConfiguracaoPrincipal &config() { return m_config; }
    const ConfiguracaoPrincipal &config() const { return m_config; }

    // A stored evaluation is being analysed again (edit flow); cleared at start.
    bool ModoEdicao = false;
    // A save failed with a key violation and is to be repeated.
    bool RepetirGravacao = false;
    // What the display column's shared slot shows; load at start.
    ModoDisplay modoDisplay = ModoDisplay::Carga;

    // Start of the program: writes the running version into "Versão" and reads the laboratory,
    // evaluator, hardware type, both port names, the acquisition mode, the protocol number and
    // the simulator switch into the memory copies.
    void carregarConfiguracaoInicial(const QString &versao);
    // After the parameters dialog: the acquisition mode and the protocol number again.
    void releParametros();

    // Laboratory and evaluator commands: the value as stored now (to prefill the input box,
    // which also refreshes the memory copy), and the operator's answer stored back.
    QString lerLaboratorio();
    void gravarLaboratorio(const QString &nome);
    QString lerAvaliador();
    void gravarAvaliador(const QString &nome);

    void gravarSimulador(bool ligado);

private:
    std::unique_ptr<TDados> m_dados;
    std::unique_ptr<TProtocolo> m_protocolo;
    ConfiguracaoPrincipal m_config;
};

// Application title with the version: "Ventrix [Versão: 6.1.0.0]" ("Ventrix [Versão: ]" when the
// version is empty).
QString tituloComVersao(const QString &versao);
