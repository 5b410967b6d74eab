/*
 * Builds the main window and connects its parts. Actions are created disabled from the Acoes
 * table, and the menus, the toolbar, the display column with the chart area, and the status bar
 * are built around them. Then the database is opened. If that fails the constructor returns early,
 * so iniciado() stays false and no device or command exists. An action becomes usable only once
 * ligarComando binds it, and the eleven main actions also follow EnableMainActions. The menu-bar
 * exit item mirrors the Fechar action. Resizes of the display column reach eventFilter, which
 * repositions the panels. The three bottom panels share one slot, and mostrarModoDisplay shows
 * exactly one of them.
 */
#include "app/main_window.h"

#include "app/abertura_banco.h"
#include "app/display_panel.h"
#include "app/status_panel.h"
#include "core/messages.h"
#include "core/settings.h"
#include "data/records.h"
#include "testrun/ui/controlador_teste.h"
#include "widgets/caixa_texto.h"
#include "widgets/caption_strip.h"
#include "widgets/dialog_style.h"
#include "widgets/picture_store.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace
{
// Example: EsquerdaPainel 8 plus PainelDisplay::Largura 176 is 184, which leaves 9 pixels to the
// right of the panels.
constexpr int LarguraColuna = 193;
constexpr int EsquerdaPainel = 8;
// Applied on all four sides of the white chart panel.
constexpr int BordaGrafico = 10;

// The product logo, centred and scaled to fit without distortion (never above its own size).
class ImagemProporcional : public QWidget
{
public:
    // The natural size is looked up once, and every paint reuses it.
    ImagemProporcional(const QString &nome, QWidget *parent) : QWidget(parent), m_nome(nome)
    {
        m_natural = TfrmImagens::tamanhoNatural(nome);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // With no natural size, nothing is drawn.
        if (m_natural.isEmpty())
            return;
        QSizeF alvo = m_natural;
        // The picture is scaled down only. Example: a 400 x 200 logo in a 300 x 300 widget becomes
        // 300 x 150, and the corner below puts it at (0, 75).
        if (alvo.width() > width() || alvo.height() > height())
            alvo.scale(size(), Qt::KeepAspectRatio);
        const QPointF canto((width() - alvo.width()) / 2, (height() - alvo.height()) / 2);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        TfrmImagens::desenhar(p, m_nome, QRectF(canto, alvo));
    }

private:
    QString m_nome;
    QSize m_natural;
};

// One row per action. Empty dica and atalho texts leave the tooltip and the shortcut unset, and
// figura is the index given to TfrmImagens::iconeAcao.
struct DefinicaoAcao {
    TfrmPrincipal::Acao acao;
    const char *nome;
    const char *legenda;
    const char *dica;
    const char *atalho;
    int figura; // -1: none
};

// Menus and toolbar pick actions by Acao through m_acoes, so the order of these rows places
// nothing.
const DefinicaoAcao Acoes[] = {
    {TfrmPrincipal::Acao::CadAvaliados, "CadAvaliados", "&Avaliados", "Cadastro de Avaliados",
     "Ctrl+A", 0},
    {TfrmPrincipal::Acao::CadGrupos, "CadGrupos", "&Grupos", "Cadastro de Grupos", "Ctrl+G", 1},
    {TfrmPrincipal::Acao::CadProtocolos, "CadProtocolos", "&Protocolos", "Cadastro de Protocolos",
     "Ctrl+P", 2},
    {TfrmPrincipal::Acao::NovaAvaliacao, "NovaAvaliacao", "&Nova", "Nova Avaliação", "Ctrl+N", 3},
    {TfrmPrincipal::Acao::VisualizarAvaliacao, "VisualizarAvaliacao", "&Visualizar",
     "Visualizar Avaliações", "Ctrl+V", 4},
    {TfrmPrincipal::Acao::comunicacao, "comunicacao", "&Comunicação Limiar",
     "Configurar Comunicação Limiar", "Ctrl+Alt+C", 6},
    {TfrmPrincipal::Acao::comunicacaofc, "comunicacaofc", "C&omunicação FC",
     "Configurar Comunicação FC", "Ctrl+Alt+F", 7},
    {TfrmPrincipal::Acao::parametros, "parametros", "&Parâmetros", "Parâmetros do Sistema",
     "Ctrl+Alt+P", 8},
    {TfrmPrincipal::Acao::ConfigGrafico, "ConfigGrafico", "&Gráfico", "Configuração do Gráfico",
     "Ctrl+Alt+G", 9},
    {TfrmPrincipal::Acao::Backup, "Backup", "&Backup", "Backup do Sistema", "Ctrl+B", 10},
    {TfrmPrincipal::Acao::Fechar, "Fechar", "&Fechar", "Finalizar o Sistema", "Ctrl+F", 11},
    {TfrmPrincipal::Acao::CadLaboratrio, "CadLaboratrio", "&Laboratório", "", "", -1},
    {TfrmPrincipal::Acao::CadAvaliador, "CadAvaliador", "A&valiador", "", "", -1},
    {TfrmPrincipal::Acao::TesteSensor, "TesteSensor", "Teste do &Sensor", "", "", -1},
    {TfrmPrincipal::Acao::Simulador, "Simulador", "Simulador de Equipamentos",
     "Simula a Interface do Ventrix e o Frequencímetro", "", -1},
};

// The eleven actions that EnableMainActions switches.
const TfrmPrincipal::Acao AcoesPrincipais[] = {TfrmPrincipal::Acao::CadAvaliados,
                                               TfrmPrincipal::Acao::CadGrupos,
                                               TfrmPrincipal::Acao::CadProtocolos,
                                               TfrmPrincipal::Acao::NovaAvaliacao,
                                               TfrmPrincipal::Acao::VisualizarAvaliacao,
                                               TfrmPrincipal::Acao::comunicacao,
                                               TfrmPrincipal::Acao::comunicacaofc,
                                               TfrmPrincipal::Acao::parametros,
                                               TfrmPrincipal::Acao::ConfigGrafico,
                                               TfrmPrincipal::Acao::Backup,
                                               TfrmPrincipal::Acao::Fechar};

// The TypeWriter hint lets font matching choose some fixed-pitch face when Courier New is not
// installed.
QFont fonte(const QString &familia, int pontos, bool negrito)
{
    QFont f(familia);
    if (familia == QLatin1String("Courier New"))
        f.setStyleHint(QFont::TypeWriter);
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

// A blank 1-pixel-high widget that keeps a fixed gap between toolbar items.
QWidget *separadorFixo(int largura, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setFixedSize(largura, 1);
    return w;
}
} // namespace

// Default options, so the data folder falls back to BancoDados::pastaDadosPadrao below.
TfrmPrincipal::TfrmPrincipal(QWidget *parent) : TfrmPrincipal(Opcoes(), parent) {}

TfrmPrincipal::TfrmPrincipal(Opcoes opcoes, QWidget *parent)
    : QMainWindow(parent), m_opcoes(std::move(opcoes))
{
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Ventrix"));
    setMinimumSize(652, 492);
    // Registered before anything else. The destructor unregisters it only while it is still the
    // registered window.
    registrarJanelaPrincipal(this);

    // The picture store needs no creation of its own: it hands its pictures out on demand.
    criarAcoes();
    criarMenus();
    criarBarraFerramentas();
    criarAreaCentral();
    aplicarCorFundo(this);

    auto *barra = new QStatusBar(this);
    barra->setObjectName(QStringLiteral("stbPrincipal"));
    barra->setFixedHeight(19);
    barra->setSizeGripEnabled(false);
    m_textoStatus = new QLabel(barra);
    m_textoStatus->setObjectName(QStringLiteral("lbStatus"));
    m_textoStatus->setFont(fonte(QStringLiteral("Courier New"), 8, false));
    barra->addWidget(m_textoStatus, 1);
    setStatusBar(barra);

    // The data module comes first: without the tables the program cannot work. It, or the
    // operator's answer to a server that cannot be used, has said why; the program ends without
    // any further step.
    BancoInicial banco = abrirBancoInicial(
        servidorConfigurado(),
        m_opcoes.pastaDados.isEmpty() ? BancoDados::pastaDadosPadrao() : m_opcoes.pastaDados,
        perguntasAbertura());
    // If the module is missing or its tables are closed, construction stops here. m_iniciado stays
    // false, no device thread or command exists, and main ends the program with code 1.
    m_dm = std::move(banco.dm);
    if (!m_dm || !m_dm->TabelasAbertas)
        return;

    const QString versao = VersaoArquivo();
    // Where the data goes is always in sight: the title names the server.
    const QString rotuloBanco = banco.rotulo();
    // Example: with a non-empty label L the title is the versioned title, then " - ", then L. A
    // local database with an empty label adds nothing.
    setWindowTitle(tituloComVersao(versao) +
                   (rotuloBanco.isEmpty() ? QString() : QStringLiteral(" - ") + rotuloBanco));
    // The configuration is loaded before ligarComandos, which reads its Simulador flag to check
    // the simulator item.
    m_estado.carregarConfiguracaoInicial(versao);

    // Devices are created before the commands, since SimuladorClick and aposParametros use
    // m_dispositivos.
    criarDispositivos(DeviceSettings::fromStore());
    ligarComandos();

    m_estado.avaliacao().ModoEdicao = false;
    // The window starts with Carga in the shared bottom slot, the main actions on, and the device
    // poller running.
    mostrarModoDisplay(ModoDisplay::Carga);
    EnableMainActions(true);
    EnableDevicePolling(true);
    m_iniciado = true;
}

void TfrmPrincipal::recuperarTestesInterrompidos()
{
    // Only the controller created by ligarComandos is searched for. If construction stopped before
    // that point, nothing happens.
    if (auto *teste = findChild<ControladorTeste *>(QString(), Qt::FindDirectChildrenOnly))
        teste->RecuperarTestesInterrompidos();
}

TfrmPrincipal::~TfrmPrincipal()
{
    // The test controller acts on this window's widgets (its manual heart-rate entry filters
    // their events): it goes first, while they are whole.
    qDeleteAll(findChildren<ControladorTeste *>(Qt::FindDirectChildrenOnly));
    // Stop both devices and close the links before the tables go.
    if (m_dispositivos)
        m_dispositivos->shutdown();
    // The device thread goes before the data module, so no device work outlives the tables.
    m_dispositivos.reset();
    m_dm.reset(); // closes the tables
    if (janelaPrincipal() == this)
        registrarJanelaPrincipal(nullptr);
}

// --- start ------------------------------------------------------------------------------------

PerguntasAbertura TfrmPrincipal::perguntasAbertura()
{
    // Buttons 0 and 1 map to retry and local database. Any other answer, including a closed box,
    // means Sair.
    PerguntasAbertura p;
    p.escolher = [](const QString &mensagem) {
        switch (Messages::escolha(mensagem, OpcoesFalhaServidor)) {
        case 0:
            return EscolhaFalhaServidor::TentarNovamente;
        case 1:
            return EscolhaFalhaServidor::UsarBancoLocal;
        default:
            return EscolhaFalhaServidor::Sair;
        }
    };
    p.pedirSenha = [](const QString &pergunta) {
        return pedirSenha(QStringLiteral("Senha do Servidor"), pergunta);
    };
    return p;
}

// --- construction -----------------------------------------------------------------------------

void TfrmPrincipal::criarAcoes()
{
    // Each action is stored under its Acao. A later row with the same Acao would replace the
    // earlier one.
    for (const DefinicaoAcao &d : Acoes) {
        auto *a = new QAction(QString::fromUtf8(d.legenda), this);
        a->setObjectName(QString::fromLatin1(d.nome));
        if (*d.dica)
            a->setToolTip(QString::fromUtf8(d.dica));
        if (*d.atalho)
            a->setShortcut(QKeySequence(QString::fromLatin1(d.atalho)));
        if (d.figura >= 0)
            a->setIcon(TfrmImagens::iconeAcao(d.figura));
        a->setEnabled(false); // until its command is bound
        m_acoes.insert(d.acao, a);
    }
    // Its checked state is set from the configuration in ligarComandos.
    acao(Acao::Simulador)->setCheckable(true);
}

void TfrmPrincipal::criarMenus()
{
    QMenuBar *barra = menuBar();
    barra->setObjectName(QStringLiteral("mnPrincipal"));

    QMenu *cadastro = barra->addMenu(QStringLiteral("&Cadastro"));
    cadastro->setObjectName(QStringLiteral("mnCadastro"));
    cadastro->addAction(acao(Acao::CadAvaliados));
    cadastro->addAction(acao(Acao::CadGrupos));
    cadastro->addAction(acao(Acao::CadProtocolos));
    cadastro->addAction(acao(Acao::CadLaboratrio));
    cadastro->addAction(acao(Acao::CadAvaliador));

    QMenu *avaliacoes = barra->addMenu(QStringLiteral("&Avaliações"));
    avaliacoes->setObjectName(QStringLiteral("mnAvaliacoes"));
    avaliacoes->addAction(acao(Acao::NovaAvaliacao));
    avaliacoes->addAction(acao(Acao::VisualizarAvaliacao));

    QMenu *config = barra->addMenu(QStringLiteral("C&onfigurações"));
    config->setObjectName(QStringLiteral("mnConfiguracoes"));
    QMenu *comunicacao = config->addMenu(QStringLiteral("&Comunicação"));
    comunicacao->setObjectName(QStringLiteral("mnComunicacao"));
    comunicacao->menuAction()->setToolTip(QStringLiteral("Configurar Comunicação"));
    // The submenu takes picture 4 of the action icons, the same index as the "&Visualizar" row.
    comunicacao->setIcon(TfrmImagens::iconeAcao(4));
    comunicacao->addAction(acao(Acao::comunicacao));
    comunicacao->addAction(acao(Acao::comunicacaofc));
    config->addAction(acao(Acao::ConfigGrafico));
    config->addAction(acao(Acao::parametros));
    config->addSeparator();
    config->addAction(acao(Acao::TesteSensor));
    config->addAction(acao(Acao::Simulador));
    config->addSeparator();
    config->addAction(acao(Acao::Backup));

    // The exit item stands on the menu bar itself and runs the Fechar action.
    m_menuFechar = barra->addAction(QStringLiteral("&Fechar"));
    m_menuFechar->setObjectName(QStringLiteral("mnFechar"));
    // The menu-bar item only triggers the Fechar action, so the binding made by ligarComando
    // serves both. atualizarMenuFechar keeps this item's enabled state in step.
    connect(m_menuFechar, &QAction::triggered, acao(Acao::Fechar), &QAction::trigger);

    // Kept so that habilitarMenus can switch the three top menus together.
    m_menusPrincipais = {cadastro, avaliacoes, config};
}

void TfrmPrincipal::criarBarraFerramentas()
{
    auto *tb = new QToolBar(this);
    tb->setObjectName(QStringLiteral("tbPrincipal"));
    tb->setMovable(false);
    tb->setFloatable(false);
    tb->setContextMenuPolicy(Qt::PreventContextMenu);
    tb->setIconSize(QSize(32, 32));
    // 43 pixels fits the 39 x 39 buttons and labels set below.
    tb->setFixedHeight(43);
    tb->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, tb);

    auto botao = [this, tb](Acao a) {
        tb->addAction(acao(a));
        // widgetForAction returns the tool button the toolbar created for the action, and only
        // that button is resized and made flat.
        if (auto *b = qobject_cast<QToolButton *>(tb->widgetForAction(acao(a)))) {
            b->setFixedSize(39, 39);
            b->setAutoRaise(true);
            b->setToolTipDuration(DuracaoDica);
        }
    };
    botao(Acao::CadAvaliados);
    botao(Acao::CadGrupos);
    botao(Acao::CadProtocolos);
    tb->addSeparator();
    botao(Acao::NovaAvaliacao);
    botao(Acao::VisualizarAvaliacao);
    tb->addSeparator();
    botao(Acao::comunicacao);
    botao(Acao::comunicacaofc);
    botao(Acao::parametros);
    botao(Acao::ConfigGrafico);
    tb->addSeparator();
    botao(Acao::Backup);
    tb->addSeparator();
    botao(Acao::Fechar);

    // The spacer takes all free width, which keeps the status panels, the clock and the small
    // picture at the right end of the toolbar however wide the window is.
    auto *espaco = new QWidget(tb);
    espaco->setObjectName(QStringLiteral("pnEspaco"));
    espaco->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tb->addWidget(espaco);
    tb->addSeparator();
    // Both status panels are filled by aoMudarStatus from the device thread's statusChanged.
    m_statusLimiar = new PainelStatus(PainelStatus::Dispositivo::Limiar, tb);
    tb->addWidget(m_statusLimiar);
    tb->addSeparator();
    m_statusReceiver = new PainelStatus(PainelStatus::Dispositivo::Receiver, tb);
    tb->addWidget(m_statusReceiver);
    tb->addSeparator();

    // The placeholder text is replaced through mostrarRelogio.
    auto *relogio = new QLabel(QStringLiteral("00:00:00"), tb);
    relogio->setObjectName(QStringLiteral("cpRelogio"));
    relogio->setFixedSize(180, 39);
    relogio->setAlignment(Qt::AlignCenter);
    relogio->setFont(fonte(QStringLiteral("Arial"), 28, true));
    QPalette pal = relogio->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128)); // navy
    relogio->setPalette(pal);
    // Inside a toolbar a label would draw with the toolbar's button text colour.
    relogio->setForegroundRole(QPalette::WindowText);
    tb->addWidget(relogio);
    m_cpRelogio = relogio;
    tb->addWidget(separadorFixo(4, tb));

    auto *marca = new QLabel(tb);
    marca->setObjectName(QStringLiteral("imMarca"));
    marca->setFixedSize(50, 39);
    marca->setPixmap(TfrmImagens::imagem(QStringLiteral("imMarca"), QSize(50, 39)));
    tb->addWidget(marca);
}

