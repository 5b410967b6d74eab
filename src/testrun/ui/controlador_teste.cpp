#include "testrun/ui/controlador_teste.h"

#include "chart/descriptions.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/settings_cinta.h"
#include "data/data_module.h"
#include "device/ble_fonte.h"
#include "device/device_thread.h"
#include "testrun/avaliacao_corrente.h"
#include "testrun/diario_teste.h"
#include "testrun/formulas.h"
#include "testrun/nova_avaliacao_regras.h"
#include "testrun/passo_aquisicao.h"
#include "testrun/teste_sem_janelas.h" // the start's messages for a missing device
#include "testrun/ui/display_ao_vivo.h"
#include "testrun/ui/entrada_fc_manual.h"
#include "testrun/ui/fc_limiar.h"
#include "testrun/ui/gravacao_avaliacao.h"
#include "testrun/ui/inicio.h"
#include "testrun/ui/nova_avaliacao.h"
#include "testrun/ui/tempo_intervalo.h"
#include "testrun/ui/tempo_regressivo.h"
#include "widgets/main_window_iface.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>

class ControladorTeste::GuardaInicio
{
public:
    explicit GuardaInicio(ControladorTeste &controlador) : m_controlador(controlador) {}
    ~GuardaInicio()
    {
        if (!m_concluido)
            m_controlador.abandonarInicio(feito);
    }
    GuardaInicio(const GuardaInicio &) = delete;
    GuardaInicio &operator=(const GuardaInicio &) = delete;

    void concluir() { m_concluido = true; }

    InicioFeito feito;

private:
    ControladorTeste &m_controlador;
    bool m_concluido = false;
};

ControladorTeste::ControladorTeste(JanelaPrincipal &janela, DisplayAoVivo &display, QObject *parent)
    : ControladorTeste(janela, display, Opcoes{}, parent)
{
}

ControladorTeste::ControladorTeste(JanelaPrincipal &janela, DisplayAoVivo &display, Opcoes opcoes,
                                   QObject *parent)
    : QObject(parent), m_janela(janela), m_display(display), m_opcoes(opcoes),
      m_grafico(std::make_unique<TGrafico>()),
      m_aquisicao(std::make_unique<Aquisicao>(janela.avaliacao().dados(),
                                              janela.avaliacao().protocolo(), m_estadoTeste))
{
    m_entradaManual = new EntradaFCManual(m_display, *m_aquisicao, this);
}

ControladorTeste::~ControladorTeste()
{
    // The main window cannot close during a test, and it may be half gone by now: touch none
    // of its parts here. Packets still queued for this object are dropped with it.
    qApp->removeEventFilter(this);
}

TfrmTempoIntervalo *ControladorTeste::janelaEstagio() const
{
    return m_tempoIntervalo.janela();
}

// --- IniciarTeste ----------------------------------------------------------------------------

