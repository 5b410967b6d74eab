/*
 * Runs the device dialogs modally through the main window: each one is built on the window's
 * DeviceThread, shown with mostrarDialogo, and its outcome is passed on.
 */
#include "device/ui/comandos_dispositivo.h"

#include "core/messages.h"
#include "device/device_thread.h"
#include "device/reconnect.h"
#include "device/ui/frm_afericao.h"
#include "device/ui/frm_calibracao.h"
#include "device/ui/frm_conf_com.h"
#include "widgets/main_window_iface.h"

void ExecutarComunicacao(JanelaPrincipal &principal, DeviceKind kind)
{
    DeviceThread &devices = principal.dispositivos();
    // The begin step always pairs with a finish step after the dialog, and a cancel passes an
    // empty optional. Only the receiver's finish step gets a callback that asks the
    // automatic-acquisition question.
    BeginPortDialog(devices, kind);
    std::optional<QString> escolhida;
    {
        // Scoped so the dialog is destroyed before the finish steps run.
        TfrmConfCOM dlg(devices, kind, principal.janela());
        if (principal.mostrarDialogo(dlg) == QDialog::Accepted)
            escolhida = dlg.portaEscolhida();
    }
    if (kind == DeviceKind::Interface)
        FinishInterfacePortDialog(devices, escolhida);
    else
        FinishReceiverPortDialog(devices, escolhida, [janela = principal.janela()] {
            return Messages::question(PerguntaAquisicaoAutomatica, janela);
        });
}

std::optional<QString> ExecutarCalibracao(JanelaPrincipal &principal, QWidget *parent)
{
    TfrmCalibracao dlg(
        principal.dispositivos(), principal.memoriaCalibracao(),
        [&principal] { return principal.limiarNaoEncontrado(); }, parent);
    // Only an accepted dialog yields its result text; a cancel gives nullopt.
    if (principal.mostrarDialogo(dlg) != QDialog::Accepted)
        return std::nullopt;
    return dlg.resultado();
}

void MostrarTesteSensor(JanelaPrincipal &principal)
{
    TfrmAfericao dlg(principal.dispositivos(), principal.janela());
    principal.mostrarDialogo(dlg);
}