void TfrmPrincipal::criarAreaCentral()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnCentral"));
    auto *linha = new QHBoxLayout(central);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(0);

    // Display column: panels placed by the layout rule, not by a layout manager.
    m_pnDisplay = new QWidget(central);
    m_pnDisplay->setObjectName(QStringLiteral("pnDisplay"));
    m_pnDisplay->setFixedWidth(LarguraColuna);
    aplicarCorFundo(m_pnDisplay);
    // Every resize of the column is seen in eventFilter, which reruns the layout rule.
    m_pnDisplay->installEventFilter(this);
    linha->addWidget(m_pnDisplay);

    // Every panel starts at TopoPainelVE. The real positions and heights come from
    // aplicarLayoutColuna at the first resize.
    auto painel = [this](const char *nome, const char *titulo, const char *valor,
                         const char *inicial, QColor cor, int pontos) {
        auto *p = new PainelDisplay(QString::fromLatin1(nome), QString::fromUtf8(titulo),
                                    QString::fromLatin1(valor), QString::fromLatin1(inicial), cor,
                                    pontos, m_pnDisplay);
        p->move(EsquerdaPainel, TopoPainelVE);
        return p;
    };
    m_pnVE = painel("pnVE", "VE (l/min)", "instVE", "0,0", QColor(0, 0, 160), 32);
    m_pnVEMed = painel("pnVEMed", "VE Média Min.", "instVEMed", "0,0", QColor(0, 128, 255), 32);
    // The heart-rate panel uses a 48-point value font. aplicarLayoutColuna moves it but never
    // resizes it.
    m_pnFC = painel("pnFC", "FC (bpm)", "instFC", "0", QColor(255, 0, 0), 48);
    m_pnpFCMax =
        painel("pnpFCMax", "% FC Máx. Idade", "instpFCMax", "0,0", QColor(255, 43, 149), 32);
    m_pnCarga = painel("pnCarga", "Carga (km/h)", "instCarga", "0,0", QColor(255, 128, 0), 32);
    m_pnInclinacao =
        painel("pnInclinacao", "% Inclinação", "instInclinacao", "0", QColor(255, 128, 0), 32);
    m_pnVO2 = painel("pnVO2", "VO2", "instVO2", "0,0", QColor(0, 128, 0), 32);

    // Each hint is only text. Every button calls alternarModoDisplay, which takes the next mode
    // from the current one and the ergometer type.
    const std::pair<PainelDisplay *, const char *> alternar[] = {{m_pnCarga, "Ver % Inclinação..."},
                                                                 {m_pnInclinacao, "Ver VO2..."},
                                                                 {m_pnVO2, "Ver Carga..."}};
    for (const auto &[p, dica] : alternar) {
        QToolButton *b = p->adicionarBotaoAlternar(QString::fromUtf8(dica));
        connect(b, &QToolButton::clicked, this, &TfrmPrincipal::alternarModoDisplay);
    }

    // Manual heart-rate entry on the heart-rate panel, hidden until a test with manual
    // acquisition shows it.
    auto *cpFC = new QLineEdit(m_pnFC);
    cpFC->setObjectName(QStringLiteral("cpFC"));
    // The typed value uses the same font as the displayed value it covers.
    cpFC->setFont(m_pnFC->valor()->font());
    cpFC->setAlignment(Qt::AlignCenter);
    // At most three characters, enough for a heart rate up to 999.
    cpFC->setMaxLength(3);
    cpFC->setGeometry(31, AlturaFaixaTitulo + 12, 120, 56);
    cpFC->hide();
    auto *spFC = new BotaoSobeDesce(m_pnFC);
    spFC->setObjectName(QStringLiteral("spFC"));
    spFC->setToolTip(QStringLiteral("Aquisição Manual"));
    spFC->setToolTipDuration(DuracaoDica);
    // Example: 176 - 21 = 155, so the 19-pixel pair ends at 174, 2 pixels inside the panel's right
    // edge.
    spFC->setGeometry(PainelDisplay::Largura - 21, AlturaFaixaTitulo + 20, 19, 40);
    spFC->hide();
    auto *btFCOK = new QPushButton(QStringLiteral("OK"), m_pnFC);
    btFCOK->setObjectName(QStringLiteral("btFCOK"));
    btFCOK->setGeometry(2, AlturaFaixaTitulo + 28, 27, 24);
    btFCOK->setEnabled(false);
    btFCOK->hide();

    // Chart area: a 10-pixel border around a white panel with the logo and the chart image.
    auto *grafico = new QWidget(central);
    grafico->setObjectName(QStringLiteral("pnGrafico"));
    aplicarCorFundo(grafico);
    grafico->setAttribute(Qt::WA_TransparentForMouseEvents); // the chart area takes no input
    grafico->setFocusPolicy(Qt::NoFocus);
    auto *borda = new QVBoxLayout(grafico);
    borda->setContentsMargins(BordaGrafico, BordaGrafico, BordaGrafico, BordaGrafico);
    auto *interno = new QWidget(grafico);
    interno->setObjectName(QStringLiteral("pnGraficoInterno"));
    // The white background needs auto-fill, otherwise the panel's own palette is not painted.
    interno->setAutoFillBackground(true);
    QPalette branco = interno->palette();
    branco.setColor(QPalette::Window, Qt::white);
    interno->setPalette(branco);
    borda->addWidget(interno);
    // Logo and chart image share the whole panel; the image is shown while a test runs.
    auto *pilha = new QGridLayout(interno);
    pilha->setContentsMargins(0, 0, 0, 0);
    auto *logo = new ImagemProporcional(QStringLiteral("imLogo"), interno);
    logo->setObjectName(QStringLiteral("imLogo"));
    auto *imagem = new QLabel(interno);
    imagem->setObjectName(QStringLiteral("imGrafico"));
    imagem->setAlignment(Qt::AlignCenter);
    // The chart fills the white panel; it must never hold the window at its size.
    imagem->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    imagem->setMinimumSize(1, 1);
    imagem->hide();
    pilha->addWidget(logo, 0, 0);
    // Logo and chart image share cell (0, 0), and only one of them is visible at a time.
    pilha->addWidget(imagem, 0, 0);
    // Stretch 1 gives the chart area all the width the fixed column leaves.
    linha->addWidget(grafico, 1);
    setCentralWidget(central);

    // The manual heart-rate widgets are kept together, the displayed value first.
    m_controlesFC = {m_pnFC->valor(), cpFC, spFC, spFC->botaoSobe(), spFC->botaoDesce(), btFCOK};
    m_pnGrafico = interno;
    m_imLogo = logo;
    m_imGrafico = imagem;
}