void ControladorTeste::IniciarTeste()
{
    if (m_fase != Fase::Ocioso)
        return;
    AvaliacaoCorrente &avaliacao = m_janela.avaliacao();
    TDados &dados = avaliacao.dados();
    QWidget *principal = m_janela.janela();

    // Without its number the evaluation could not be stored: the test does not start.
    const std::optional<int> numero = m_janela.dm().proximaAvaliacao();
    if (!numero) {
        Messages::error(m_janela.dm().ultimoErro(), principal);
        return;
    }
    // Every return before the end gives the start up.
    GuardaInicio inicio(*this);
    InicioFeito &feito = inicio.feito;

    m_janela.EnableDevicePolling(false);
    feito.pollerDesligado = true;
    LimparDados(dados, 3, 0, MaxAmostras);
    {
        TfrmNovaAvaliacao dlg(m_janela.dm(), dados, avaliacao.protocolo(), principal);
        // The parameters change the acquisition mode and the protocol of the main window too.
        auto parametros = dlg.comandos().parametros;
        dlg.comandos().parametros = [this, parametros](QWidget *pai) {
            const int codigo = parametros(pai);
            m_janela.aposParametros();
            return codigo;
        };
        dados.Avaliacao = *numero;
        dados.Data = deDataHora(QDateTime::currentDateTime());
        dlg.mostrarCabecalho(dados.Avaliacao, dados.Data, avaliacao.AvaliadorAtual);
        dlg.restaurarDadosMantidos(LerDadosMantidos()); // ticks "Manter dados" as stored

        if (dlg.exec() != QDialog::Accepted)
            return;
        const CamposNovaAvaliacao campos = dlg.campos();
        avaliacao.AvaliadorAtual = campos.avaliador;
        m_estadoTeste.AvaliadorAtual = campos.avaliador;
        GravarCamposConfirmados(campos);
        CopiarCamposParaDados(campos, dados);
    }
    m_fase = Fase::Preparando;
    PrepararTeste();
    feito.preparado = true;
    zerarLeituras();

    // The status pictures stay live while the subject gets ready.
    m_janela.EnableDevicePolling(true);
    feito.pollerDesligado = false;
    m_janela.EnableMainActions(false);
    feito.acoesDesligadas = true;
    {
        TfrmInicio confirmacao(principal);
        if (confirmacao.exec() != QDialog::Accepted)
            return;
    }
    m_janela.habilitarMenus(false);
    feito.menusDesligados = true;

    if (m_janela.limiarNaoEncontrado()) {
        Messages::error(MsgInterfaceNaoEncontrada, principal);
        return;
    }
    if (m_estadoTeste.AquisicaoFC) {
        m_estadoTeste.IndiceBufferFC = 0;
        // A strap is looked for and connected by the acquisition itself (red until it is).
        if (!fonteFCCinta() && m_janela.receiverNaoEncontrado()) {
            Messages::error(MsgFrequencimetroNaoEncontrado, principal);
            return;
        }
    }
    m_aquisicao->iniciar(); // every BufferFC cell starts at the resting heart rate

    prepararGrafico();
    desenharGrafico(2); // the empty frame of the live chart

    if (m_estadoTeste.TempoRegressivo > 0) {
        DeviceThread &dispositivos = m_janela.dispositivos();
        // Data packets that arrive during the countdown are discarded.
        TfrmTempoRegressivo contagem(
            m_janela.sons(), m_estadoTeste.TempoRegressivo,
            [&dispositivos] {
                dispositivos.post([](DeviceLinks &l) { PurgePort(l.m_interface.m_link); });
            },
            principal);
        if (contagem.exec() != QDialog::Accepted)
            return;
    }
    // Without its journal the test would not survive a crash: it does not start.
    if (!abrirDiario())
        return;
    inicio.concluir();

    TfrmTempoIntervalo *tempoIntervalo = m_tempoIntervalo.criar(m_janela.sons(), principal);
    connect(tempoIntervalo, &TfrmTempoIntervalo::cargaProxima, this,
            [this](const QString &texto) { m_display.mostrarLeitura(Leitura::instCarga, texto); });
    connect(tempoIntervalo, &TfrmTempoIntervalo::interromper, this,
            &ControladorTeste::pedirEncerramento);
    m_display.mostrarTextoStatus(TextoStatusColetando);
    m_display.mostrarRelogio(TextoRelogio(0));

    iniciarAquisicao();

    // The heart-rate display starts from the resting heart rate.
    m_entradaManual->confirmarValor(dados.FCRepouso);
    const TProtocolo &protocolo = avaliacao.protocolo();
    const TEstagio &primeiro = protocolo.Estagios[1];
    m_display.mostrarLeitura(
        Leitura::instCarga,
        Formato::printfTrim("%6.1f", UnidadeKgfm(protocolo) ? primeiro.CargaKgfm : primeiro.Carga));
    m_display.mostrarLeitura(Leitura::instInclinacao,
                             Formato::printfTrim("%6.2f", primeiro.Inclinacao));
    emit testeIniciado();
}

bool ControladorTeste::abrirDiario()
{
    TfrmDM &dm = m_janela.dm();
    const AvaliacaoCorrente &avaliacao = m_janela.avaliacao();
    QString erro;
    // The journals of tests discarded before this one go now.
    if (!RemoverDiariosDescartados(dm.pastaDados(), &erro))
        Messages::error(erro, m_janela.janela());
    m_diario =
        DiarioTeste::criar(dm.pastaDados(), CabecalhoDoTeste(dm, avaliacao.dados(), m_estadoTeste),
                           avaliacao.dados(), avaliacao.protocolo(), &erro);
    if (!m_diario) {
        Messages::error(erro, m_janela.janela());
        return false;
    }
    m_aquisicao->registrarDiario(m_diario.get());
    return true;
}

void ControladorTeste::fecharDiario(bool gravada)
{
    m_aquisicao->registrarDiario(nullptr);
    if (!m_diario)
        return;
    QString erro;
    // A discarded test keeps its journal, marked, until the next test starts.
    const bool ok = gravada ? m_diario->remover(&erro) : m_diario->marcarDescartado(&erro);
    m_diario.reset();
    if (!ok)
        Messages::error(erro, m_janela.janela());
}

