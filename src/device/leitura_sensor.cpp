/*
 * Reads sensor pulses from the interface link, either as framed data packets or as numbered text
 * items, depending on the hardware type. The calibration index is computed from litres and pulses.
 * LeituraContinua posts one long job to the device thread; the job loops on LeitorPulsos::ler
 * until a shared stop flag is set, and queues each reading to the context's thread.
 */
#include "device/leitura_sensor.h"

#include "core/format.h"
#include "device/device_thread.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

LeitorPulsos::LeitorPulsos(HardwareType tipo, LeituraTipo2 tipo2) : m_tipo(tipo), m_tipo2(tipo2) {}

int LeitorPulsos::pulsosDaContagem(quint16 contagem)
{
    // m_carry holds the odd half from earlier packets, so one reader must see the whole run of
    // packets; zerar() starts a new count.
    return PulsosComCarry(contagem, m_carry);
}

LeituraPulsos LeitorPulsos::ler(const std::unique_ptr<SerialLink> &link, int timeoutMs)
{
    LeituraPulsos r;
    if (m_tipo == HardwareType::TextLines) {
        QString texto;
        const bool lido = m_tipo2 == LeituraTipo2::Bloco ? ReadChunk(link, texto, timeoutMs)
                                                         : ReadLine(link, texto, timeoutMs);
        // A failed read or an unreadable text gives -1, which adds nothing; a valid number counts
        // as that many pulses.
        const int numero = lido ? NumeroLinhaTipo2(texto) : -1;
        if (numero >= 0) {
            r.recebida = true;
            r.contagem = numero;
            r.pulsos = numero;
        }
        return r;
    }
    ReplyBuffer reply{};
    if (ReadReply(link, reply, CommandData, timeoutMs) == ReplyStatus::Received) {
        r.recebida = true;
        r.contagem = ContagemInterface(reply);
        r.pulsos = pulsosDaContagem(quint16(r.contagem));
    }
    return r;
}

double IndiceCalibracao(double litros, int pulsos)
{
    // With zero or negative pulses the result is 0 instead of a division.
    return pulsos > 0 ? litros / pulsos : 0.0;
}

QString ResultadoCalibracao(double litros, int pulsos)
{
    if (pulsos <= 0)
        return QStringLiteral("0");
    return Formato::printfTrim("%10.4f", IndiceCalibracao(litros, pulsos));
}

LeituraContinua::LeituraContinua(DeviceThread &devices, LeituraTipo2 tipo2, QObject *contexto,
                                 AoLer aoLer, bool purgarAntes)
    : m_parar(std::make_shared<std::atomic<bool>>(false))
{
    // The QPointer is made here, on the context's thread, and read back there only.
    QPointer<QObject> alvo(contexto);
    // The stop flag is captured as a shared_ptr, so the job can still read it after the
    // LeituraContinua is destroyed.
    devices.post([parar = m_parar, tipo2, alvo, aoLer = std::move(aoLer),
                  purgarAntes](DeviceLinks &l) {
        const std::unique_ptr<SerialLink> &link = l.m_interface.m_link;
        if (purgarAntes)
            PurgePort(link);
        LeitorPulsos leitor(l.m_hardwareType, tipo2);
        while (!parar->load()) {
            const LeituraPulsos leitura = leitor.ler(link);
            if (!leitura.recebida) {
                if (!LinkOpen(link))
                    QThread::msleep(LeitorPulsos::TimeoutLeitura); // nothing to read: a time-out
                continue;
            }
            QMetaObject::invokeMethod(
                alvo.data(),
                [alvo, aoLer, leitura] {
                    // alvo is tested on the context's thread, so a reading that arrives after the
                    // context is gone is dropped.
                    if (alvo && aoLer)
                        aoLer(leitura);
                },
                Qt::QueuedConnection);
        }
    });
}

LeituraContinua::~LeituraContinua()
{
    // Only sets the flag; the job ends after the read in progress, up to TimeoutLeitura later.
    parar();
}

void LeituraContinua::parar()
{
    m_parar->store(true);
}
