#pragma once
// A whole test without windows. The device step of the program (PassoAquisicao) reads the two
// links and hands every data packet straight to the program's acquisition (Aquisicao), which
// counts the seconds, closes the samples and advances the stages, until the test ends by itself
// (1440 samples, the protocol's total duration) or reaches a time limit given here, the
// scripted counterpart of the operator's Esc. Everything runs on the calling thread: this is
// for callers without a window and its event loop (ventrix-cli, tests); the window runs the
// same step on the device thread instead.
//
// SimuladorInterno brings up the in-process simulator's two devices as the idle status poller
// brings real ones up (scan, identify, configure, start) and lets them send as fast as they are
// read, so a 15-minute test takes well under a second.
#include "device/poller.h"
#include "device/sim/simulated_device.h"
#include "testrun/estado_teste.h"
#include "testrun/passo_aquisicao.h"

#include <QString>

class DiarioTeste;

// The test start's messages for a device that is not there.
inline const QString MsgInterfaceNaoEncontrada =
    QStringLiteral("Interface do Ventrix não encontrada! Verifique a Comunicação.");
inline const QString MsgFrequencimetroNaoEncontrado =
    QStringLiteral("Frequencímetro não encontrado! Verifique a Comunicação.");

// Why a run ended.
enum class FimExecucao {
    LimiteAmostras, // 1440 samples
    DuracaoTotal,   // the clock reached the protocol's total duration
    LimiteMinutos,  // the clock reached the caller's limit
    SemDados,       // the threshold interface stopped sending (the operator would press Esc)
};

class TesteSemJanela
{
public:
    struct Opcoes {
        int limiteMinutos = 0; // end when the clock reaches this many minutes; 0 = no limit
        int timeoutLeitura = PassoAquisicao::TimeoutLeitura; // ms, each device read
        // Steps in a row without an interface packet after which the run gives up.
        int maxPassosSemDados = 30;
        // Interface packets taken per second (0: as fast as the devices send), so a test can be
        // interrupted from outside part-way.
        int ritmo = 0;
        // The journal every closed sample goes to (none: not journalled).
        DiarioTeste *diario = nullptr;
        // The heart rate from this source (a strap) instead of the serial receiver.
        FonteBatimentos fonteFC;
    };

    // The records belong to the caller and must outlive the run. `estado` must have been
    // prepared (PrepararTeste).
    TesteSemJanela(TDados &dados, const TProtocolo &protocolo, EstadoTeste &estado);
    TesteSemJanela(TDados &dados, const TProtocolo &protocolo, EstadoTeste &estado, Opcoes opcoes);

    // The test from its start signal: both links purged (the receiver's only with automatic
    // heart rate), the heart-rate buffer filled with the resting rate, then acquisition steps
    // until an end. The devices must already be streaming.
    FimExecucao executar(DeviceLinks &links);

    // Samples closed on a cycle in watts with cadence 0 (the program shows "Erro de Divisão por
    // zero! RPM = 0." for each).
    int errosDivisaoRpm() const { return m_errosDivisaoRpm; }

private:
    TDados &m_dados;
    const TProtocolo &m_protocolo;
    EstadoTeste &m_estado;
    Opcoes m_opcoes;
    int m_errosDivisaoRpm = 0;
};

class SimuladorInterno
{
public:
    // `litrosPorPulso`: the calibration the simulated sensor counts in; with the calibration
    // index of the settings the stored ventilation follows the simulator's model. `pessoa`: the
    // simulated person (ventilatory break, breath-to-breath variation).
    explicit SimuladorInterno(double litrosPorPulso = 1.0, const SimPhysiology &pessoa = {});
    // Stops both devices, closes the links and gives the devices their pace and faults back.
    ~SimuladorInterno();
    SimuladorInterno(const SimuladorInterno &) = delete;
    SimuladorInterno &operator=(const SimuladorInterno &) = delete;

    // Status poller ticks over the simulator's ports until both devices stream. False, with the
    // program's message for the missing device, when they do not (a port already in use).
    bool ligar(QString *erro = nullptr);

    // The links, with automatic heart-rate acquisition and the framed-packet interface.
    DeviceLinks &links() { return m_links; }

private:
    DeviceLinks m_links;
    int m_ritmoInterface;
    int m_ritmoReceiver;
    SimFaults m_falhasInterface;
    SimFaults m_falhasReceiver;
};

// The second at which the simulated person's ventilation breaks: the first second whose rise,
// without the breath-to-breath variation, is steeper than the rise at rest.
int SegundoQuebraVentilacaoSimulada(const SimPhysiology &pessoa = {});
// The threshold sample of a simulated test: the first sample that ends after that second
// (the first whose ventilation carries the steeper rise); 0 when the test ended before it.
int AmostraQuebraVentilacaoSimulada(const TDados &dados, const SimPhysiology &pessoa = {});
// The first sample whose heart rate reaches `fc`; 0 when none does.
int PrimeiraAmostraComFC(const TDados &dados, int fc);