void TfrmPrincipal::criarDispositivos(const DeviceSettings &ajustes)
{
    // The window's device options are copied, and only their settings are replaced.
    DeviceThread::Options o = m_opcoes.dispositivos;
    o.settings = ajustes;
    m_dispositivos = std::make_unique<DeviceThread>(std::move(o));
    connect(m_dispositivos.get(), &DeviceThread::statusChanged, this,
            &TfrmPrincipal::aoMudarStatus);
    // The current status is shown at once instead of waiting for the first statusChanged.
    aoMudarStatus(m_dispositivos->status());
}

// --- switching --------------------------------------------------------------------------------

void TfrmPrincipal::EnableMainActions(bool on)
{
    // A main action is on only when on is true and it has been bound. Example: on is true but
    // Backup is unbound, so Backup stays disabled.
    for (Acao a : AcoesPrincipais)
        acao(a)->setEnabled(on && m_ligadas.contains(a));
    // Remembered so that a main action bound later by ligarComando takes this same state.
    m_acoesPrincipaisLigadas = on;
    atualizarMenuFechar();
}

void TfrmPrincipal::EnableDevicePolling(bool on)
{
    // The device thread is absent when construction stopped at the database, so nothing is
    // switched.
    if (m_dispositivos)
        m_dispositivos->setPollingEnabled(on); // statusChanged shows or hides the grey pictures
}

