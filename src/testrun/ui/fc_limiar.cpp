/*
 * Runs the threshold heart-rate dialog over a test's data. ModeloTabelaLimiar holds the rows
 * PreencherTabelaLimiar builds from TDados, GradeLimiar shows them, and an ImagemGrafico draws VE
 * or VE4 with the suggested breaks marked. The operator picks the threshold by clicking the chart,
 * double-clicking a row or using the suggestion, and all of these work only in view mode. "Editar
 * Tabela" enters edit mode, where validated cells are either written back into TDados
 * (GravarTabelaLimiar) or discarded by rebuilding from it. "Confirmar" checks the rows and the
 * threshold, stores FCLimiar and accepts; the dialog closes only through Confirmar or Cancelar.
 */
#include "testrun/ui/fc_limiar.h"

#include "chart/descriptions.h"
#include "chart/renderer.h"
#include "chart/ui/imagem_grafico.h"
#include "core/format.h"
#include "core/messages.h"
#include "widgets/dialog_style.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QColor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QValidator>

// ---------------------------------------------------------------------------------------------
// The table: the rows of the editor, shown with the display masks of their columns.

class ModeloTabelaLimiar : public QAbstractTableModel
{
public:
    // Seq shows the sample's total time and is never editable. NumColunas is the column count.
    enum Coluna { Seq, Carga, Inclinacao, VE, FC, NumColunas };

    ModeloTabelaLimiar(QString unidCarga, QObject *parent)
        : QAbstractTableModel(parent), m_unidCarga(std::move(unidCarga))
    {
    }

    const QList<LinhaLimiar> &linhas() const { return m_linhas; }
    void definirLinhas(QList<LinhaLimiar> linhas)
    {
        // A full reset makes attached views drop their current index and any open editor, which is
        // why FillTable moves to row 1 afterwards.
        beginResetModel();
        m_linhas = std::move(linhas);
        endResetModel();
    }
    // Deletes row `primeira` (0-based) and every row after it.
    void excluirAPartirDe(int primeira)
    {
        // A start out of range is a no-op. For example, with 12 rows and primeira 7, rows 7 to 11
        // go and 7 remain.
        if (primeira < 0 || primeira >= m_linhas.size())
            return;
        beginRemoveRows(QModelIndex(), primeira, int(m_linhas.size()) - 1);
        m_linhas.resize(primeira);
        endRemoveRows();
    }
    void definirEditavel(bool editavel) { m_editavel = editavel; }

    int rowCount(const QModelIndex &pai = QModelIndex()) const override
    {
        return pai.isValid() ? 0 : int(m_linhas.size());
    }
    int columnCount(const QModelIndex &pai = QModelIndex()) const override
    {
        return pai.isValid() ? 0 : NumColunas;
    }

