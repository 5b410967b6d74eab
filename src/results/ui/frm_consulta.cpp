/*
 * TfrmConsulta is the evaluation browser: an upper grid lists the evaluations of m_consulta and a
 * lower grid shows the samples of its current evaluation. Moving the upper grid selects that
 * evaluation in m_consulta. Mostly m_consulta moves the grid back, with its selection signals
 * blocked. Title clicks open the criteria dialog (upper grid) or the chart viewer for the clicked
 * variable (lower grid). Print and export work on the current evaluation. Both edit buttons go
 * through executarEdicao, which must pair iniciarEdicao with terminarEdicao so the protocol, the
 * edit mode and the loaded samples are given back.
 */
#include "results/ui/frm_consulta.h"

#include "chart/ui/frm_visu_grafico.h"
#include "core/messages.h"
#include "report/ui/previa_relatorio.h"
#include "results/ui/exportacao_consulta.h"
#include "results/ui/frm_criterios.h"
#include "results/ui/frm_editar_avaliacao.h"
#include "results/ui/frm_evolucao.h"
#include "results/ui/grades_consulta.h"
#include "testrun/avaliacao_corrente.h"
#include "testrun/ui/fc_limiar.h"
#include "testrun/ui/gravacao_avaliacao.h"
#include "testrun/ui/prog_bar.h"
#include "testrun/ui/tipo_teste.h"
#include "widgets/caption_strip.h"
#include "widgets/dialog_style.h"
#include "widgets/picture_store.h"

#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

// Q_INIT_RESOURCE has to be used outside any namespace, so the resource is registered from this
// static function at file scope.
static void iniciarImagensConsulta()
{
    Q_INIT_RESOURCE(imagens_consulta);
}

namespace
{
// Fixed pixel height of the evaluations grid; the samples grid below takes the height that is
// left.
constexpr int AlturaGradeAvaliacoes = 132;
constexpr int TamanhoBotao = 36;
// Rows measured per column by resizeColumnsToContents once the header's precision is set to this
// value.
constexpr int LinhasMedidas = 50;

// The normal and greyed pictures of an export button.
QIcon iconeConsulta(const QString &nome)
{
    // The resource is registered before the icon files are looked up, so the icon can be built
    // before any other use of the resource.
    iniciarImagensConsulta();
    QIcon icone;
    icone.addFile(QStringLiteral(":/consulta/") + nome, QSize(32, 32), QIcon::Normal);
    // The "_cinza" picture is the Disabled mode, so the greyed icon shows whenever habilitarBotoes
    // turns the button off.
    icone.addFile(QStringLiteral(":/consulta/") + nome + QStringLiteral("_cinza"), QSize(32, 32),
                  QIcon::Disabled);
    return icone;
}

QPushButton *botao(QWidget *pai, const char *nome, const QString &texto, const QString &dica)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setToolTip(dica);
    // Without auto-default, pressing Enter in the dialog does not trigger this button.
    b->setAutoDefault(false);
    return b;
}

// A row with one button at the left and one at the right.
QHBoxLayout *linhaBotoes(QWidget *esquerda, QWidget *direita)
{
    auto *linha = new QHBoxLayout;
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(esquerda);
    linha->addStretch();
    linha->addWidget(direita);
    return linha;
}
} // namespace

