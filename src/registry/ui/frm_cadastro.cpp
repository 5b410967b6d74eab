/*
 * Base registry window: a read-only, single-row-selection grid over a QStandardItemModel whose
 * columns come from the Esquema table, plus the standard buttons. Subclasses supply rows through
 * lerLinhas and the actions inserir, alterar, excluir and linhaMudou. recarregar rebuilds the
 * model, keeps in m_codigos the key of each row in row order, and selects a row. Searching uses
 * the Busca state kept per Registro, so the search word survives between calls. eventFilter routes
 * the grid's keys to the buttons.
 */
#include "registry/ui/frm_cadastro.h"

#include "core/messages.h"
#include "registry/cadastros.h"
#include "widgets/caixa_texto.h"
#include "widgets/dialog_style.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TfrmCadastro::TfrmCadastro(TfrmDM &dm, Registro registro, const QString &titulo,
                           const Esquema::Tabela &tabela, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_registro(registro), m_tabela(tabela)
{
    setWindowTitle(titulo);
    resize(684, 280);

    m_modelo = new QStandardItemModel(this);
    dbCadastro = new QTableView(this);
    dbCadastro->setObjectName(QStringLiteral("dbCadastro"));
    dbCadastro->setModel(m_modelo);
    dbCadastro->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbCadastro->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbCadastro->setSelectionMode(QAbstractItemView::SingleSelection);
    dbCadastro->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    dbCadastro->verticalHeader()->setDefaultSectionSize(dbCadastro->fontMetrics().height() + 6);
    dbCadastro->verticalHeader()->hide();
    dbCadastro->setAlternatingRowColors(false);
    dbCadastro->installEventFilter(this);

    auto botao = [this](const QString &texto, const char *nome) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        // No button is autoDefault, so none of them becomes the dialog's default for Enter.
        b->setAutoDefault(false);
        return b;
    };
    btInserir = botao(QStringLiteral("&Inserir"), "btInserir");
    btAlterar = botao(QStringLiteral("&Alterar"), "btAlterar");
    btExcluir = botao(QStringLiteral("&Excluir"), "btExcluir");
    btLocalizar = botao(QStringLiteral("&Localizar"), "btLocalizar");
    btLocalizarProximo = botao(QStringLiteral("Localizar &Próximo"), "btLocalizarProximo");
    btFechar = botao(QStringLiteral("&Fechar"), "btFechar");
    connect(btInserir, &QPushButton::clicked, this, &TfrmCadastro::btInserirClick);
    connect(btAlterar, &QPushButton::clicked, this, &TfrmCadastro::btAlterarClick);
    connect(btExcluir, &QPushButton::clicked, this, &TfrmCadastro::btExcluirClick);
    connect(btLocalizar, &QPushButton::clicked, this, &TfrmCadastro::btLocalizarClick);
    connect(btLocalizarProximo, &QPushButton::clicked, this,
            &TfrmCadastro::btLocalizarProximoClick);
    // Fechar accepts the dialog rather than rejecting it.
    connect(btFechar, &QPushButton::clicked, this, &QDialog::accept);

    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {btInserir, btAlterar, btExcluir, btLocalizar, btLocalizarProximo})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(btFechar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(dbCadastro, 1);
    layout->addLayout(botoes);

    QStringList titulos;
    for (const Esquema::Coluna &c : m_tabela.colunas)
        titulos << (c.rotulo.isEmpty() ? c.nome : c.rotulo);
    m_modelo->setHorizontalHeaderLabels(titulos);
    for (int i = 0; i < m_tabela.colunas.size(); ++i)
        dbCadastro->setColumnHidden(i, m_tabela.colunas[i].oculta);

    // Each change of current row reaches the subclass's linhaMudou.
    connect(dbCadastro->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { linhaMudou(); });
    prepararDialogo(this);
}

int TfrmCadastro::linhas() const
{
    return m_modelo->rowCount();
}

