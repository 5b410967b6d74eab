#pragma once
// The pieces of the browser's two grids: the row indicator at their left (an arrow on the
// current row), the samples grid's title row with two centred title lines per column, and the
// grid itself with its keyboard rules.
#include <QHeaderView>
#include <QTableView>

// The row indicator: a narrow column that marks the current row with an arrow.
class IndicadorLinha : public QHeaderView
{
    Q_OBJECT
public:
    explicit IndicadorLinha(QWidget *parent = nullptr);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};

// The samples grid's title row: 34 pixels high; for each column both title lines (the model's
// DisplayRole and ModeloAmostras::PapelTitulo2), each centred in the column, the first 2 and the
// second 16 pixels below the top. The grid's own title text is not drawn.
class CabecalhoDuasLinhas : public QHeaderView
{
    Q_OBJECT
public:
    static constexpr int Altura = 34;
    static constexpr int TopoLinha1 = 2;
    static constexpr int TopoLinha2 = 16;

    explicit CabecalhoDuasLinhas(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};

// A read-only grid with whole-row selection, row and column lines and the row indicator.
class GradeConsulta : public QTableView
{
    Q_OBJECT
public:
    explicit GradeConsulta(QWidget *parent = nullptr);
    // The row that holds the cursor (-1 for none).
    int linhaAtual() const;
    void irParaLinha(int linha);
    void setModel(QAbstractItemModel *model) override;
};

// The samples grid: Delete and Insert do nothing; Enter acts as the Down arrow; Down (or Enter)
// on the last sample stays there, so no new sample row can ever be started.
class GradeAmostras : public GradeConsulta
{
    Q_OBJECT
public:
    explicit GradeAmostras(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *ev) override;
};