void TfrmPrincipal::habilitarMenus(bool on)
{
    m_menusHabilitados = on;
    for (QMenu *m : m_menusPrincipais)
        m->menuAction()->setEnabled(on);
    atualizarMenuFechar();
}

bool TfrmPrincipal::limiarNaoEncontrado() const
{
    // True while the red picture of the Limiar status panel is shown.
    return m_statusLimiar->visivel(StatusPicture::Red);
}

bool TfrmPrincipal::receiverNaoEncontrado() const
{
    return m_statusReceiver->visivel(StatusPicture::Red);
}

void TfrmPrincipal::ligarComando(Acao a, std::function<void()> executar)
{
    QAction *q = acao(a);
    // A missing action or an empty function is ignored, and the action keeps its former binding
    // and state.
    if (!q || !executar)
        return;
    // The previous binding is dropped first, so binding an action again replaces its command
    // instead of adding a second one.
    disconnect(q, &QAction::triggered, this, nullptr);
    connect(q, &QAction::triggered, this, [executar] { executar(); });
    m_ligadas.insert(a);
    const bool principal = std::find(std::begin(AcoesPrincipais), std::end(AcoesPrincipais), a) !=
                           std::end(AcoesPrincipais);
    // A non-main action is enabled at once. A main one follows the last EnableMainActions call.
    q->setEnabled(principal ? m_acoesPrincipaisLigadas : true);
    atualizarMenuFechar();
}