void ControladorTeste::abandonarInicio(const InicioFeito &feito)
{
    // In the reverse order of the set-up. A start given up after the device checks leaves the
    // empty frame of the live chart where the logo was.
    if (feito.menusDesligados)
        m_janela.habilitarMenus(true);
    if (feito.acoesDesligadas)
        m_janela.EnableMainActions(true);
    if (feito.preparado)
        m_entradaManual->mostrarControles(false);
    if (feito.pollerDesligado)
        m_janela.EnableDevicePolling(true);
    m_fase = Fase::Ocioso;
    if (feito.preparado)
        emit testeEncerrado();
}

void ControladorTeste::PrepararTeste()
{
    TDados &dados = m_janela.avaliacao().dados();
    m_parametros = LerParametrosTeste();
    ::PrepararTeste(m_estadoTeste, m_parametros, dados);
    DescreverGraficoAoVivo(*m_grafico, m_parametros.Grafico);
    m_entradaManual->mostrarControles(!m_estadoTeste.AquisicaoFC);
    m_display.mostrarUnidadeCarga(m_janela.avaliacao().protocolo().UnidCarga);
}

void ControladorTeste::zerarLeituras()
{
    for (Leitura l : {Leitura::instVE, Leitura::instVEMed, Leitura::instpFCMax, Leitura::instVO2,
                      Leitura::instCarga, Leitura::instInclinacao})
        m_display.mostrarLeitura(l, QStringLiteral("0,0"));
    m_display.mostrarLeitura(Leitura::instFC, QStringLiteral("0"));
}

void ControladorTeste::prepararGrafico()
{
    m_imagemGrafico = QImage(); // a new description starts on a white bitmap
}

void ControladorTeste::desenharGrafico(int arredondamento)
{
    const QSize tamanho = m_display.tamanhoGrafico().expandedTo(QSize(1, 1));
    QImage &imagem = m_imagemGrafico;
    if (imagem.size() != tamanho) {
        // A new size: a white bitmap, on which the renderer draws the whole chart again.
        imagem = QImage(tamanho, QImage::Format_ARGB32);
        imagem.fill(Qt::white);
    }
    DrawChart(imagem, 1, 1, arredondamento, *m_grafico, m_janela.avaliacao().dados());
    m_display.mostrarGrafico(imagem);
}

// --- Acquisition -----------------------------------------------------------------------------

void ControladorTeste::iniciarAquisicao()
{
    DeviceThread &dispositivos = m_janela.dispositivos();
    m_janela.EnableDevicePolling(false);
    FonteBatimentos fonteFC = m_estadoTeste.AquisicaoFC ? fonteFCCinta() : FonteBatimentos();
    const bool receiver = m_estadoTeste.AquisicaoFC && !fonteFC;
    dispositivos.post([receiver](DeviceLinks &l) {
        PurgePort(l.m_interface.m_link);
        if (receiver)
            PurgePort(l.m_receiver.m_link);
    });
    m_entradaManual->ativar(!m_estadoTeste.AquisicaoFC);
    m_encerramentoPedido = false;
    m_fase = Fase::Executando;
    qApp->installEventFilter(this);
    dispositivos.startAcquisition(
        // The device step reads the receiver only with automatic heart rate, as this test runs.
        CriarPassoAquisicao(SaidasEnfileiradas(
                                this, [this](int pulsos) { aoSegundo(pulsos); },
                                [this](quint16 periodo) { aoBatimento(periodo); }),
                            m_estadoTeste.AquisicaoFC, m_opcoes.esperaLeitura, std::move(fonteFC)));
}

FonteBatimentos ControladorTeste::fonteFCCinta() const
{
    if (m_opcoes.fonteFC)
        return m_opcoes.fonteFC;
    const QString endereco = Settings::lerCintaBluetooth();
    if (Settings::lerFonteFC() != Settings::FonteFC::Cinta || endereco.isEmpty())
        return {};
    return FonteCintaNoPasso(endereco);
}

void ControladorTeste::aoBatimento(quint16 periodoMs)
{
    if (m_fase != Fase::Executando || !m_estadoTeste.AquisicaoFC)
        return;
    const LeituraFC leitura = m_aquisicao->receberPeriodoReceiver(periodoMs);
    m_display.mostrarLeitura(Leitura::instFC, QString::number(leitura.fcMedia));
    m_display.mostrarLeitura(Leitura::instpFCMax,
                             Formato::printf("%4.1f", leitura.percentualFCMax));
}

