#pragma once
// The main window: live display column, chart area, toolbar with the device status panels and
// the clock, status bar and the menu of commands. It owns everything that outlives a dialog:
// the run-wide state (records, flags, memory copies of the settings), the device thread with
// both serial links, and the data module. Its display column, clock, status text and chart area
// are the live display of a test (DisplayAoVivo).
#include "app/program_state.h"
#include "data/data_module.h"
#include "device/device_thread.h"
#include "testrun/ui/display_ao_vivo.h"
#include "widgets/main_window_iface.h"

#include <QHash>
#include <QMainWindow>
#include <QSet>
#include <functional>
#include <memory>

struct PerguntasAbertura;
class PainelDisplay;
class PainelStatus;
class QAction;
class QLabel;
class QMenu;

class TfrmPrincipal : public QMainWindow, public JanelaPrincipal, public DisplayAoVivo
{
    Q_OBJECT
public:
    // The main actions (toolbar and menus) and the plain menu items, by component name.
    enum class Acao {
        CadAvaliados,
        CadGrupos,
        CadProtocolos,
        NovaAvaliacao,
        VisualizarAvaliacao,
        comunicacao,
        comunicacaofc,
        parametros,
        ConfigGrafico,
        Backup,
        Fechar,
        CadLaboratrio,
        CadAvaliador,
        TesteSensor,
        Simulador,
    };

    struct Opcoes {
        // Data folder of the tables; empty: the program's own one.
        QString pastaDados;
        // Device side; its settings are read from the store at start.
        DeviceThread::Options dispositivos;
    };

    explicit TfrmPrincipal(QWidget *parent = nullptr);
    explicit TfrmPrincipal(Opcoes opcoes, QWidget *parent = nullptr);
    ~TfrmPrincipal() override;

    // False when start-up failed (the tables did not open): the program ends without showing
    // the window.
    bool iniciado() const { return m_iniciado; }

    // Offers the tests a crash or a power cut interrupted (their journals), one after the other;
    // run once the window shows, at the program's start.
    void recuperarTestesInterrompidos();

    // --- JanelaPrincipal
    QWidget *janela() override { return this; }
    void EnableMainActions(bool on) override;
    void EnableDevicePolling(bool on) override;
    void habilitarMenus(bool on) override;
    void aposParametros() override;
    bool limiarNaoEncontrado() const override;
    bool receiverNaoEncontrado() const override;
    AvaliacaoCorrente &avaliacao() override { return m_estado.avaliacao(); }
    MemoriaCalibracao &memoriaCalibracao() override { return m_estado.memoriaCalibracao(); }
    Sons &sons() override { return m_estado.sons(); }
    EstadoPrograma &estado() { return m_estado; }
    TfrmDM &dm() override { return *m_dm; }
    DeviceThread &dispositivos() override { return *m_dispositivos; }

    // --- DisplayAoVivo
    void mostrarLeitura(Leitura leitura, const QString &texto) override;
    void mostrarUnidadeCarga(const QString &unidade) override;
    void mostrarRelogio(const QString &texto) override;
    void mostrarTextoStatus(const QString &texto) override;
    QSize tamanhoGrafico() const override;
    void mostrarGrafico(const QImage &imagem) override;
    ControlesFCManual controlesFCManual() const override { return m_controlesFC; }

    QAction *acao(Acao a) const { return m_acoes.value(a); }
    PainelStatus *painelLimiar() const { return m_statusLimiar; }
    PainelStatus *painelReceiver() const { return m_statusReceiver; }
    PainelDisplay *painel(ModoDisplay modo) const;
    PainelDisplay *painel(Leitura leitura) const;

    // Binds a command to an action. Actions without a command stay disabled (their window is
    // not part of the program yet), whatever EnableMainActions says.
    void ligarComando(Acao a, std::function<void()> executar);
    bool comandoLigado(Acao a) const { return m_ligadas.contains(a); }

    // The display column's shared slot: next quantity (load -> incline (treadmill only) -> VO2).
    void alternarModoDisplay();
    void mostrarModoDisplay(ModoDisplay modo);

    // Laboratory and evaluator commands: an input box prefilled with the stored name; the
    // returned text (the unchanged name on cancel) is kept and stored.
    void CadLaboratrioClick();
    void CadAvaliadorClick();
    // Sensor-test command: refuses while the interface is not found, otherwise runs `dialogo`
    // (the sensor test shown modally) with the main actions and the poller off.
    void executarTesteSensor(const std::function<void()> &dialogo);
    // Demonstration mode: the simulated devices are offered as ports (setting "Simulador").
    void SimuladorClick(bool ligado);

protected:
    void closeEvent(QCloseEvent *ev) override;
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    static PerguntasAbertura perguntasAbertura(); // the start's questions, in message boxes
    void criarAcoes();
    void criarMenus();
    void criarBarraFerramentas();
    void criarAreaCentral();
    void criarDispositivos(const DeviceSettings &ajustes);
    void ligarComandos(); // main_commands.cpp: every command of the window in one place
    void aplicarLayoutColuna();
    void atualizarMenuFechar();
    void aoMudarStatus(const DeviceStatus &status);
    QString caixaTexto(const QString &rotulo, const QString &inicial);

    Opcoes m_opcoes;
    EstadoPrograma m_estado;
    std::unique_ptr<TfrmDM> m_dm;
    std::unique_ptr<DeviceThread> m_dispositivos;
    bool m_iniciado = false;

    QHash<Acao, QAction *> m_acoes;
    QSet<Acao> m_ligadas;
    QList<QMenu *> m_menusPrincipais;
    QAction *m_menuFechar = nullptr;
    bool m_acoesPrincipaisLigadas = false;
    bool m_menusHabilitados = true;

    PainelStatus *m_statusLimiar = nullptr;
    PainelStatus *m_statusReceiver = nullptr;
    QLabel *m_cpRelogio = nullptr;
    QWidget *m_pnDisplay = nullptr;
    PainelDisplay *m_pnVE = nullptr;
    PainelDisplay *m_pnVEMed = nullptr;
    PainelDisplay *m_pnFC = nullptr;
    PainelDisplay *m_pnpFCMax = nullptr;
    PainelDisplay *m_pnCarga = nullptr;
    PainelDisplay *m_pnInclinacao = nullptr;
    PainelDisplay *m_pnVO2 = nullptr;
    ControlesFCManual m_controlesFC;
    // Chart area: the white inner panel, the product logo and the chart image (hidden at start).
    QWidget *m_pnGrafico = nullptr;
    QWidget *m_imLogo = nullptr;
    QLabel *m_imGrafico = nullptr;
    QLabel *m_textoStatus = nullptr;
};