void TfrmPrincipal::atualizarMenuFechar()
{
    // Example: during a test EnableMainActions(false) turns Fechar off, and this item goes off
    // with it even while the menus are enabled.
    m_menuFechar->setEnabled(m_menusHabilitados && acao(Acao::Fechar)->isEnabled());
}

void TfrmPrincipal::aoMudarStatus(const DeviceStatus &status)
{
    m_statusLimiar->mostrar(status.interfacePictures);
    m_statusReceiver->mostrar(status.receiverPictures);
}

// --- display column ---------------------------------------------------------------------------

PainelDisplay *TfrmPrincipal::painel(ModoDisplay modo) const
{
    // Any value outside the three modes falls back to the Carga panel, so callers always receive a
    // panel.
    switch (modo) {
    case ModoDisplay::Carga:
        return m_pnCarga;
    case ModoDisplay::Inclinacao:
        return m_pnInclinacao;
    case ModoDisplay::VO2:
        return m_pnVO2;
    }
    return m_pnCarga;
}

PainelDisplay *TfrmPrincipal::painel(Leitura leitura) const
{
    switch (leitura) {
    case Leitura::instVE:
        return m_pnVE;
    case Leitura::instVEMed:
        return m_pnVEMed;
    case Leitura::instFC:
        return m_pnFC;
    case Leitura::instpFCMax:
        return m_pnpFCMax;
    case Leitura::instCarga:
        return m_pnCarga;
    case Leitura::instInclinacao:
        return m_pnInclinacao;
    case Leitura::instVO2:
        return m_pnVO2;
    }
    return m_pnVE;
}