void ControladorTeste::aoSegundo(int pulsos)
{
    // Packets still queued when the test ended are dropped.
    if (m_fase != Fase::Executando || m_aquisicao->encerrado())
        return;
    const ResultadoPacote r = m_aquisicao->receberPulsos(pulsos);
    if (r.amostra)
        aplicarAmostra(*r.amostra);
    if (r.avisoEstagio && janelaEstagio())
        janelaEstagio()->armar(*r.avisoEstagio);
    m_display.mostrarRelogio(TextoRelogio(m_estadoTeste.SegundosTeste));
    if (r.fim != FimTeste::Nenhum)
        pedirEncerramento();
}

void ControladorTeste::aplicarAmostra(const AmostraFechada &f)
{
    const TDados &dados = m_janela.avaliacao().dados();
    const TAmostra &a = dados.Amostras[f.numero];

    if (f.minutoCompleto)
        m_display.mostrarLeitura(Leitura::instVEMed, Formato::printf("%4.1f", a.VEMed));
    if (f.trocaEstagio) {
        if (janelaEstagio())
            janelaEstagio()->ocultar();
        m_display.mostrarLeitura(Leitura::instCarga, Formato::printfTrim("%6.1f", f.cargaExibida));
    }
    if (f.erroDivisaoRpm)
        mostrarErroAdiado(MsgDivisaoRpmZero);
    desenharGrafico(1);
    m_display.mostrarLeitura(Leitura::instVE, Formato::printfTrim("%6.1f", a.VE));
    m_display.mostrarLeitura(Leitura::instFC, Formato::printfTrim("%3d", int(a.FC)));
    m_display.mostrarLeitura(Leitura::instVO2, Formato::printfTrim("%6.1f", a.VO2RelCarga));
    m_display.mostrarLeitura(Leitura::instInclinacao, Formato::printf("%6.2f", a.Inclinacao));
    emit amostraFechada(f.numero);
}

void ControladorTeste::mostrarErroAdiado(const QString &texto)
{
    // Shown once the packet is handled: the box's own event loop must not run inside it.
    QPointer<QWidget> janela(m_janela.janela());
    QTimer::singleShot(0, this, [janela, texto] { Messages::error(texto, janela); });
}

void ControladorTeste::teclaF2()
{
    if (m_fase != Fase::Executando)
        return;
    m_aquisicao->iniciarRecuperacao();
    m_display.mostrarTextoStatus(TextoStatusRecuperacao);
}

void ControladorTeste::teclaEsc()
{
    if (m_fase == Fase::Executando)
        pedirEncerramento();
}

bool ControladorTeste::eventFilter(QObject *obj, QEvent *ev)
{
    // F2 and Esc act whichever window has the focus, but not inside a modal box.
    if (ev->type() == QEvent::KeyPress && m_fase == Fase::Executando &&
        !QApplication::activeModalWidget() && obj->isWidgetType()) {
        const auto *tecla = static_cast<QKeyEvent *>(ev);
        if (tecla->key() == Qt::Key_F2)
            teclaF2();
        else if (tecla->key() == Qt::Key_Escape)
            teclaEsc();
    }
    return QObject::eventFilter(obj, ev);
}

void ControladorTeste::pedirEncerramento()
{
    if (m_fase != Fase::Executando || m_encerramentoPedido)
        return;
    // The acquisition stops at once; the rest runs after the current event, outside any
    // handler of a packet or a key.
    m_encerramentoPedido = true;
    encerrarAquisicao();
    QTimer::singleShot(0, this, &ControladorTeste::EncerrarTeste);
}

void ControladorTeste::encerrarAquisicao()
{
    m_aquisicao->encerrar();
    if (m_janela.dispositivos().acquiring())
        m_janela.dispositivos().stopAcquisition();
    qApp->removeEventFilter(this);
}

// --- EncerrarTeste ---------------------------------------------------------------------------

void ControladorTeste::EncerrarTeste()
{
    if (m_fase == Fase::Ocioso || m_fase == Fase::Encerrando)
        return;
    m_fase = Fase::Encerrando;

    m_janela.EnableMainActions(true);
    m_display.mostrarTextoStatus(QString());
    m_janela.habilitarMenus(true);
    encerrarAquisicao();
    m_janela.EnableDevicePolling(false);
    m_entradaManual->ativar(false);
    m_entradaManual->mostrarControles(false);
    m_tempoIntervalo.encerrar();

    fecharDiario(analisarEGravar());
    m_janela.EnableDevicePolling(true);
    m_fase = Fase::Ocioso;
    emit testeEncerrado();
}

