#pragma once
// A whole test, from "&Nova" to the stored evaluation: IniciarTeste (new-evaluation dialog,
// preparation, "Início...", device checks, countdown, start of acquisition), the acquisition
// fed by the device thread in packet order (samples, live chart, live displays, stage-change
// warning, F2 recovery, the ends) and EncerrarTeste (idle state again, threshold editor,
// analysis and saving).
//
// Owned by the main window, which binds its "&Nova" action to IniciarTeste and offers its live
// display through DisplayAoVivo: the controller touches none of the window's widgets. The device
// thread reads the links; this object only applies what it hands over, so the window never waits
// for a serial read.
#include "chart/renderer.h"
#include "device/fonte_batimentos.h"
#include "testrun/aquisicao.h"
#include "testrun/estado_teste.h"
#include "testrun/ui/tempo_intervalo.h"

#include <QImage>
#include <QObject>
#include <memory>

class DiarioTeste;
struct DiarioLido;
class DisplayAoVivo;
class EntradaFCManual;
class JanelaPrincipal;

class ControladorTeste : public QObject
{
    Q_OBJECT
public:
    enum class Fase { Ocioso, Preparando, Executando, Encerrando };

    struct Opcoes {
        // How long each device read of the acquisition step waits (ms).
        int esperaLeitura = 200;
        // The heart rate from this source instead of the one the settings name (FonteFC: the
        // serial receiver, or the strap CintaBluetooth); tests give a simulated strap here.
        FonteBatimentos fonteFC;
    };

    ControladorTeste(JanelaPrincipal &janela, DisplayAoVivo &display, QObject *parent = nullptr);
    ControladorTeste(JanelaPrincipal &janela, DisplayAoVivo &display, Opcoes opcoes,
                     QObject *parent = nullptr);
    ~ControladorTeste() override;

    // The "&Nova" command. A start given up at any step (no number, a cancelled window, a
    // missing device) undoes exactly what it had set up (abandonarInicio).
    void IniciarTeste();
    // Ends a running test (Esc, the stage-change window's cancel, the ends of the acquisition)
    // and, with samples, runs the threshold editor and the analysis.
    void EncerrarTeste();

    // At the program's start: each journal of a test that never ended is offered ("Deseja
    // recuperá-la?"); Yes runs the threshold editor, the analysis and the save of its samples
    // (observations marked "RECUPERADA"), No asks once more before marking it discarded. A file
    // that is no journal, or one no test could have written, is reported and left as it is; the
    // journal of a test still running (ventrix-cli simular on the same data folder) is skipped.
    // A journal is claimed before it is stored: one another program stored or is storing while
    // the question was open is reported, never stored again.
    void RecuperarTestesInterrompidos();

    Fase fase() const { return m_fase; }
    TfrmTempoIntervalo *janelaEstagio() const;

    // F2 (recovery with zero loads) and Esc (end), whichever window has the focus.
    void teclaF2();
    void teclaEsc();

signals:
    void testeIniciado();
    void amostraFechada(int numero);
    // Idle again after a test, or after a start given up once the new-evaluation dialog was
    // confirmed.
    void testeEncerrado();

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    // The strap the heart rate comes from (Opcoes::fonteFC, else the settings), none for the
    // serial receiver.
    FonteBatimentos fonteFCCinta() const;
    // What a start has set up so far, in the order of the steps.
    struct InicioFeito {
        bool pollerDesligado = false;
        bool preparado = false; // PrepararTeste ran: the manual heart-rate controls may show
        bool acoesDesligadas = false;
        bool menusDesligados = false;
    };
    // Held by IniciarTeste: when it goes before the start is concluded, abandonarInicio runs.
    class GuardaInicio;

    // The one way to give a start up: undoes exactly what `feito` records, in reverse order,
    // and the controller is idle again.
    void abandonarInicio(const InicioFeito &feito);
    void PrepararTeste();
    void zerarLeituras();
    void prepararGrafico();
    void desenharGrafico(int arredondamento);
    void iniciarAquisicao();
    void aoSegundo(int pulsos);
    void aoBatimento(quint16 periodoMs);
    void aplicarAmostra(const AmostraFechada &amostra);
    void pedirEncerramento();
    void encerrarAquisicao();
    void mostrarErroAdiado(const QString &texto);
    bool abrirDiario();
    bool analisarEGravar(); // threshold editor, analysis, save: true when stored
    void recuperar(const DiarioLido &perguntado, const QString &caminho);
    void fecharDiario(bool gravada);

    JanelaPrincipal &m_janela;
    DisplayAoVivo &m_display;
    Opcoes m_opcoes;
    Fase m_fase = Fase::Ocioso;
    EstadoTeste m_estadoTeste;
    ParametrosTeste m_parametros;
    std::unique_ptr<TGrafico> m_grafico;
    QImage m_imagemGrafico; // the live chart's bitmap
    std::unique_ptr<Aquisicao> m_aquisicao;
    std::unique_ptr<DiarioTeste> m_diario; // the running test's journal
    EntradaFCManual *m_entradaManual = nullptr;
    DonoJanelaEstagio m_tempoIntervalo;
    bool m_encerramentoPedido = false;
};