int TfrmCadastro::linhaAtual() const
{
    const QModelIndex i = dbCadastro->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TfrmCadastro::selecionarLinha(int linha)
{
    if (linha < 0 || linha >= linhas())
        return;
    int coluna = dbCadastro->currentIndex().isValid() ? dbCadastro->currentIndex().column() : 0;
    // Keeps the current column when moving rows, stepping right past hidden columns; for example,
    // a hidden column 0 moves to column 1. The last column is taken even if it is hidden.
    while (coluna < m_tabela.colunas.size() - 1 && dbCadastro->isColumnHidden(coluna))
        ++coluna;
    dbCadastro->setCurrentIndex(m_modelo->index(linha, coluna));
    dbCadastro->scrollTo(m_modelo->index(linha, coluna));
}

int TfrmCadastro::codigoAtual() const
{
    const int linha = linhaAtual();
    // m_codigos runs parallel to the model rows, so the row index gives the record key; -1 means
    // no row.
    return linha >= 0 && linha < m_codigos.size() ? m_codigos.at(linha) : -1;
}

QString TfrmCadastro::textoCelula(int linha, const QString &coluna) const
{
    const int i = m_tabela.indice(coluna);
    // An unknown column name or a missing item gives an empty text.
    const QStandardItem *item = i >= 0 ? m_modelo->item(linha, i) : nullptr;
    return item ? item->text() : QString();
}

void TfrmCadastro::recarregar(int codigo)
{
    // Taken before the model is cleared, so it can place the cursor when codigo is not found.
    const int linhaAnterior = linhaAtual();
    const QList<QVariantList> dados = lerLinhas();
    m_modelo->removeRows(0, m_modelo->rowCount());
    m_codigos.clear();
    // Only the first key column is used as the row's code.
    const int chave = m_tabela.indice(m_tabela.chave.constFirst());
    for (const QVariantList &valores : dados) {
        QList<QStandardItem *> itens;
        for (int i = 0; i < m_tabela.colunas.size(); ++i) {
            const Esquema::Coluna &c = m_tabela.colunas[i];
            auto *item = new QStandardItem(
                Esquema::textoExibicao(c, i < valores.size() ? valores[i] : QVariant()));
            // Centred names take priority; other integer and real columns without a display
            // mapping are right-aligned.
            if (m_centralizadas.contains(c.nome))
                item->setTextAlignment(Qt::AlignCenter);
            else if (!c.exibicao &&
                     (c.tipo == Esquema::Tipo::Inteiro || c.tipo == Esquema::Tipo::Real))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            itens << item;
        }
        m_modelo->appendRow(itens);
        // Each row gets a code, -1 when the key column is unknown or absent from the row, which
        // keeps m_codigos the same length as the model.
        m_codigos << (chave >= 0 && chave < valores.size() ? valores[chave].toInt() : -1);
    }
    dbCadastro->resizeColumnsToContents();
    int linha = m_codigos.indexOf(codigo);
    if (linha < 0)
        linha = qMin(qMax(linhaAnterior, 0), linhas() - 1);
    selecionarLinha(linha);
    // Called here too, so subclasses update even when the current row did not change or the table
    // is empty.
    linhaMudou();
}

bool TfrmCadastro::confirmarExclusao()
{
    return Messages::question(Cadastros::ConfirmaExclusao, this);
}

bool TfrmCadastro::exclusaoFeita(ResultadoExclusao resultado, const QString &mensagemEmUso)
{
    // Only Excluido reports success; Protegido is refused without a message.
    switch (resultado) {
    case ResultadoExclusao::Excluido:
        return true;
    case ResultadoExclusao::EmUso:
        Messages::error(mensagemEmUso, this);
        break;
    case ResultadoExclusao::Protegido:
        break;
    case ResultadoExclusao::Alterado: // evaluations only
    case ResultadoExclusao::Erro:
        Messages::error(m_dm.ultimoErro(), this);
        break;
    }
    return false;
}

void TfrmCadastro::btInserirClick()
{
    inserir();
}

void TfrmCadastro::btAlterarClick()
{
    alterar();
}

void TfrmCadastro::btExcluirClick()
{
    excluir();
}

void TfrmCadastro::btLocalizarClick()
{
    const std::optional<QString> palavra = pedirTexto(
        this, Busca::TituloEntrada, Busca::RotuloEntrada, Busca::estado(m_registro).SearchWord);
    // The search runs only when pedirTexto returns a word; the previous word is offered as the
    // starting text.
    if (palavra)
        localizar(*palavra);
}

void TfrmCadastro::localizar(const QString &palavra)
{
    Busca::iniciar(Busca::estado(m_registro), palavra);
    // The search always restarts from the first row.
    selecionarLinha(0);
    btLocalizarProximoClick();
}

QString TfrmCadastro::textoLinha(int linha) const
{
    QStringList textos;
    for (int i = 0; i < m_tabela.colunas.size(); ++i)
        textos << m_modelo->item(linha, i)->text();
    return Busca::textoLinha(textos);
}

void TfrmCadastro::btLocalizarProximoClick()
{
    if (linhas() == 0)
        return;
    // Repaints are off while every row's text is gathered and the cursor moves.
    dbCadastro->setUpdatesEnabled(false);
    QStringList textos;
    for (int i = 0; i < linhas(); ++i)
        textos << textoLinha(i);
    const int achada =
        Busca::localizarProximo(Busca::estado(m_registro), textos, qMax(linhaAtual(), 0));
    // Nothing more: the cursor stays at the end of the table, without a message.
    selecionarLinha(achada >= 0 ? achada : linhas() - 1);
    dbCadastro->setUpdatesEnabled(true);
}

bool TfrmCadastro::eventFilter(QObject *obj, QEvent *ev)
{
    // Only key presses and releases on the grid are handled here; everything else goes to QDialog.
    if (obj != dbCadastro || (ev->type() != QEvent::KeyPress && ev->type() != QEvent::KeyRelease))
        return QDialog::eventFilter(obj, ev);
    auto *tecla = static_cast<QKeyEvent *>(ev);
    const int k = tecla->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (ev->type() == QEvent::KeyRelease)
        return enter || k == Qt::Key_Insert || k == Qt::Key_Delete;
    // Enter runs Alterar, Insert runs Inserir and Delete runs Excluir. Ctrl+F3 is tested before
    // plain F3, which would otherwise take both. Other keys keep the grid's normal handling.
    if (enter)
        btAlterarClick();
    else if (k == Qt::Key_Insert)
        btInserirClick();
    else if (k == Qt::Key_Delete)
        btExcluirClick();
    else if (k == Qt::Key_F3 && (tecla->modifiers() & Qt::ControlModifier))
        btLocalizarProximoClick();
    else if (k == Qt::Key_F3)
        btLocalizarClick();
    else
        return QDialog::eventFilter(obj, ev);
    return true;
}
