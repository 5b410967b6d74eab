// Every command of the main window bound to its action, in one place. A command whose window
// is not part of the program yet stays unbound: its action is shown disabled.
#include "app/frm_backup.h"
#include "app/main_window.h"
#include "chart/ui/frm_conf_grafico.h"
#include "device/ui/comandos_dispositivo.h"
#include "registry/ui/frm_cad_avaliados.h"
#include "registry/ui/frm_cad_protocolos.h"
#include "registry/ui/frm_parametros.h"
#include "results/ui/frm_consulta.h"
#include "results/ui/frm_evolucao.h"
#include "testrun/ui/controlador_teste.h"

#include <QAction>

void TfrmPrincipal::ligarComandos()
{
    ligarComando(Acao::CadLaboratrio, [this] { CadLaboratrioClick(); });
    ligarComando(Acao::CadAvaliador, [this] { CadAvaliadorClick(); });
    ligarComando(Acao::Fechar, [this] { close(); });

    // "&Nova": a whole test, from the new-evaluation dialog to the stored evaluation.
    auto *teste = new ControladorTeste(*this, *this, this);
    ligarComando(Acao::NovaAvaliacao, [teste] { teste->IniciarTeste(); });

    // Registries and the system parameters.
    ligarComando(Acao::CadAvaliados, [this] {
        executarDialogo<TfrmCadAvaliados>(dm(), this, [this](int avaliado, QWidget *parent) {
            TfrmEvolucao::abrir(dm(), avaliado, parent);
        });
    });
    ligarComando(Acao::CadGrupos, [this] { executarDialogo<TfrmCadGrupos>(dm(), this); });
    ligarComando(Acao::CadProtocolos, [this] { executarDialogo<TfrmCadProtocolos>(dm(), this); });
    ligarComando(Acao::parametros, [this] {
        executarModal([this] {
            {
                // The calibration button of this dialog opens the calibration dialog.
                TfrmParametros dlg(dm(), this, [this](QWidget *parent) {
                    return ExecutarCalibracao(*this, parent);
                });
                mostrarDialogo(dlg);
            }
            aposParametros();
        });
    });

    // "&Visualizar": the browser of stored evaluations, with the poller off while it is open.
    ligarComando(Acao::VisualizarAvaliacao, [this] {
        executarModal([this] {
            TfrmConsulta consulta(dm(), avaliacao(), this);
            consulta.exec();
        });
    });

    // Curves of the live chart of the next test.
    ligarComando(Acao::ConfigGrafico, [this] { executarDialogo<TfrmConfGrafico>(this, this); });

    // Backup and restore of the whole database.
    ligarComando(Acao::Backup, [this] {
        if (!TfrmBackup::recusadoNoServidor(dm(), this))
            executarDialogo<TfrmBackup>(dm(), this);
    });

    // Port dialogs with their re-connection, and the sensor test.
    ligarComando(Acao::comunicacao, [this] { ExecutarComunicacao(*this, DeviceKind::Interface); });
    ligarComando(Acao::comunicacaofc, [this] { ExecutarComunicacao(*this, DeviceKind::Receiver); });
    ligarComando(Acao::TesteSensor,
                 [this] { executarTesteSensor([this] { MostrarTesteSensor(*this); }); });

    QAction *simulador = acao(Acao::Simulador);
    simulador->setChecked(estado().config().Simulador);
    ligarComando(Acao::Simulador, [this, simulador] { SimuladorClick(simulador->isChecked()); });
}