void TfrmPrincipal::alternarModoDisplay()
{
    // The next mode depends on the ergometer type of the current evaluation's protocol as well as
    // on the current mode.
    mostrarModoDisplay(
        proximoModoDisplay(m_estado.modoDisplay(), m_estado.avaliacao().protocolo().TipoErgometro));
}

void TfrmPrincipal::mostrarModoDisplay(ModoDisplay modo)
{
    // The mode is stored first, then exactly one of the three slot panels is made visible.
    m_estado.definirModoDisplay(modo);
    m_pnCarga->setVisible(modo == ModoDisplay::Carga);
    m_pnInclinacao->setVisible(modo == ModoDisplay::Inclinacao);
    m_pnVO2->setVisible(modo == ModoDisplay::VO2);
}

void TfrmPrincipal::aplicarLayoutColuna()
{
    // Every position and size is derived from the column's current height alone.
    const LayoutColuna l = calcularLayoutColuna(m_pnDisplay->height());
    auto colocar = [&l](PainelDisplay *p, int topo) {
        p->move(EsquerdaPainel, topo);
        p->aplicarAlturas(l.alturaPainel, l.alturaValor, l.fonteValor);
    };
    colocar(m_pnVE, l.topoVE);
    colocar(m_pnVEMed, l.topoVEMed);
    m_pnFC->move(EsquerdaPainel, l.topoFC); // keeps its height and font
    colocar(m_pnpFCMax, l.topoPFCMax);
    // All three slot panels get the same place, so switching the mode needs no new layout.
    colocar(m_pnCarga, l.topoSlot);
    colocar(m_pnInclinacao, l.topoSlot);
    colocar(m_pnVO2, l.topoSlot);
}