// perguntarTipo starts as TfrmTipoTeste::perguntar and is handed to each GravacaoAvaliacao in
// analisar. m_consulta is built over the record of the current evaluation, which is also the
// record the chart and the edits use.
TfrmConsulta::TfrmConsulta(TfrmDM &dm, AvaliacaoCorrente &avaliacao, QWidget *parent)
    : QDialog(parent), perguntarTipo(&TfrmTipoTeste::perguntar), m_dm(dm), m_avaliacao(avaliacao),
      m_consulta(dm, avaliacao.dados())
{
    setObjectName(QStringLiteral("frmConsulta"));
    setWindowTitle(QStringLiteral("Consulta"));
    aplicarEstiloDialogo(this);
    montarJanela();
    resize(tamanhoClientePrincipal(parent));

    // The chart viewer and the progress window live as long as the browser.
    m_visuGrafico = new TfrmVisuGrafico(this, parent);
    m_visuGrafico->hide();
    m_progBar = new TfrmProgBar(this);
    m_progBar->hide();

    // "Exportados" in the data folder: the save dialog starts there. A folder that cannot be
    // made leaves the dialog in its default folder; the export says so when it cannot write.
    m_pastaExportados = QDir(dm.pastaDados()).filePath(QStringLiteral("Exportados"));
    QDir().mkpath(m_pastaExportados);
    m_dSalvar = new QFileDialog(this);
    m_dSalvar->setObjectName(QStringLiteral("dSalvar"));
    m_dSalvar->setAcceptMode(QFileDialog::AcceptSave);
    m_dSalvar->setDirectory(m_pastaExportados);
    m_dSalvar->setSizeGripEnabled(true);
    // ligarComando takes the print button out of m_semComando, so habilitarBotoes may enable it
    // from now on.
    ligarComando(m_btImprimir, [this] { btImprimirClick(); });

    // A failed opening only shows the error; the dialog still opens with its grids bound to the
    // models.
    if (!m_consulta.abrir())
        Messages::error(m_consulta.erro(), this);
    m_dbAvaliacoes->setModel(&m_consulta.avaliacoes());
    m_dbResultados->setModel(&m_consulta.amostras());
    m_dbResultados->setColumnHidden(ModeloAmostras::ColunaSeq, true);
    // Column widths from the titles and the first rows: measuring every text of 10 000 rows
    // would keep the operator waiting.
    m_dbAvaliacoes->horizontalHeader()->setResizeContentsPrecision(LinhasMedidas);
    m_dbAvaliacoes->resizeColumnsToContents();
    // Each change of the current row selects that evaluation through dbAvaliacoesCellClick, except
    // when mostrarLinhaAtual moves the grid with the signals blocked.
    connect(m_dbAvaliacoes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmConsulta::dbAvaliacoesCellClick);
    ligarComando(m_btExportarTexto, [this] { exportar(&exportarTextoDaConsulta); });
    ligarComando(m_btExportarExcel, [this] { exportar(&exportarPlanilhaDaConsulta); });
    // Puts the grid on m_consulta's current row and sets the sample columns and the buttons for
    // it.
    mostrarLinhaAtual();
}

// Exports the current evaluation with the given export function; with no current evaluation
// nothing happens. The environment is built anew on each call, and empty abrirPlanilha or
// abrirPasta functions leave the desktop's default to the export.
void TfrmConsulta::exportar(bool (*exportacao)(const AmbienteExportacao &, int))
{
    const AvMestreLinha *atual = m_consulta.avaliacaoAtual();
    if (!atual)
        return;
    AmbienteExportacao a;
    a.janela = this;
    a.dm = &m_dm;
    a.pasta = m_pastaExportados;
    a.dSalvar = m_dSalvar;
    a.progresso = m_progBar;
    // The samples grid shows the model of the browser, which the export does not move (it
    // reads the evaluation itself), so only the close button waits for the export.
    a.exportando = [this](bool sim) { m_btFechar->setEnabled(!sim); };
    a.abrirPlanilha = abrirPlanilha;
    a.abrirPasta = abrirPasta;
    // The result is not used here: the export has already shown its own message or error.
    exportacao(a, atual->Avaliacao);
}

TfrmConsulta::~TfrmConsulta()
{
    // The criteria never outlive one opening of the browser.
    m_consulta.fechar();
}