    // DisplayRole and EditRole give the same masked text, so an edit cell opens on the text as
    // shown, and setData must read that form back. Every column aligns right.
    QVariant data(const QModelIndex &indice, int papel) const override
    {
        if (!indice.isValid() || indice.row() >= m_linhas.size())
            return {};
        const LinhaLimiar &l = m_linhas[indice.row()];
        if (papel == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (papel != Qt::DisplayRole && papel != Qt::EditRole)
            return {};
        switch (indice.column()) {
        case Seq:
            return Formato::minutosSegundos(l.TempoTotal);
        case Carga:
            return Formato::mascara(QStringLiteral("##0.0"), l.Carga);
        case Inclinacao:
            return Formato::mascara(QStringLiteral("##0.00"), l.Inclinacao);
        case VE:
            return Formato::mascara(QStringLiteral("##0.0"), l.VE);
        case FC:
            return Formato::mascara(QStringLiteral("#00"), l.FC);
        }
        return {};
    }

    // The field an edit cell of `coluna` holds; nullopt for the time, which is never edited.
    static std::optional<ColunaEditavelLimiar> colunaEditavel(int coluna)
    {
        switch (coluna) {
        case Carga:
            return ColunaEditavelLimiar::Carga;
        case Inclinacao:
            return ColunaEditavelLimiar::Inclinacao;
        case VE:
            return ColunaEditavelLimiar::VE;
        case FC:
            return ColunaEditavelLimiar::FC;
        }
        return std::nullopt;
    }

    // Takes a cell's text only when its field can hold it (the rule the edit cells type by).
    bool setData(const QModelIndex &indice, const QVariant &valor, int papel) override
    {
        // It fails for other roles, for the Seq column and for text the validator refuses. In
        // those cases the row keeps its value and no dataChanged is emitted.
        if (papel != Qt::EditRole || !indice.isValid() || indice.row() >= m_linhas.size())
            return false;
        const std::optional<ColunaEditavelLimiar> coluna = colunaEditavel(indice.column());
        const QString texto = valor.toString();
        if (!coluna || ValidarCelulaLimiar(*coluna, texto) != EntradaCelulaLimiar::Aceita)
            return false;
        LinhaLimiar &l = m_linhas[indice.row()];
        if (*coluna == ColunaEditavelLimiar::FC) {
            // FC is read as an integer into quint16, the other fields as a number. The value_or(0)
            // applies only to text ValidarCelulaLimiar already accepted.
            l.FC = quint16(Formato::lerInteiro(texto).value_or(0));
        } else {
            const double v = Formato::lerNumero(texto).value_or(0);
            switch (*coluna) {
            case ColunaEditavelLimiar::Carga:
                l.Carga = v;
                break;
            case ColunaEditavelLimiar::Inclinacao:
                l.Inclinacao = v;
                break;
            case ColunaEditavelLimiar::VE:
                l.VE = v;
                break;
            case ColunaEditavelLimiar::FC:
                break;
            }
        }
        emit dataChanged(indice, indice);
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex &indice) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(indice);
        // Cells are editable only in edit mode (definirEditavel), and never in the time column.
        if (m_editavel && indice.column() != Seq)
            f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override
    {
        // The vertical header falls back to the default row numbers.
        if (orientacao != Qt::Horizontal)
            return QAbstractTableModel::headerData(secao, orientacao, papel);
        if (papel != Qt::DisplayRole)
            return {};
        // Two lines per column: the quantity and its unit.
        switch (secao) {
        case Seq:
            // The empty second line keeps Seq's title on two lines like the others.
            return QStringLiteral("Seq.\n");
        case Carga:
            return QStringLiteral("Carga\n") + m_unidCarga;
        case Inclinacao:
            return QStringLiteral("Inclinação\n(%)");
        case VE:
            return QStringLiteral("VE\n(l/min)");
        case FC:
            return QStringLiteral("FC\n(bpm)");
        }
        return {};
    }

private:
    QString m_unidCarga;
    QList<LinhaLimiar> m_linhas;
    bool m_editavel = false;
};

// The grid: no row can be added or removed from the keyboard; Enter moves down.
class GradeLimiar : public QTableView
{
public:
    using QTableView::QTableView;