bool ControladorTeste::analisarEGravar()
{
    AvaliacaoCorrente &avaliacao = m_janela.avaliacao();
    if (avaliacao.dados().NumAmostras <= 0)
        return false;
    QWidget *principal = m_janela.janela();
    TfrmFCLimiar editor(avaliacao.dados(), avaliacao.protocolo(), m_estadoTeste.TempoAmostragem,
                        principal);
    if (editor.exec() != QDialog::Accepted)
        return false;
    EntradaAnalise entrada;
    entrada.TempoAmostragem = m_estadoTeste.TempoAmostragem;
    entrada.AmostrasMinuto = m_estadoTeste.AmostrasMinuto;
    entrada.AquisicaoFC = m_estadoTeste.AquisicaoFC;
    avaliacao.ModoEdicao = false; // a new test is never the re-analysis of a stored one
    GravacaoAvaliacao gravacao(m_janela.dm(), avaliacao, principal);
    return gravacao.executarComRepeticao(entrada);
}

// --- Recovery of interrupted tests -----------------------------------------------------------

void ControladorTeste::RecuperarTestesInterrompidos()
{
    if (m_fase != Fase::Ocioso)
        return;
    const QString pasta = m_janela.dm().pastaDados();
    QWidget *principal = m_janela.janela();
    for (const QString &nome : ArquivosDiario(pasta)) {
        const QString caminho = CaminhoDiario(pasta, nome);
        QString erro;
        std::optional<DiarioLido> diario = LerDiario(caminho, &erro);
        if (!diario) {
            Messages::error(erro, principal); // the file stays as it is
            continue;
        }
        // Discarded, or a test another program on this data folder is still running.
        if (diario->descartado || diario->emUso)
            continue;
        const bool vazio = diario->dados->NumAmostras == 0;
        if (!vazio && Messages::question(PerguntaRecuperar(*diario), principal)) {
            recuperar(*diario, caminho);
            continue;
        }
        // A test cut off before its first sample has nothing to bring back: no question.
        const bool descartar =
            vazio || Messages::question(PerguntaDescartarInterrompida(*diario), principal);
        if (descartar && !MarcarDiarioDescartado(caminho, &erro))
            Messages::error(erro, principal);
    }
}

void ControladorTeste::recuperar(const DiarioLido &perguntado, const QString &caminho)
{
    QWidget *principal = m_janela.janela();
    // Claimed once the operator said yes, and only the journal asked about: while the question
    // was open another program may have stored it (and removed it) or be storing it now.
    ReservaDiario reserva;
    QString erro;
    if (!reserva.reservar(caminho, &erro)) {
        Messages::error(erro, principal);
        return;
    }
    if (!reserva.mesmoArquivo(perguntado)) {
        Messages::error(MsgDiarioJaGravado(caminho), principal);
        return;
    }
    const std::optional<DiarioLido> relido = reserva.ler(&erro);
    if (!relido) {
        Messages::error(erro, principal);
        return;
    }
    const DiarioLido &diario = *relido;
    const std::optional<int> numero = m_janela.dm().proximaAvaliacao();
    if (!numero) {
        Messages::error(m_janela.dm().ultimoErro(), principal);
        return;
    }
    AvaliacaoCorrente &avaliacao = m_janela.avaliacao();
    avaliacao.dados() = *diario.dados;
    avaliacao.protocolo() = *diario.protocolo;
    TDados &dados = avaliacao.dados();
    dados.Avaliacao = *numero;
    dados.Obs = ObsRecuperada(dados.Obs);
    m_estadoTeste.TempoAmostragem = quint8(diario.cabecalho.tempoAmostragem);
    m_estadoTeste.AmostrasMinuto = quint8(diario.cabecalho.amostrasMinuto);
    m_estadoTeste.AquisicaoFC = diario.cabecalho.aquisicaoFC;
    m_estadoTeste.IC = diario.cabecalho.ic;

    m_fase = Fase::Encerrando;
    m_janela.EnableDevicePolling(false);
    const bool gravada = analisarEGravar();
    // Stored: its journal goes. Given up in the editor or the test type: discarded, as a test.
    // Both under the claim, which goes with them.
    const bool ok = gravada ? reserva.remover(&erro) : reserva.marcarDescartado(&erro);
    if (!ok)
        Messages::error(erro, principal);
    m_janela.EnableDevicePolling(true);
    m_fase = Fase::Ocioso;
}