void TfrmConsulta::montarJanela()
{
    m_lbAvaliacoes = new FaixaTitulo(QStringLiteral("Avaliações"), this);
    m_lbAvaliacoes->setObjectName(QStringLiteral("lbAvaliacoes"));
    m_lbResultados = new FaixaTitulo(QStringLiteral("Resultados"), this);
    m_lbResultados->setObjectName(QStringLiteral("lbResultados"));

    m_btImprimir = botaoFerramenta("btImprimir", TfrmImagens::iconeAcao(5),
                                   QStringLiteral("Imprimir Avaliação..."));
    m_btExportarExcel = botaoFerramenta("btExportarExcel", iconeConsulta("exportar_planilha"),
                                        QStringLiteral("Exportar Avaliação para o Excel..."));
    m_btExportarTexto = botaoFerramenta("btExportarTexto", iconeConsulta("exportar_texto"),
                                        QStringLiteral("Exportar Avaliação para arquivo Texto..."));
    m_btFechar = botaoFerramenta("btFechar", TfrmImagens::iconeAcao(11),
                                 QStringLiteral("Fechar Consulta..."));
    // Toolbar buttons without a command: disabled here, and habilitarBotoes keeps each one off
    // until ligarComando connects it.
    m_semComando = {m_btImprimir, m_btExportarExcel, m_btExportarTexto};
    for (QToolButton *b : std::as_const(m_semComando))
        b->setEnabled(false);
    connect(m_btFechar, &QToolButton::clicked, this, &QDialog::accept);
    auto *separador = new QFrame(this);
    separador->setFrameShape(QFrame::VLine);
    separador->setFrameShadow(QFrame::Sunken);
    auto *ferramentas = new QHBoxLayout;
    ferramentas->setContentsMargins(0, 0, 0, 0);
    ferramentas->setSpacing(2);
    ferramentas->addWidget(m_btImprimir);
    ferramentas->addWidget(separador);
    ferramentas->addWidget(m_btExportarExcel);
    ferramentas->addWidget(m_btExportarTexto);
    // The progress of the current evaluation's person.
    auto *btEvolucao = botao(this, "btEvolucao", QStringLiteral("Evolução do Avaliado"),
                             QStringLiteral("Mostra a evolução do avaliado da avaliação..."));
    connect(btEvolucao, &QPushButton::clicked, this, [this] {
        // Opens the progress of the current evaluation's person; with no current evaluation the
        // click does nothing. This button is not handled by habilitarBotoes.
        if (const AvMestreLinha *a = m_consulta.avaliacaoAtual())
            TfrmEvolucao::abrir(m_dm, a->Avaliado, this);
    });
    ferramentas->addWidget(btEvolucao);
    ferramentas->addStretch();
    ferramentas->addWidget(m_btFechar);

    m_dbAvaliacoes = new GradeConsulta(this);
    m_dbAvaliacoes->setObjectName(QStringLiteral("dbAvaliacoes"));
    m_dbAvaliacoes->setFixedHeight(AlturaGradeAvaliacoes);
    // The filter turns the Delete key on this grid into the Excluir command (see eventFilter).
    m_dbAvaliacoes->installEventFilter(this);
    connect(m_dbAvaliacoes->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfrmConsulta::dbAvaliacoesTitleClick);

    m_dbResultados = new GradeAmostras(this);
    m_dbResultados->setObjectName(QStringLiteral("dbResultados"));
    connect(m_dbResultados->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfrmConsulta::dbResultadosTitleClick);

    m_btEditarAvaliacao = botao(this, "btEditarAvaliacao", QStringLiteral("Editar Avaliação"),
                                QStringLiteral("Permite editar a Avaliação..."));
    m_btExcluir = botao(this, "btExcluir", QStringLiteral("Excluir"),
                        QStringLiteral("Exclui a Avaliação selecionada..."));
    m_btExcluir->setEnabled(false);
    m_btEditarDados = botao(this, "btEditarDados", QStringLiteral("Editar Dados"),
                            QStringLiteral("Permite editar os Dados da Avaliação..."));
    m_btExcluirRegistros =
        botao(this, "btExcluirRegistros", QStringLiteral("Excluir Registros"),
              QStringLiteral("Exclui os últimos Registros a partir da linha selecionada..."));
    m_btExcluirRegistros->setEnabled(false); // shown, never enabled here
    connect(m_btEditarAvaliacao, &QPushButton::clicked, this,
            &TfrmConsulta::btEditarAvaliacaoClick);
    connect(m_btExcluir, &QPushButton::clicked, this, &TfrmConsulta::btExcluirClick);
    connect(m_btEditarDados, &QPushButton::clicked, this, &TfrmConsulta::btEditarDadosClick);

    // Everything spans the client width less 16 pixels; the samples grid takes the height
    // that is left.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(m_lbAvaliacoes);
    layout->addLayout(ferramentas);
    layout->addWidget(m_dbAvaliacoes);
    layout->addLayout(linhaBotoes(m_btEditarAvaliacao, m_btExcluir));
    layout->addWidget(m_lbResultados);
    // Stretch factor 1: only the samples grid grows with the dialog.
    layout->addWidget(m_dbResultados, 1);
    layout->addLayout(linhaBotoes(m_btEditarDados, m_btExcluirRegistros));
}

QToolButton *TfrmConsulta::botaoFerramenta(const char *nome, const QIcon &icone,
                                           const QString &dica)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QLatin1String(nome));
    b->setAutoRaise(true);
    b->setIcon(icone);
    b->setIconSize(QSize(28, 28));
    b->setFixedSize(TamanhoBotao, TamanhoBotao);
    b->setToolTip(dica);
    return b;
}

