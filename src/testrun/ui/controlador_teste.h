#pragma once
// A whole test, from "&Nova" to the stored evaluation: IniciarTeste (new-evaluation dialog,
// preparation, "Início...", device checks, countdown, start of acquisition), the acquisition
// fed by the device thread in packet order (samples, live chart, live displays, stage-change
// warning, F2 recovery, the ends) and EncerrarTeste (idle state again, threshold editor,
// analysis and saving).
//
// Owned by the main window, which binds its "&Nova" action to IniciarTeste. The device thread
// reads the links; this object only applies what it hands over, so the window never waits for a
// serial read.
#include "chart/renderer.h"
#include "testrun/aquisicao.h"
#include "testrun/estado_teste.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <memory>

class EntradaFCManual;
class JanelaPrincipal;
class TfrmTempoIntervalo;

class ControladorTeste : public QObject
{
    Q_OBJECT
public:
    enum class Fase { Ocioso, Preparando, Executando, Encerrando };

    struct Opcoes {
        // Read time-out of each device read of the acquisition step (ms).
        int timeoutLeitura = 200;
    };

    explicit ControladorTeste(JanelaPrincipal &janela, QObject *parent = nullptr);
    ControladorTeste(JanelaPrincipal &janela, Opcoes opcoes, QObject *parent = nullptr);
    ~ControladorTeste() override;

    // The "&Nova" command.
    void IniciarTeste();
    // Ends a running test (Esc, the stage-change window's cancel, the ends of the acquisition)
    // and, with samples, runs the threshold editor and the analysis.
    void EncerrarTeste();

    Fase fase() const { return m_fase; }
    TfrmTempoIntervalo *janelaEstagio() const;

    // F2 (recovery with zero loads) and Esc (end), whichever window has the focus.
    void teclaF2();
    void teclaEsc();

signals:
    void testeIniciado();
    void amostraFechada(int numero);
    void testeEncerrado();

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void PrepararTeste();
    void resetarDisplays();
    void prepararGrafico();
    void desenharGrafico(int rounding);
    void iniciarAquisicao();
    void aoSegundo(int pulsos);
    void aoBatimento(quint16 periodoMs);
    void aplicarAmostra(const AmostraFechada &amostra);
    void pedirEncerramento();
    void voltarAoOcioso(bool comMenus);
    void encerrarAquisicao();
    void mostrarErroAdiado(const QString &texto);

    JanelaPrincipal &m_janela;
    Opcoes m_opcoes;
    Fase m_fase = Fase::Ocioso;
    EstadoTeste m_estadoTeste;
    ParametrosTeste m_parametros;
    std::unique_ptr<TGrafico> m_grafico;
    QImage m_imagemGrafico; // the live chart's bitmap
    std::unique_ptr<Aquisicao> m_aquisicao;
    EntradaFCManual *m_entradaManual = nullptr;
    QPointer<TfrmTempoIntervalo> m_tempoIntervalo;
    bool m_encerramentoPedido = false;
};