    // Takes the value of an open cell editor into the table.
    void confirmarEdicao()
    {
        // Acts only on an editor actually open on the current cell. commitData sends its text
        // through the delegate into setData, which may still refuse it, and the editor then closes
        // without moving.
        if (QWidget *editor = indexWidget(currentIndex()); editor && state() == EditingState) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

protected:
    void keyPressEvent(QKeyEvent *ev) override
    {
        // With no rows the current row is -1 and rowCount() - 1 is also -1, so an empty table
        // counts as being on its last row.
        const bool ultimaLinha = currentIndex().row() == model()->rowCount() - 1;
        switch (ev->key()) {
        // Delete and Insert are swallowed, so no key adds or removes rows.
        case Qt::Key_Delete:
        case Qt::Key_Insert:
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // Enter is replayed as Down, so it follows the last-row rule below: on the last row,
            // Enter does nothing.
            QKeyEvent abaixo(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            keyPressEvent(&abaixo);
            return;
        }
        case Qt::Key_Down:
        case Qt::Key_Tab:
            // On the last row Down and Tab are dropped, so the current cell stays put, even for
            // Tab in a column before the last.
            if (ultimaLinha)
                return;
            break;
        default:
            break;
        }
        QTableView::keyPressEvent(ev);
    }
};

// The edit cells take only what their field holds (ValidarCelulaLimiar), as the operator types.
class ValidadorCelulaLimiar : public QValidator
{
public:
    ValidadorCelulaLimiar(ColunaEditavelLimiar coluna, QObject *pai)
        : QValidator(pai), m_coluna(coluna)
    {
    }
    State validate(QString &texto, int &) const override
    {
        // Recusada falls through to Invalid, which blocks the keystroke. Incompleta maps to
        // Intermediate, which lets partial text such as the comma alone be typed.
        switch (ValidarCelulaLimiar(m_coluna, texto)) {
        case EntradaCelulaLimiar::Recusada:
            break;
        case EntradaCelulaLimiar::Incompleta:
            return Intermediate;
        case EntradaCelulaLimiar::Aceita:
            return Acceptable;
        }
        return Invalid;
    }

private:
    ColunaEditavelLimiar m_coluna;
};

class DelegadoLimiar : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *pai, const QStyleOptionViewItem &opcao,
                          const QModelIndex &indice) const override
    {
        // Only line-edit editors of an editable column get the validator, and the edit box owns
        // it.
        QWidget *editor = QStyledItemDelegate::createEditor(pai, opcao, indice);
        const auto coluna = ModeloTabelaLimiar::colunaEditavel(indice.column());
        if (auto *campo = qobject_cast<QLineEdit *>(editor); campo && coluna)
            campo->setValidator(new ValidadorCelulaLimiar(*coluna, campo));
        return editor;
    }

protected:
    // Enter on a cell that holds no number yet (empty, or the comma alone) ends the edit as
    // leaving the cell does: the cell keeps its value and Enter goes on to the next row. Without
    // this the editor would swallow Enter and keep the operator in the cell.
    bool eventFilter(QObject *objeto, QEvent *ev) override
    {
        if (ev->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent *>(ev)->key();
            auto *campo = qobject_cast<QLineEdit *>(objeto);
            if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && campo &&
                !campo->hasAcceptableInput()) {
                emit closeEditor(campo, QAbstractItemDelegate::NoHint);
                return false; // the grid still sees Enter and moves down
            }
        }
        return QStyledItemDelegate::eventFilter(objeto, ev);
    }
};

// ---------------------------------------------------------------------------------------------

namespace
{
// The mark of the suggested first break (LV1): orange, RGB(255, 128, 0), as a Windows colour.
constexpr TColor CorSugestaoLV1 = 0x000080FF;

// Flat and without autoDefault, the button never becomes the default, so Enter in the grid never
// presses it.
QPushButton *botaoPlano(const QString &texto, const QString &nome, const QString &dica,
                        QWidget *pai)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setToolTip(dica);
    b->setFlat(true);
    b->setAutoDefault(false);
    return b;
}
} // namespace