// remove returns false when the button is not waiting for a command, so a second call for the same
// button connects nothing and no click runs its command twice.
void TfrmConsulta::ligarComando(QToolButton *botao, std::function<void()> comando)
{
    if (!m_semComando.remove(botao))
        return;
    connect(botao, &QToolButton::clicked, this, std::move(comando));
    habilitarBotoes();
}

void TfrmConsulta::showEvent(QShowEvent *ev)
{
    // Only the first show the program requests does this. A spontaneous show from the window
    // system, such as a restore, repeats none of it.
    if (m_primeiraExibicao && !ev->spontaneous()) {
        m_primeiraExibicao = false;
        centralizarNaPrincipal(this, parentWidget());
        // The viewer opens over the browser, with its size.
        m_visuGrafico->setGeometry(geometry());
        // Syncs m_consulta with the row the grid holds once the dialog is on screen.
        dbAvaliacoesCellClick();
    }
    QDialog::showEvent(ev);
}

void TfrmConsulta::mostrarLinhaAtual()
{
    // The blocker keeps currentRowChanged from reaching dbAvaliacoesCellClick, so moving the grid
    // here does not select the row in m_consulta a second time.
    const QSignalBlocker bloqueio(m_dbAvaliacoes->selectionModel());
    m_dbAvaliacoes->irParaLinha(m_consulta.linhaAtual());
    m_dbAvaliacoes->verticalHeader()->viewport()->update();
    ajustarColunasAmostras();
    habilitarBotoes();
}

void TfrmConsulta::dbAvaliacoesCellClick()
{
    const int linha = m_dbAvaliacoes->linhaAtual();
    // A row is selected only when the grid has one and it differs from m_consulta's. On failure
    // the error is shown, and the columns and buttons are still refreshed.
    if (linha >= 0 && linha != m_consulta.linhaAtual() && !m_consulta.selecionarLinha(linha))
        Messages::error(m_consulta.erro(), this);
    ajustarColunasAmostras();
    habilitarBotoes();
}

void TfrmConsulta::ajustarColunasAmostras()
{
    // The ergometer kind decides which sample columns are visible and which second title each one
    // gets.
    const bool ciclo = m_consulta.ciclo();
    const QFontMetrics fm(m_dbResultados->horizontalHeader()->font());
    for (int c = 0; c < ModeloAmostras::NumColunas; ++c) {
        const bool visivel = ModeloAmostras::colunaVisivel(c, ciclo);
        m_dbResultados->setColumnHidden(c, !visivel);
        if (!visivel)
            continue;
        const int titulo = std::max(fm.horizontalAdvance(ModeloAmostras::titulo1(c)),
                                    fm.horizontalAdvance(ModeloAmostras::titulo2(c, ciclo)));
        // Width is the wider of the column's two title lines plus 12, but never below "000,000"
        // plus 12. For example, titles of 40 and 55 pixels with "000,000" at 50 give 67.
        m_dbResultados->setColumnWidth(
            c, std::max(titulo + 12, fm.horizontalAdvance(QStringLiteral("000,000")) + 12));
    }
    m_dbResultados->horizontalHeader()->viewport()->update();
    // With samples loaded and none current, the first sample becomes current.
    if (m_consulta.amostras().rowCount() > 0 && m_dbResultados->linhaAtual() < 0)
        m_dbResultados->irParaLinha(0);
}

void TfrmConsulta::habilitarBotoes()
{
    // The toolbar buttons need at least one evaluation in the list and a connected command; the
    // edit and delete buttons need only an evaluation.
    const bool comAvaliacoes = !m_consulta.listaVazia();
    for (QToolButton *b : {m_btImprimir, m_btExportarExcel, m_btExportarTexto})
        b->setEnabled(comAvaliacoes && !m_semComando.contains(b));
    m_btExcluir->setEnabled(comAvaliacoes);
    m_btEditarAvaliacao->setEnabled(comAvaliacoes);
    m_btEditarDados->setEnabled(comAvaliacoes);
}

bool TfrmConsulta::eventFilter(QObject *obj, QEvent *ev)
{
    // Delete on the evaluations grid runs the same flow as the Excluir button, confirmation
    // included, and returning true keeps the key from the grid.
    if (obj == m_dbAvaliacoes && ev->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(ev)->key() == Qt::Key_Delete) {
        btExcluirClick();
        return true;
    }
    return QDialog::eventFilter(obj, ev);
}

