/*
 * Reconnects the interface or the receiver after its port dialog. The step functions change
 * DeviceLinks and write the settings on the device thread. BeginPortDialog switches polling off
 * and queues the link's close before the dialog opens. The Finish functions post the steps to the
 * device thread's queue, then queue a lambda back on the DeviceThread object's thread; that lambda
 * switches polling on again and runs the callbacks.
 */
#include "device/reconnect.h"

#include "core/settings.h"
#include "device/device_thread.h"
#include "device/link_factory.h"

const QString PerguntaAquisicaoAutomatica = QStringLiteral(
    "O Frequencímetro foi configurado, porém a Aquisição de FC está configurada para Aquisição "
    "Manual.\nDeseja alterar a Aquisição de FC para Aquisição Automática agora?\n\nObs.: Você "
    "também poderá fazer essa alteração posteriormente em Parâmetros do Sistema.");

namespace
{
// Identify time-out in milliseconds, used for both devices.
constexpr int ReconnectIdentifyTimeout = 500;

// Opens the device's link on its port and asks for its id; true when it answers with `id`.
bool OpenAndIdentify(Device &device, quint8 id)
{
    // The identify request is sent only when the port opened. Any result other than Answered
    // counts as no device.
    return OpenPort(device.m_link, device.m_port) == PortStatus::Open &&
           Exchange(device.m_link, IdentifyRequest(id, ReconnectIdentifyTimeout)) ==
               ExchangeResult::Answered;
}
} // namespace

void ReconnectInterface(DeviceLinks &l, const std::optional<QString> &chosenPort)
{
    Device &interface = l.m_interface;
    // After a cancel (nullopt) the current port is kept, but it is still written to the settings.
    if (chosenPort)
        interface.m_port = *chosenPort;
    Settings::gravarSerial(interface.m_port);
    Settings::gravarHardwareLimiar(HardwareTypeNumber(l.m_hardwareType));
    // Only packet hardware is opened and identified again; other types return with their state
    // unchanged.
    if (l.m_hardwareType != HardwareType::Packets)
        return;
    // The state is reset before the attempt, so a failed open or identify leaves NoDevice.
    interface.m_state = DeviceState::NoDevice;
    if (OpenAndIdentify(interface, DeviceIdInterface))
        interface.m_state = DeviceState::Chosen;
}

bool ReconnectReceiver(DeviceLinks &l, const std::optional<QString> &chosenPort)
{
    Device &receiver = l.m_receiver;
    if (chosenPort)
        receiver.m_port = *chosenPort;
    Settings::gravarSerial2(receiver.m_port);
    receiver.m_state = DeviceState::NoDevice;
    if (!OpenAndIdentify(receiver, DeviceIdReceiver))
        return false;
    receiver.m_state = DeviceState::Chosen;
    // True only when the receiver answered and acquisition is manual.
    return !l.m_aquisicaoFC;
}

void ApplyAutomaticAcquisitionAnswer(DeviceLinks &l, bool yes)
{
    l.m_aquisicaoFC = yes;
    Settings::gravarAquisicaoFC(yes);
}

void BeginPortDialog(DeviceThread &devices, DeviceKind device)
{
    devices.setPollingEnabled(false);
    devices.post([device](DeviceLinks &l) { ClosePort(l.device(device).m_link); });
}

void FinishInterfacePortDialog(DeviceThread &devices, const std::optional<QString> &chosenPort,
                               std::function<void()> done)
{
    DeviceThread *front = &devices; // outlives the device thread's queue
    devices.post([front, chosenPort, done = std::move(done)](DeviceLinks &l) {
        ReconnectInterface(l, chosenPort);
        QMetaObject::invokeMethod(
            front,
            [front, done] {
                front->setPollingEnabled(true);
                if (done)
                    done();
            },
            Qt::QueuedConnection);
    });
}

void FinishReceiverPortDialog(DeviceThread &devices, const std::optional<QString> &chosenPort,
                              std::function<bool()> askAutomatic, std::function<void(bool)> done)
{
    DeviceThread *front = &devices; // outlives the device thread's queue
    devices.post([front, chosenPort, askAutomatic = std::move(askAutomatic),
                  done = std::move(done)](DeviceLinks &l) {
        const bool ask = ReconnectReceiver(l, chosenPort);
        // Copied here on the device thread, so the window-side lambda never reads DeviceLinks.
        const bool aquisicaoFC = l.m_aquisicaoFC;
        QMetaObject::invokeMethod(
            front,
            [front, askAutomatic, done, ask, aquisicaoFC] {
                // With no question the current value is kept. With a question, a missing
                // askAutomatic counts as no. The answer is posted to the device thread, while done
                // gets it at once.
                bool result = aquisicaoFC;
                if (ask) {
                    result = askAutomatic && askAutomatic();
                    front->post(
                        [result](DeviceLinks &l) { ApplyAutomaticAcquisitionAnswer(l, result); });
                }
                front->setPollingEnabled(true);
                if (done)
                    done(result);
            },
            Qt::QueuedConnection);
    });
}
