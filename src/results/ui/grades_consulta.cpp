/*
 * Draws and drives the browser's grids. IndicadorLinha and CabecalhoDuasLinhas paint each
 * section's styled background through desenharFundo and then draw their own content on top. The
 * indicator asks its parent GradeConsulta for the current row. GradeConsulta::setModel repaints
 * the indicator whenever the current row changes, so the arrow moves with the cursor.
 * GradeAmostras installs the two-line title row and intercepts the keys that would edit or extend
 * the samples.
 */
#include "results/ui/grades_consulta.h"

#include "results/modelo_amostras.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

namespace
{
// Width in pixels; the arrow drawn in it runs from 3 to 8 pixels past the section's left edge.
constexpr int LarguraIndicador = 12;

// The section's frame and background as the style draws them, without any text.
void desenharFundo(const QHeaderView *cabecalho, QPainter *painter, const QRect &rect,
                   int logicalIndex)
{
    QStyleOptionHeader opt;
    opt.initFrom(cabecalho);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.orientation = cabecalho->orientation();
    // No text, sort indicator or selected state is set, so the style draws a plain section on
    // which the caller paints.
    opt.state |= QStyle::State_Raised;
    if (cabecalho->isEnabled())
        opt.state |= QStyle::State_Enabled;
    cabecalho->style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, cabecalho);
}
// A cell with a background of its own (a column under a criterion) keeps it on the selected row
// too, so the mark of a filtered list shows even when a single row is left.
class DelegadoFundo : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // A cell whose model supplies a background drops the selected state, so the style paints
        // that background and not the selection highlight; the row's other cells still show as
        // selected.
        if (index.data(Qt::BackgroundRole).isValid())
            option->state &= ~QStyle::State_Selected;
    }
};
} // namespace

IndicadorLinha::IndicadorLinha(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    // Rows cannot be resized or selected from the indicator.
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setFixedWidth(LarguraIndicador);
}

void IndicadorLinha::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    desenharFundo(this, painter, rect, logicalIndex);
    // The cast gives null for any parent that is not a GradeConsulta; then only the background is
    // drawn.
    const auto *grade = qobject_cast<const GradeConsulta *>(parentWidget());
    if (grade && grade->linhaAtual() == logicalIndex) {
        // A right-pointing triangle, 8 pixels tall and centred on the row, 5 pixels wide.
        const int meio = rect.center().y();
        const int x = rect.left() + 3;
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        painter->drawPolygon(
            QPolygon({QPoint(x, meio - 4), QPoint(x + 5, meio), QPoint(x, meio + 4)}));
    }
    painter->restore();
}

CabecalhoDuasLinhas::CabecalhoDuasLinhas(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setFixedHeight(Altura);
}

QSize CabecalhoDuasLinhas::sizeHint() const
{
    return QSize(QHeaderView::sizeHint().width(), Altura);
}

void CabecalhoDuasLinhas::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    desenharFundo(this, painter, rect, logicalIndex);
    if (model()) {
        // Both lines use the header's font and the palette's button-text colour and are placed by
        // hand, so each one is centred on its own width.
        const QFontMetrics fm(font());
        painter->setPen(palette().color(QPalette::ButtonText));
        const auto linha = [&](const QString &texto, int topo) {
            // Left edge plus the whole part of half the free width; a transparent background.
            const int x = rect.left() + (rect.width() - fm.horizontalAdvance(texto)) / 2;
            // The baseline is top + topo + ascent, so topo is where the text's top lands; a
            // 37-pixel title in a 100-pixel section starts at left + 31.
            painter->drawText(QPoint(x, rect.top() + topo + fm.ascent()), texto);
        };
        linha(model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString(),
              TopoLinha1);
        // The second line comes from the model's custom role; an empty string draws nothing
        // visible.
        linha(model()
                  ->headerData(logicalIndex, Qt::Horizontal, ModeloAmostras::PapelTitulo2)
                  .toString(),
              TopoLinha2);
    }
    painter->restore();
}

GradeConsulta::GradeConsulta(QWidget *parent) : QTableView(parent)
{
    setVerticalHeader(new IndicadorLinha(this));
    setItemDelegate(new DelegadoFundo(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setSortingEnabled(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Rows are the font height plus 4 pixels and can shrink to the font height plus 2.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 2);
}

int GradeConsulta::linhaAtual() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void GradeConsulta::irParaLinha(int linha)
{
    // Rows out of range, which with an empty model is every row, are ignored and the cursor stays
    // where it is.
    if (!model() || linha < 0 || linha >= model()->rowCount())
        return;
    // The cursor keeps its column when that is shown, else it goes to the first shown one.
    int coluna = currentIndex().isValid() ? currentIndex().column() : 0;
    if (isColumnHidden(coluna)) {
        coluna = 0;
        // The search stops at the last column even when that column is hidden too.
        while (coluna < model()->columnCount() - 1 && isColumnHidden(coluna))
            ++coluna;
    }
    setCurrentIndex(model()->index(linha, coluna));
}

void GradeConsulta::setModel(QAbstractItemModel *model)
{
    // The connection must come after QTableView::setModel, which replaces the selection model; a
    // connection made earlier would stay on the old one.
    QTableView::setModel(model);
    // The indicator follows the cursor.
    if (selectionModel())
        connect(selectionModel(), &QItemSelectionModel::currentRowChanged, verticalHeader(),
                [this] { verticalHeader()->viewport()->update(); });
}

GradeAmostras::GradeAmostras(QWidget *parent) : GradeConsulta(parent)
{
    setHorizontalHeader(new CabecalhoDuasLinhas(this));
}

void GradeAmostras::keyPressEvent(QKeyEvent *ev)
{
    const int linhas = model() ? model()->rowCount() : 0;
    // With no model, linhas is 0 and linhaAtual is -1, so naUltima is true and Down does nothing;
    // with rows but no current row, -1 < linhas - 1 and Down goes to row 0.
    const bool naUltima = linhaAtual() >= linhas - 1;
    switch (ev->key()) {
    case Qt::Key_Delete:
    // Swallowed here, before QTableView can act on them.
    case Qt::Key_Insert:
        ev->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        ev->accept();
        if (!naUltima)
            irParaLinha(linhaAtual() + 1);
        viewport()->update();
        return;
    default:
        GradeConsulta::keyPressEvent(ev);
    }
}