bool TfrmPrincipal::eventFilter(QObject *obj, QEvent *ev)
{
    if (obj == m_pnDisplay && ev->type() == QEvent::Resize)
        aplicarLayoutColuna();
    // The base filter result is returned, so the resize still reaches the column.
    return QMainWindow::eventFilter(obj, ev);
}

// --- live display of a test -----------------------------------------------------------------

void TfrmPrincipal::mostrarLeitura(Leitura leitura, const QString &texto)
{
    painel(leitura)->valor()->setText(texto);
}

void TfrmPrincipal::mostrarUnidadeCarga(const QString &unidade)
{
    // Example: unidade "km/h" gives "Carga (km/h)", the panel's starting caption.
    m_pnCarga->definirTitulo(QStringLiteral("Carga (") + unidade + QLatin1Char(')'));
}

void TfrmPrincipal::mostrarRelogio(const QString &texto)
{
    m_cpRelogio->setText(texto);
}

void TfrmPrincipal::mostrarTextoStatus(const QString &texto)
{
    m_textoStatus->setText(texto);
}

QSize TfrmPrincipal::tamanhoGrafico() const
{
    // The inner white panel, already inside the 10-pixel border, gives the size for chart images.
    return m_pnGrafico->size();
}

void TfrmPrincipal::mostrarGrafico(const QImage &imagem)
{
    m_imGrafico->setPixmap(QPixmap::fromImage(imagem));
    // The first image swaps the logo for the chart. Later images only replace the pixmap, and
    // nothing here brings the logo back.
    if (m_imGrafico->isHidden()) {
        m_imGrafico->show();
        m_imLogo->hide();
    }
}