void TfrmConsulta::dbAvaliacoesTitleClick(int coluna)
{
    // A column without a field takes no criterion, so its title click opens nothing.
    const QString campo = ModeloAvaliacoes::campo(coluna);
    if (campo.isEmpty())
        return;
    m_dbAvaliacoes->viewport()->update();
    // Whatever button closes the criteria dialog, its answer, type and value go to
    // responderCriterio.
    TfrmCriterios dlg(ModeloAvaliacoes::titulo(coluna), m_consulta.criterioDaColuna(coluna), this);
    dlg.exec();
    if (!m_consulta.responderCriterio(coluna, dlg.resposta(), dlg.tipo(), dlg.valor()))
        Messages::error(m_consulta.erro(), this);
    // A new criterion may change the list and its current row, so the grid and the buttons are set
    // from m_consulta again.
    mostrarLinhaAtual();
}

void TfrmConsulta::dbResultadosTitleClick(int coluna)
{
    // Columns that are no chart variable ignore the click.
    const std::optional<int> variavel = Consulta::variavelDaColuna(coluna);
    if (!variavel)
        return;
    if (m_consulta.listaVazia()) {
        Messages::error(MsgConsulta::SelecioneAvaliacao, this);
        return;
    }
    m_visuGrafico->show();
    m_visuGrafico->raise();
    // The waiting indicator stays up while the samples load; a failed load takes it down before
    // the error.
    m_visuGrafico->mostrarAguarde(true);
    // The samples are read at most once for the current evaluation; the chart then draws from the
    // record m_consulta fills.
    if (!m_consulta.amostrasDaAtualCarregadas()) {
        const Consulta::Carga carga = m_consulta.CarregarAmostras();
        if (!carga.ok) {
            m_visuGrafico->mostrarAguarde(false);
            Messages::error(carga.erro, this);
            return;
        }
    }
    m_visuGrafico->desenharGrandeza(m_avaliacao.dados(), *variavel, m_consulta.ciclo());
}

void TfrmConsulta::btImprimirClick()
{
    const AvMestreLinha *atual = m_consulta.avaliacaoAtual();
    if (!atual)
        return;
    const int avaliacao = atual->Avaliacao;
    // The dialog cannot be closed while printing, and the close button comes back once
    // ImprimirAvaliacao returns.
    m_btFechar->setEnabled(false);
    AmbienteImpressao ambiente;
    ambiente.janela = this;
    ambiente.progresso = m_progBar;
    const Impressao impressao = ImprimirAvaliacao(m_dm, avaliacao, m_avaliacao.dados(), ambiente);
    // The samples loaded by the print are handed to m_consulta for this evaluation.
    m_consulta.registrarCarga(avaliacao, impressao.carga);
    m_btFechar->setEnabled(true);
}

void TfrmConsulta::btExcluirClick()
{
    const AvMestreLinha *atual = m_consulta.avaliacaoAtual();
    if (!atual)
        return;
    if (!Messages::question(MsgConsulta::PerguntaExcluir(atual->Avaliacao), this))
        return;
    // The error and the warning are checked separately, so a warning set by the deletion is shown
    // even after an error.
    if (!m_consulta.excluirAtual())
        Messages::error(m_consulta.erro(), this);
    if (!m_consulta.avisoExclusao().isEmpty()) // deleted, the file not compacted
        Messages::warning(m_consulta.avisoExclusao(), this);
    mostrarLinhaAtual();
}

std::optional<PreparacaoEdicao> TfrmConsulta::iniciarEdicao(const AvMestreLinha &linha)
{
    // The samples are loaded before the evaluations grid is locked. On failure the grid is
    // unlocked again, and nothing else has changed yet.
    const Consulta::Carga carga = m_consulta.CarregarAmostras();
    m_dbAvaliacoes->setEnabled(false);
    if (!carga.ok) {
        Messages::error(carga.erro, this);
        m_dbAvaliacoes->setEnabled(true);
        return std::nullopt;
    }
    // The protocol is saved before PrepararEdicao can change it, so terminarEdicao can put it
    // back.
    m_protocoloAntesEdicao = std::make_unique<TProtocolo>(m_avaliacao.protocolo());
    PreparacaoEdicao p =
        PrepararEdicao(linha, carga.amostras, m_avaliacao.dados(), m_avaliacao.protocolo());
    // Every result but Pronta ends the edit at once. Only Recusada shows its error; the other
    // results end it silently, with the protocol restored and the samples forgotten.
    if (p.inicio != InicioEdicao::Pronta) {
        if (p.inicio == InicioEdicao::Recusada)
            Messages::error(p.erro, this);
        terminarEdicao(linha.Avaliacao, false);
        return std::nullopt;
    }
    // From here on the record is in edit mode and holds a copy of the stored row until
    // terminarEdicao.
    m_avaliacao.ModoEdicao = true;
    m_avaliacao.LinhaLida = linha;
    m_alteradaEmOutraEstacao = false;
    return p;
}

