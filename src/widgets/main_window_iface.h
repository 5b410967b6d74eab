#pragma once
// What the main window offers to the windows and test logic that run inside its commands:
// switching the main actions, the menus and the device poller, the devices' presence, the current
// evaluation, the data module, the device thread, the calibration memory, the countdowns' sound
// player, and the modal-command
// pattern (poller off, dialog, poller on). The live display of a test is offered apart
// (DisplayAoVivo). The main window (TfrmPrincipal) implements it; windows of the other subsystems
// receive a reference, so they never depend on the main window's own header.
#include <utility>

class DeviceThread;
class AvaliacaoCorrente;
struct MemoriaCalibracao;
class QDialog;
class Sons;
class QWidget;
class TfrmDM;

class JanelaPrincipal
{
public:
    virtual ~JanelaPrincipal() = default;

    virtual QWidget *janela() = 0;

    // The eleven main actions (registries, new, browse, both ports, parameters, chart, backup,
    // exit). An action whose command is not available yet stays disabled.
    virtual void EnableMainActions(bool on) = 0;
    // The device poller; off shows both grey status pictures, on hides them.
    virtual void EnableDevicePolling(bool on) = 0;
    // The menus "&Cadastro", "&Avaliações", "C&onfigurações" and the exit menu (off during a test).
    virtual void habilitarMenus(bool on) = 0;
    // Follow-up of the parameters dialog: the acquisition mode and the protocol number again.
    virtual void aposParametros() = 0;

    // The red status picture of a device is visible ("não encontrada/o").
    virtual bool limiarNaoEncontrado() const = 0;
    virtual bool receiverNaoEncontrado() const = 0;

    // The current evaluation: records, evaluator and save flags.
    virtual AvaliacaoCorrente &avaliacao() = 0;
    // The data module with the tables, open for the whole run.
    virtual TfrmDM &dm() = 0;
    // The device thread. Valid for the current command; do not keep it beyond that.
    virtual DeviceThread &dispositivos() = 0;
    // The sensor calibration's litres and pulses, kept for the whole run.
    virtual MemoriaCalibracao &memoriaCalibracao() = 0;
    // The player of the countdowns' tones, kept for the whole run.
    virtual Sons &sons() = 0;

    // Applies the dialog style, places the dialog by the placement rule and runs it modally.
    // The poller is left as it is (use inside executarModal).
    int mostrarDialogo(QDialog &dlg);

    // The modal-command pattern: poller off, `corpo` (create, show and free the dialog, then
    // any follow-up work), poller on again, also when `corpo` throws.
    template <class F> decltype(auto) executarModal(F &&corpo)
    {
        PollerPausado pausa(*this);
        return std::forward<F>(corpo)();
    }

    // The pattern for a plain dialog: poller off, create Dialogo(args...), style, place, run it
    // modally, free it, poller on. Returns the dialog's result code.
    template <class Dialogo, class... Args> int executarDialogo(Args &&...args)
    {
        return executarModal([&] {
            Dialogo dlg(std::forward<Args>(args)...);
            return mostrarDialogo(dlg);
        });
    }

private:
    struct PollerPausado {
        explicit PollerPausado(JanelaPrincipal &janela) : m_janela(janela)
        {
            m_janela.EnableDevicePolling(false);
        }
        ~PollerPausado() { m_janela.EnableDevicePolling(true); }
        PollerPausado(const PollerPausado &) = delete;
        PollerPausado &operator=(const PollerPausado &) = delete;
        JanelaPrincipal &m_janela;
    };
};
