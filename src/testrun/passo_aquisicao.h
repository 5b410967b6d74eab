#pragma once
// The device side of a test: one acquisition step, run again and again on the device thread
// (DeviceThread::startAcquisition). Each step reads at most one packet from the heart-rate
// receiver and one from the threshold interface, with short time-outs, keeps the devices'
// failure counters and coloured status pictures, restarts a silent receiver, and hands every
// data packet on, in arrival order, to the test's logic on the window's thread (Aquisicao).
#include "device/device_thread.h"
#include "device/fonte_batimentos.h"

#include <QObject>
#include <functional>

// What the device side must do with the receiver after a failed read.
enum class AcaoReceiver {
    Nenhuma,
    Parar,       // purge, send the stop command
    Identificar, // purge, send identify, read the reply (command 1)
    Iniciar,     // purge, send start, read the reply (command 3)
};

// Failure counters and status pictures of a test, on the device thread's DeviceLinks.
//
// Receiver: a data packet shows green and clears the count. Consecutive reads without one count
// up: 11 to 20 show orange instead of green, 21 stops the receiver, 22 identifies it again, 23
// starts it again; a failed identification (or one naming another device) lowers the count by
// one and drops orange, a failed start lowers it by one, a good start clears it. After every
// failure red shows exactly when orange does not.
void ReceiverDadosRecebidos(DeviceLinks &l);
AcaoReceiver ReceiverFalhaLeitura(DeviceLinks &l);
void ReceiverResultadoIdentificacao(DeviceLinks &l, bool ok);
void ReceiverResultadoInicio(DeviceLinks &l, bool ok);
// Interface: a data packet shows green when it brought pulses and orange when it brought none,
// and clears the count; 11 to 20 consecutive reads without one show red alone.
void InterfaceDadosRecebidos(DeviceLinks &l, int pulsos);
void InterfaceFalhaLeitura(DeviceLinks &l);

// Where the step hands the data packets. Both are called on the device thread.
struct SaidasAquisicao {
    std::function<void(int pulsos)> segundoInterface;         // one interface packet = one second
    std::function<void(quint16 periodoMs)> batimentoReceiver; // one receiver beat period
};

// Sinks that queue every packet, in order, to `contexto`'s thread and call the functions there;
// packets still queued when `contexto` is destroyed are dropped. `contexto` must outlive the
// acquisition (stop it first: DeviceThread::stopAcquisition).
SaidasAquisicao SaidasEnfileiradas(QObject *contexto, std::function<void(int pulsos)> aoSegundo,
                                   std::function<void(quint16 periodoMs)> aoBatimento);

class PassoAquisicao
{
public:
    static constexpr int TimeoutLeitura = 200; // ms, each read of the step

    // `aquisicaoFC`: the test reads the heart rate from the receiver (the test's own acquisition
    // mode, which the device settings do not change).
    PassoAquisicao(SaidasAquisicao saidas, bool aquisicaoFC, int timeoutMs = TimeoutLeitura);

    // One pass: the heart rate (only with automatic heart rate: from the source given to
    // usarFonteFC, else from an open ReceiverLink), then the interface (only with an open
    // InterfaceLink of the framed-packet hardware type 1).
    void executar(DeviceLinks &l);

    // The heart rate comes from `fonte` (a Bluetooth strap) instead of the serial receiver: its
    // beat periods go where the receiver's would, and it sets the receiver panel itself.
    void usarFonteFC(FonteBatimentos fonte) { m_fonteFC = std::move(fonte); }

    // Remainder of the last interface count halving (0 or 1).
    quint16 halfPulseCarry() const { return HalfPulseCarry; }

private:
    void lerReceiver(DeviceLinks &l);
    void executarAcaoReceiver(DeviceLinks &l, AcaoReceiver acao);
    void lerInterface(DeviceLinks &l);
    void lerFonteFC(DeviceLinks &l);

    SaidasAquisicao m_saidas;
    FonteBatimentos m_fonteFC;
    bool m_aquisicaoFC;
    int m_timeoutMs;
    quint16 HalfPulseCarry = 0; // a new step starts a test without a carried count
};

// The job for DeviceThread::startAcquisition running one PassoAquisicao per call (with `fonteFC`,
// the heart rate from that source: PassoAquisicao::usarFonteFC).
DeviceThread::Job CriarPassoAquisicao(SaidasAquisicao saidas, bool aquisicaoFC,
                                      int timeoutMs = PassoAquisicao::TimeoutLeitura,
                                      FonteBatimentos fonteFC = {});