TfrmFCLimiar::TfrmFCLimiar(TDados &dados, const TProtocolo &protocolo, int tempoAmostragem,
                           QWidget *parent)
    : QDialog(parent), m_dados(dados), m_protocolo(protocolo), m_tempoAmostragem(tempoAmostragem),
      m_grafico(std::make_unique<TGrafico>())
{
    setObjectName(QStringLiteral("frmFCLimiar"));
    setWindowTitle(QStringLiteral("Frequência Cardíaca do Ventrix"));

    // Threshold field.
    auto *lbFCLimiar =
        new QLabel(QStringLiteral("Informe ao lado a Frequência Cardíaca do Ventrix"), this);
    lbFCLimiar->setObjectName(QStringLiteral("lbFCLimiar"));
    QFont negrito = lbFCLimiar->font();
    negrito.setBold(true);
    negrito.setPointSize(11);
    lbFCLimiar->setFont(negrito);
    auto *Label2 = new QLabel(QStringLiteral("FC Limiar"), this);
    Label2->setFont(negrito);
    m_cpFCLimiar = new QLineEdit(this);
    m_cpFCLimiar->setObjectName(QStringLiteral("cpFCLimiar"));
    // Read-only: the threshold arrives only through the chart, a row double-click, the suggestion
    // or abrirEmEdicao.
    m_cpFCLimiar->setReadOnly(true);
    m_cpFCLimiar->setMaximumWidth(70);
    m_cpFCLimiar->setAlignment(Qt::AlignCenter);
    QFont grande(QStringLiteral("Courier New"), 16);
    grande.setBold(true);
    m_cpFCLimiar->setFont(grande);
    m_cpFCLimiar->setStyleSheet(QStringLiteral("color: red;"));

    // Table.
    m_modelo = new ModeloTabelaLimiar(protocolo.UnidCarga, this);
    m_dbInfo = new GradeLimiar(this);
    m_dbInfo->setObjectName(QStringLiteral("dbInfo"));
    m_dbInfo->setModel(m_modelo);
    m_dbInfo->setItemDelegate(new DelegadoLimiar(m_dbInfo));
    m_dbInfo->horizontalHeader()->setFixedHeight(30);
    // The incline column as wide as its title, the others share the rest.
    m_dbInfo->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_dbInfo->horizontalHeader()->setSectionResizeMode(ModeloTabelaLimiar::Inclinacao,
                                                       QHeaderView::ResizeToContents);
    m_dbInfo->verticalHeader()->setDefaultSectionSize(20);
    m_dbInfo->verticalHeader()->setFixedWidth(30);
    QFont fonteTitulos = m_dbInfo->horizontalHeader()->font();
    fonteTitulos.setPointSize(8);
    m_dbInfo->horizontalHeader()->setFont(fonteTitulos);
    m_dbInfo->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_dbInfo->setMinimumWidth(340);
    connect(m_dbInfo, &QTableView::doubleClicked, this, &TfrmFCLimiar::dbInfoDblClick);

    // Chart with its choices and the pointer read-out.
    m_rbVE = new QRadioButton(QStringLiteral("VE (l/min)"), this);
    m_rbVE->setObjectName(QStringLiteral("rbVE"));
    m_rbVE->setChecked(true);
    m_rbVE4 = new QRadioButton(QStringLiteral("VE4"), this);
    m_rbVE4->setObjectName(QStringLiteral("RadioButton2"));
    // The two radios share a parent and are auto-exclusive, so toggling either one also toggles
    // m_rbVE. One connection therefore redraws for both choices, and RedrawChart reads m_rbVE4.
    connect(m_rbVE, &QRadioButton::toggled, this, [this] { RedrawChart(); });
    m_imGfc = new ImagemGrafico(this);
    m_imGfc->setObjectName(QStringLiteral("imGfc"));
    m_imGfc->setFixedSize(LarguraGrafico, AlturaGrafico);
    m_imGfc->setCursor(Qt::CrossCursor);
    connect(m_imGfc, &ImagemGrafico::ponteiroMovido, this,
            [this](QPoint p) { imGfcMouseMove(p.x()); });
    // A click first points at the sample under the pointer, so imGfcClick takes that sample's row
    // and heart rate.
    connect(m_imGfc, &ImagemGrafico::clicado, this, [this](QPoint p) {
        imGfcMouseMove(p.x());
        imGfcClick();
    });
    auto *Label4 = new QLabel(QStringLiteral("Frequência Cardíaca:"), this);
    Label4->setFont(negrito);
    // Shows "000" until the pointer first lands on a sample.
    m_cpFCGrafico = new QLabel(QStringLiteral("000"), this);
    m_cpFCGrafico->setObjectName(QStringLiteral("cpFCGrafico"));
    m_cpFCGrafico->setFont(grande);
    m_cpFCGrafico->setStyleSheet(QStringLiteral("color: red;"));
    auto *imInfo = new QLabel(this);
    imInfo->setObjectName(QStringLiteral("imInfo"));
    imInfo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    imInfo->setToolTip(QStringLiteral(
        "Clique com o mouse sobre o gráfico para definir a Frequência Cardíaca do Ventrix"));

    // Buttons.
    m_btEditarTabela = botaoPlano(QStringLiteral("Editar Tabela"), QStringLiteral("btEditarTabela"),
                                  QStringLiteral("Permite editar os valores da Tabela..."), this);
    m_btSalvarDados = botaoPlano(QStringLiteral("Salvar"), QStringLiteral("btSalvarDados"),
                                 QStringLiteral("Salva alterações na Tabela..."), this);
    m_btCancelarDados = botaoPlano(QStringLiteral("Cancelar"), QStringLiteral("btCancelarDados"),
                                   QStringLiteral("Cancela alterações feitas na Tabela..."), this);
    m_btExcluirRegistros = botaoPlano(
        QStringLiteral("Excluir Registros"), QStringLiteral("btExcluirRegistros"),
        QStringLiteral("Exclui os últimos Registros a partir da linha selecionada..."), this);
    m_btConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    m_btConfirmar->setObjectName(QStringLiteral("btConfirmar"));
    m_btConfirmar->setAutoDefault(false);
    m_btCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    m_btCancelar->setObjectName(QStringLiteral("btCancelar"));
    m_btCancelar->setAutoDefault(false);
    connect(m_btEditarTabela, &QPushButton::clicked, this, &TfrmFCLimiar::btEditarTabelaClick);
    connect(m_btSalvarDados, &QPushButton::clicked, this, &TfrmFCLimiar::btSalvarDadosClick);
    connect(m_btCancelarDados, &QPushButton::clicked, this, &TfrmFCLimiar::btCancelarDadosClick);
    connect(m_btExcluirRegistros, &QPushButton::clicked, this,
            &TfrmFCLimiar::btExcluirRegistrosClick);
    connect(m_btConfirmar, &QPushButton::clicked, this, &TfrmFCLimiar::btConfirmarClick);
    connect(m_btCancelar, &QPushButton::clicked, this, &TfrmFCLimiar::btCancelarClick);
    // The suggestion, in the colour of its mark on the chart.
    m_lbSugestao = new QLabel(this);
    m_lbSugestao->setObjectName(QStringLiteral("lbSugestao"));
    m_lbSugestao->setFont(negrito);
    m_lbSugestao->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor(CorArgb(CorGrafico::Sugestao)).name()));
    // Both breaks, LV1 in the colour of its own mark; "Usar Sugestão" takes LV2, the threshold
    // the program stores (the report's LV1 keeps its own rule).
    m_lbQuebras = new QLabel(this);
    m_lbQuebras->setObjectName(QStringLiteral("lbQuebras"));
    m_lbQuebras->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor(CorArgb(CorSugestaoLV1)).name()));
    m_btUsarSugestao = new QPushButton(QStringLiteral("Usar Sugestão"), this);
    m_btUsarSugestao->setObjectName(QStringLiteral("btUsarSugestao"));
    m_btUsarSugestao->setAutoDefault(false);
    connect(m_btUsarSugestao, &QPushButton::clicked, this, &TfrmFCLimiar::btUsarSugestaoClick);
    // The save/cancel pair shows, and deletion is enabled, only in edit mode; definirModoEdicao
    // keeps this rule afterwards.
    m_btSalvarDados->hide();
    m_btCancelarDados->hide();
    m_btExcluirRegistros->setEnabled(false);

    // Layout: the threshold on top, the table at the left, the chart at the right.
    auto *topo = new QHBoxLayout;
    topo->addWidget(lbFCLimiar);
    topo->addSpacing(12);
    topo->addWidget(Label2);
    topo->addWidget(m_cpFCLimiar);
    topo->addStretch();

    auto *botoesTabela = new QHBoxLayout;
    botoesTabela->addWidget(m_btEditarTabela);
    botoesTabela->addWidget(m_btSalvarDados);
    botoesTabela->addWidget(m_btCancelarDados);
    botoesTabela->addStretch();
    botoesTabela->addWidget(m_btExcluirRegistros);
    auto *colunaTabela = new QVBoxLayout;
    colunaTabela->addWidget(m_dbInfo, 1);
    colunaTabela->addLayout(botoesTabela);

    auto *escolhas = new QHBoxLayout;
    escolhas->addWidget(m_rbVE);
    escolhas->addWidget(m_rbVE4);
    escolhas->addStretch();
    escolhas->addWidget(imInfo);
    escolhas->addWidget(Label4);
    escolhas->addWidget(m_cpFCGrafico);
    auto *sugestao = new QHBoxLayout;
    sugestao->addWidget(m_lbSugestao);
    sugestao->addStretch();
    sugestao->addWidget(m_btUsarSugestao);
    auto *colunaGrafico = new QVBoxLayout;
    colunaGrafico->addLayout(escolhas);
    colunaGrafico->addWidget(m_imGfc);
    colunaGrafico->addLayout(sugestao);
    colunaGrafico->addWidget(m_lbQuebras);
    colunaGrafico->addStretch();

    auto *meio = new QHBoxLayout;
    meio->addLayout(colunaTabela, 1);
    meio->addLayout(colunaGrafico);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_btConfirmar);
    botoes->addWidget(m_btCancelar);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addLayout(meio, 1);
    layout->addLayout(botoes);
    resize(866, 449);

    prepararDialogo(this);
    FillTable();
    definirModoEdicao(false);
    // The suggestion is computed before the first drawing because RedrawChart marks m_sugestao's
    // samples.
    atualizarSugestao();
    RedrawChart();
    // From here on, Esc and the title bar's close are ignored (reject, closeEvent) until Confirmar
    // or Cancelar allows closing.
    m_fechamentoPermitido = false;
}

