#include "device/reconnect.h"

#include "core/messages.h"
#include "core/settings.h"
#include "device/device_thread.h"

const QString PerguntaAquisicaoAutomatica = QStringLiteral(
    "O Frequencímetro foi configurado, porém a Aquisição de FC está configurada para Aquisição "
    "Manual.\nDeseja alterar a Aquisição de FC para Aquisição Automática agora?\n\nObs.: Você "
    "também poderá fazer essa alteração posteriormente em Parâmetros do Sistema.");

namespace
{
constexpr int ReconnectIdentifyTimeout = 500;

// Opens link on port and asks the device for its id; true when it answers with `id`.
bool OpenAndIdentify(std::unique_ptr<SerialLink> &link, const QString &port, quint8 id)
{
    if (!OpenPort(link, port))
        return false;
    PurgePort(link);
    if (!SendPacket(link, CmdIdentify))
        return false;
    ReplyBuffer reply;
    return ReadReply(link, reply, CommandIdentify, ReconnectIdentifyTimeout) &&
           ReplyDeviceId(reply) == id;
}
} // namespace

void ReconnectInterface(DeviceLinks &l, const std::optional<QString> &chosenPort)
{
    if (chosenPort)
        l.Serial = *chosenPort;
    Settings::gravarSerial(l.Serial);
    Settings::gravarHardwareLimiar(l.HardwareType);
    if (l.HardwareType != 1)
        return;
    l.InterfaceState = StateNoDevice;
    if (OpenAndIdentify(l.InterfaceLink, l.Serial, DeviceIdInterface))
        l.InterfaceState = StateChosen;
}

bool ReconnectReceiver(DeviceLinks &l, const std::optional<QString> &chosenPort)
{
    if (chosenPort)
        l.Serial2 = *chosenPort;
    Settings::gravarSerial2(l.Serial2);
    l.ReceiverState = StateNoDevice;
    if (!OpenAndIdentify(l.ReceiverLink, l.Serial2, DeviceIdReceiver))
        return false;
    l.ReceiverState = StateChosen;
    return !l.AquisicaoFC;
}

void ApplyAutomaticAcquisitionAnswer(DeviceLinks &l, bool yes)
{
    l.AquisicaoFC = yes;
    Settings::gravarAquisicaoFC(yes);
}

void BeginPortDialog(DeviceThread &devices, PortDevice device)
{
    devices.setPollingEnabled(false);
    devices.post([device](DeviceLinks &l) {
        ClosePort(device == PortDevice::Interface ? l.InterfaceLink : l.ReceiverLink);
    });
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
                              QWidget *parent, std::function<void(bool)> done)
{
    DeviceThread *front = &devices; // outlives the device thread's queue
    devices.post([front, chosenPort, parent, done = std::move(done)](DeviceLinks &l) {
        const bool ask = ReconnectReceiver(l, chosenPort);
        const bool aquisicaoFC = l.AquisicaoFC;
        QMetaObject::invokeMethod(
            front,
            [front, parent, done, ask, aquisicaoFC] {
                bool result = aquisicaoFC;
                if (ask) {
                    result = Messages::question(PerguntaAquisicaoAutomatica, parent);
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