bool TfrmConsulta::analisar(const EntradaAnalise &entrada)
{
    // The storing flow asks the test type through perguntarTipo. Whether the evaluation was
    // changed at another station is kept for terminarEdicao.
    GravacaoAvaliacao gravacao(m_dm, m_avaliacao, this);
    gravacao.perguntarTipo = perguntarTipo;
    const bool gravada = gravacao.executarComRepeticao(entrada);
    m_alteradaEmOutraEstacao = gravacao.alteradaEmOutraEstacao();
    return gravada;
}

void TfrmConsulta::terminarEdicao(int avaliacao, bool gravada)
{
    // The edit mode ends first, whatever the outcome.
    m_avaliacao.ModoEdicao = false;
    // The edits load the stored protocol code, ergometer, unit and cadence into the program's
    // protocol record; the next test must still run the protocol of the settings.
    if (m_protocoloAntesEdicao) {
        m_avaliacao.protocolo() = *m_protocoloAntesEdicao;
        m_protocoloAntesEdicao.reset();
    }
    // Unless the evaluation was stored, the record's samples may hold edits or an analysis
    // that were never stored: the next chart reads them again.
    if (m_alteradaEmOutraEstacao) {
        m_alteradaEmOutraEstacao = false;
        if (!m_consulta.recarregar())
            Messages::error(m_consulta.erro(), this);
    } else if (!gravada) {
        m_consulta.esquecerAmostras();
    } else if (!m_consulta.atualizarAvaliacao(avaliacao)) {
        Messages::error(m_consulta.erro(), this);
    }
    // The grid locked by iniciarEdicao is unlocked here on every way out of an edit that started.
    m_dbAvaliacoes->setEnabled(true);
    mostrarLinhaAtual();
    m_dbAvaliacoes->viewport()->update();
    m_dbResultados->viewport()->update();
}

void TfrmConsulta::executarEdicao(
    const std::function<bool(const AvMestreLinha &, const PreparacaoEdicao &)> &editar)
{
    const AvMestreLinha *atual = m_consulta.avaliacaoAtual();
    if (!atual)
        return;
    // The row is copied because the current-row pointer may not survive the edit.
    const AvMestreLinha linha = *atual; // the list may change under the flow
    const std::optional<PreparacaoEdicao> preparacao = iniciarEdicao(linha);
    if (!preparacao)
        return;
    // The callback returns true only when the evaluation was stored, which selects the case in
    // terminarEdicao.
    const bool gravada = editar(linha, *preparacao);
    terminarEdicao(linha.Avaliacao, gravada);
}

void TfrmConsulta::btEditarAvaliacaoClick()
{
    executarEdicao([this](const AvMestreLinha &linha, const PreparacaoEdicao &preparacao) {
        TfrmEditarAvaliacao dlg(m_dm, m_avaliacao.dados(), this);
        dlg.mostrarAvaliacao(linha, CamposIniciaisEdicao(linha, m_dm.avaliado(linha.Avaliado),
                                                         m_avaliacao.AvaliadorAtual,
                                                         QDate::currentDate()));
        if (dlg.exec() != QDialog::Accepted)
            return false;
        const CamposNovaAvaliacao campos = dlg.campos();
        // The evaluator confirmed here is the current one from now on (not stored).
        m_avaliacao.AvaliadorAtual = campos.avaliador;
        CopiarCamposParaDados(campos, m_avaliacao.dados());
        return analisar(preparacao.entrada);
    });
}

void TfrmConsulta::btEditarDadosClick()
{
    executarEdicao([this](const AvMestreLinha &, const PreparacaoEdicao &preparacao) {
        TfrmFCLimiar editor(m_avaliacao.dados(), m_avaliacao.protocolo(),
                            preparacao.entrada.TempoAmostragem, this);
        editor.abrirEmEdicao(m_avaliacao.dados().FCLimiar);
        // The analysis runs only when the threshold editor was accepted; a cancel ends the edit as
        // not stored.
        return editor.exec() == QDialog::Accepted && analisar(preparacao.entrada);
    });
}
