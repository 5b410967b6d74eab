#pragma once
// Reading the ventilation sensor's pulses from the threshold interface, as the calibration
// dialog, the sensor test and `ventrix-cli sensor` do. Each read waits up to a second for one
// data item: with the framed-packet hardware a data packet whose count C gives pulses with the
// half-pulse carry (two counts make one pulse, an odd count carries its half to the next
// packet, as the test's acquisition counts); with the text-line hardware one 14-character text
// whose characters 9 to 13 give the pulses.
//
// The calibration reader counts with the carry too: halving each packet's count on its own lost
// half a pulse on every odd count (counts 5, 5, 5 gave 6 pulses where a test counts 7), so the
// index it computed disagreed with how tests count.
//
// Plain blocking code for the device thread; LeituraContinua runs it as a job there.
#include "device/devices.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class DeviceThread;

// How the text-line hardware is read: a 14-byte chunk (calibration) or a line ended by CR/LF
// (sensor test).
enum class LeituraTipo2 { Bloco, Linha };

struct LeituraPulsos {
    bool recebida = false; // a data item came within the time-out
    int contagem = 0;      // count C of the packet (type 1) or the number of the text (type 2)
    int pulsos = 0;        // pulses this item adds
};

class LeitorPulsos
{
public:
    static constexpr int TimeoutLeitura = 1000; // ms per read

    LeitorPulsos(HardwareType tipo, LeituraTipo2 tipo2);

    // One read from `link`; a time-out or a malformed item adds no pulses.
    LeituraPulsos ler(const std::unique_ptr<SerialLink> &link, int timeoutMs = TimeoutLeitura);
    // Pulses from one packet's count, carrying the odd half to the next one.
    int pulsosDaContagem(quint16 contagem);
    void zerar() { m_carry = 0; }

private:
    HardwareType m_tipo;
    LeituraTipo2 m_tipo2;
    int m_carry = 0;
};

// The calibration result: "0" when there are no pulses, otherwise litres / pulses with four
// decimals and the decimal comma ("0,0025").
QString ResultadoCalibracao(double litros, int pulsos);
// The index itself (0 when there are no pulses).
double IndiceCalibracao(double litros, int pulsos);

// A reading that runs as one job on the device thread until it is stopped, handing the pulses
// of every data item to `aoLer` on `contexto`'s thread (in order; dropped once `contexto` is
// gone). It reads the program's InterfaceLink with the hardware type held there.
class LeituraContinua
{
public:
    using AoLer = std::function<void(const LeituraPulsos &)>;

    // Starts the job; `purgarAntes`: discard what waits on the link first.
    LeituraContinua(DeviceThread &devices, LeituraTipo2 tipo2, QObject *contexto, AoLer aoLer,
                    bool purgarAntes);
    // Stops the job (at the end of the read in progress).
    ~LeituraContinua();
    void parar();

private:
    std::shared_ptr<std::atomic<bool>> m_parar;
};