TfrmFCLimiar::~TfrmFCLimiar() = default;

QTableView *TfrmFCLimiar::dbInfo() const
{
    return m_dbInfo;
}

const QImage &TfrmFCLimiar::imagemGrafico() const
{
    return m_imGfc->bitmap();
}

const QList<LinhaLimiar> &TfrmFCLimiar::linhas() const
{
    return m_modelo->linhas();
}

int TfrmFCLimiar::linhaAtual() const
{
    // Returns a 1-based row, or 0 when there is no current index.
    const QModelIndex i = m_dbInfo->currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

void TfrmFCLimiar::irParaLinha(int linha)
{
    // Takes a 1-based row and ignores numbers outside the rows. It keeps the current column, or
    // uses column 0 when there is none.
    if (linha < 1 || linha > m_modelo->rowCount())
        return;
    const int coluna = std::max(m_dbInfo->currentIndex().column(), 0);
    m_dbInfo->setCurrentIndex(m_modelo->index(linha - 1, coluna));
    m_dbInfo->scrollTo(m_dbInfo->currentIndex());
}

void TfrmFCLimiar::abrirEmEdicao(quint16 fcLimiar)
{
    // Puts the given value in the threshold field and switches straight to edit mode.
    m_cpFCLimiar->setText(QString::number(fcLimiar));
    btEditarTabelaClick();
}

void TfrmFCLimiar::FillTable()
{
    // Rebuilds from m_dados, so unsaved cell edits are lost. The model reset clears the current
    // index, hence the move to row 1.
    m_modelo->definirLinhas(PreencherTabelaLimiar(m_dados, m_protocolo));
    m_rowCount = m_modelo->rowCount();
    irParaLinha(1);
}

void TfrmFCLimiar::WriteBackTable()
{
    // The open cell's text is committed first so it is part of what gets written. When
    // GravarTabelaLimiar returns true, the threshold field is emptied and must be picked again.
    // The suggestion is then recomputed from the updated data.
    m_dbInfo->confirmarEdicao();
    if (GravarTabelaLimiar(m_modelo->linhas(), m_dados, m_protocolo))
        m_cpFCLimiar->clear();
    m_rowCount = m_modelo->rowCount();
    atualizarSugestao();
}

void TfrmFCLimiar::atualizarSugestao()
{
    // The suggestion is computed from m_dados only, so it reflects the data after a write-back and
    // not unsaved cell edits. "Usar Sugestão" is enabled only when a suggestion was found.
    m_sugestao = SugerirLimiar(m_dados);
    m_lbSugestao->setText(TextoSugestaoLimiar(m_sugestao));
    m_btUsarSugestao->setEnabled(m_sugestao.encontrada);
    m_lbQuebras->setText(TextoQuebraSugerida(QStringLiteral("LV1"), m_sugestao.lv1) +
                         QStringLiteral("    ") +
                         TextoQuebraSugerida(QStringLiteral("LV2"), m_sugestao.lv2()));
}

void TfrmFCLimiar::RedrawChart()
{
    // The chart is cleared and redrawn from m_dados each time, with the LV1 mark drawn after the
    // stored suggestion's mark.
    DescreverGraficoLimiar(*m_grafico, m_rbVE4->isChecked());
    m_imGfc->limpar();
    DrawChart(m_imGfc->bitmap(), 1, 1, 1, *m_grafico, m_dados);
    if (m_sugestao.encontrada) // the chart's points are the samples, from sample 1
        MarcarPonto(m_imGfc->bitmap(), *m_grafico, m_sugestao.amostra, CorGrafico::Sugestao);
    if (m_sugestao.lv1.encontrada)
        MarcarPonto(m_imGfc->bitmap(), *m_grafico, m_sugestao.lv1.amostra, CorSugestaoLV1);
    // Puts the drawn bitmap on screen.
    m_imGfc->atualizar();
}

void TfrmFCLimiar::definirModoEdicao(bool edicao)
{
    m_edicao = edicao;
    m_modelo->definirEditavel(edicao);
    // Edit mode selects single cells and opens editors on double-click, the edit key or any typed
    // key. View mode first commits an open editor, then selects whole rows with no editing.
    if (edicao) {
        m_dbInfo->setSelectionBehavior(QAbstractItemView::SelectItems);
        m_dbInfo->setEditTriggers(QAbstractItemView::DoubleClicked |
                                  QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    } else {
        m_dbInfo->confirmarEdicao();
        m_dbInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_dbInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    m_dbInfo->setSelectionMode(QAbstractItemView::SingleSelection);
    // The current row shows selected as the mode selects: the whole row in view mode, also when
    // the dialog opens.
    irParaLinha(linhaAtual());
    // The buttons that go are hidden before those that come are shown: for a moment all of
    // them would need more room than the table's column has, and the window would grow.
    for (QPushButton *b : {m_btEditarTabela, m_btSalvarDados, m_btCancelarDados})
        if (b->isVisibleTo(this) && (b == m_btEditarTabela) == edicao)
            b->hide();
    m_btEditarTabela->setVisible(!edicao);
    m_btSalvarDados->setVisible(edicao);
    m_btCancelarDados->setVisible(edicao);
    m_btExcluirRegistros->setEnabled(edicao);
}

void TfrmFCLimiar::imGfcMouseMove(int x)
{
    // AmostraSobPonteiro maps the x position to a sample number from the chart, the sampling time
    // and the sample count. apontarAmostra drops any number out of range.
    apontarAmostra(AmostraSobPonteiro(x, *m_grafico, m_tempoAmostragem, m_dados.NumAmostras));
}

void TfrmFCLimiar::apontarAmostra(int n)
{
    // Samples count from 1 up to NumAmostras, capped at MaxAmostras, and Amostras is indexed by
    // that number. In view mode the table follows the pointer to row n; in edit mode the row being
    // edited stays current.
    if (n < 1 || n > std::min(m_dados.NumAmostras, MaxAmostras))
        return;
    m_cpFCGrafico->setText(QString::number(m_dados.Amostras[n].FC));
    if (!m_edicao)
        irParaLinha(n);
}

void TfrmFCLimiar::btUsarSugestaoClick()
{
    // Takes the same path as a click on the suggested point: it points at the sample, then takes
    // it.
    if (!m_sugestao.encontrada)
        return;
    apontarAmostra(m_sugestao.amostra);
    imGfcClick();
}

void TfrmFCLimiar::imGfcClick()
{
    // No threshold is taken in edit mode; an error is shown instead.
    if (m_edicao) {
        Messages::error(MsgLimiar::SelecaoEmEdicao, this);
        return;
    }
    if (linhaAtual() < 1)
        return;
    // The threshold is the heart rate shown under the pointer, and its sample is the current row,
    // which apontarAmostra set to the same number.
    m_cpFCLimiar->setText(m_cpFCGrafico->text());
    m_dados.FCLimiarAmostra = linhaAtual();
}

void TfrmFCLimiar::dbInfoDblClick()
{
    // In view mode the row's heart rate becomes the threshold. In edit mode the double-click only
    // opens the cell's editor. The viewport repaints either way.
    if (!m_edicao && linhaAtual() >= 1) {
        m_cpFCLimiar->setText(QString::number(m_modelo->linhas()[linhaAtual() - 1].FC));
        m_dados.FCLimiarAmostra = linhaAtual();
    }
    m_dbInfo->viewport()->update();
}

void TfrmFCLimiar::btEditarTabelaClick()
{
    definirModoEdicao(true);
}

void TfrmFCLimiar::btSalvarDadosClick()
{
    salvarOuCancelarTabela(true);
}

void TfrmFCLimiar::btCancelarDadosClick()
{
    salvarOuCancelarTabela(false);
}

void TfrmFCLimiar::salvarOuCancelarTabela(bool salvar)
{
    // Answering No keeps edit mode and the edits.
    if (!Messages::question(MsgLimiar::PerguntaAlteracoes(salvar), this))
        return;
    if (salvar) {
        WriteBackTable();
    } else {
        m_dbInfo->confirmarEdicao(); // an open cell editor goes with the discarded edits
        // FillTable rebuilds from m_dados, discarding every edit, including the one just
        // committed.
        FillTable();
    }
    // Both paths return to view mode on row 1 with the chart redrawn.
    definirModoEdicao(false);
    RedrawChart();
    irParaLinha(1);
}

void TfrmFCLimiar::btExcluirRegistrosClick()
{
    // For example, current row 8 of 12 removes rows 8 to 12 and leaves 7.
    if (m_modelo->rowCount() > 0 && linhaAtual() >= 1 &&
        Messages::question(MsgLimiar::ConfirmaExclusao, this)) {
        m_dbInfo->confirmarEdicao();
        m_modelo->excluirAPartirDe(linhaAtual() - 1);
    }
    // This runs even when nothing was deleted (no rows, no current row, or the answer No). The
    // table as it stands, cell edits included, is written back to the data and the chart is
    // redrawn.
    WriteBackTable();
    RedrawChart();
}

void TfrmFCLimiar::btConfirmarClick()
{
    // Whatever the answer to the save question, the check below runs on the model's rows as they
    // stand at that point.
    if (m_edicao) // "Salvar" is showing: it asks about the table edits first
        btSalvarDadosClick();
    m_dbInfo->confirmarEdicao();
    quint16 fc = 0;
    // VerificarConfirmacaoLimiar checks the rows and the threshold text and sets fc when they
    // pass. A failure shows its text and may put the focus on the threshold field.
    if (const auto falha =
            VerificarConfirmacaoLimiar(m_modelo->linhas(), m_cpFCLimiar->text(), fc)) {
        Messages::error(falha->texto, this);
        if (falha->focarLimiar)
            m_cpFCLimiar->setFocus();
        return;
    }
    if (!Messages::question(MsgLimiar::SalvarAvaliacao, this))
        return;
    // FCLimiar is written only here; FCLimiarAmostra was already set when the threshold was
    // picked.
    m_dados.FCLimiar = fc;
    m_fechamentoPermitido = true;
    accept();
}

void TfrmFCLimiar::btCancelarClick()
{
    // Answering No leaves the dialog open with nothing changed.
    if (!Messages::question(MsgLimiar::CancelarAvaliacao, this))
        return;
    m_fechamentoPermitido = true;
    // The flag is set first, so this close is allowed.
    QDialog::reject();
}

// Esc and any other reject are ignored unless a button has allowed closing.
void TfrmFCLimiar::reject()
{
    if (m_fechamentoPermitido)
        QDialog::reject();
}

void TfrmFCLimiar::closeEvent(QCloseEvent *ev)
{
    // The title bar's close is refused unless closing has been allowed.
    if (!m_fechamentoPermitido)
        ev->ignore();
    else
        QDialog::closeEvent(ev);
}