// --- commands of the window itself ------------------------------------------------------------

QString TfrmPrincipal::caixaTexto(const QString &rotulo, const QString &inicial)
{
    // On cancel the starting value is returned, so the caller writes back what was already stored.
    return pedirTexto(this, QStringLiteral("Confirmação de Parâmetros"), rotulo, inicial)
        .value_or(inicial);
}

void TfrmPrincipal::CadLaboratrioClick()
{
    executarModal([this] {
        const QString nome =
            caixaTexto(QStringLiteral("Nome do Laboratório:"), m_estado.lerLaboratorio());
        m_estado.gravarLaboratorio(nome);
    });
}

void TfrmPrincipal::CadAvaliadorClick()
{
    executarModal([this] {
        const QString nome =
            caixaTexto(QStringLiteral("Nome do Avaliador:"), m_estado.lerAvaliador());
        m_estado.gravarAvaliador(nome);
    });
}

void TfrmPrincipal::executarTesteSensor(const std::function<void()> &dialogo)
{
    // The sensor test needs the interface device. While its red status picture shows, only an
    // error is shown.
    if (limiarNaoEncontrado()) {
        Messages::error(
            QStringLiteral("Interface do Ventrix não encontrada! Verifique a Comunicação!"), this);
        return;
    }
    // With the main actions off, the Fechar action is disabled, so closeEvent refuses to close the
    // window during the dialog.
    EnableMainActions(false);
    executarModal(dialogo);
    EnableMainActions(true);
}

void TfrmPrincipal::aposParametros()
{
    m_estado.releParametros();
    // The acquisition setting may have changed in the parameters dialog, so the device thread is
    // told again.
    m_dispositivos->setAquisicaoFC(Settings::lerAquisicaoFC(Settings::AquisicaoFCPrograma));
}

void TfrmPrincipal::SimuladorClick(bool ligado)
{
    // The new mode is stored before the device thread is rebuilt.
    m_estado.gravarSimulador(ligado);
    // Start the device side afresh, so the ports of the new mode are scanned at once rather
    // than after the longer interval the poller uses while no device answers.
    const bool polling = m_dispositivos->pollingEnabled();
    // The poller state and the settings are read from the old thread object before it is shut down
    // and replaced.
    const DeviceSettings settings = m_dispositivos->status().settings;
    m_dispositivos->shutdown();
    // criarDispositivos replaces the owned thread object, connects the new one's status signal and
    // shows its status.
    criarDispositivos(settings);
    m_dispositivos->setPollingEnabled(polling);
}

void TfrmPrincipal::closeEvent(QCloseEvent *ev)
{
    // Closing is refused without a word while the main actions are off (a test, the sensor
    // test).
    if (!acao(Acao::Fechar)->isEnabled()) {
        ev->ignore();
        return;
    }
    ev->accept();
}
