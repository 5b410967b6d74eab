#pragma once
// The samples grid of the browser as a table model: the samples of the current evaluation in
// sample order, read once when the evaluation becomes current. 33 columns, one per sample field
// in stored order (SeqAmostra, TempoTotal, Carga, ... PFCLimiar; see the column list in the
// .cpp), each with two title lines. The grid hides SeqAmostra always, the kgfm load on a
// treadmill and the five treadmill columns (incline, both distances, speed, pace) on a cycle.
// Nobody types into it.
#include "data/data_module.h"

#include <QAbstractTableModel>
#include <QList>

class ModeloAmostras : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int NumColunas = 33;
    static constexpr int ColunaSeq = 0;
    static constexpr int ColunaTempo = 1;
    static constexpr int ColunaCarga = 2;
    static constexpr int ColunaCargaKgfm = 3;
    // The header's second title line (Qt::DisplayRole gives the first).
    static constexpr int PapelTitulo2 = Qt::UserRole + 1;

    explicit ModeloAmostras(QObject *parent = nullptr);

    // Reads the samples of an evaluation (empty for 0). `ciclo`: the evaluation's ergometer is
    // "CICLO" (the load's unit and the visible columns follow it). False when the table cannot
    // be read (the reason is in dm.ultimoErro()); the model is then empty.
    bool carregar(const TfrmDM &dm, int avaliacao, bool ciclo);
    void definirAmostras(QList<TAmostra> amostras, bool ciclo);
    bool ciclo() const { return m_ciclo; }
    const QList<TAmostra> &amostras() const { return m_amostras; }

    // Quantity code of a column's sample field (records.h): 0 SeqAmostra, 32 TempoTotal, and
    // column - 1 from the load on (so the charted variable of column k is k - 1); -1 outside
    // 0..32. `campo` is that field's name.
    static int codigo(int coluna);
    static QString campo(int coluna);
    static QString titulo1(int coluna);
    static QString titulo2(int coluna, bool ciclo); // "(W)" / "(Km/h)" for the load
    static bool colunaVisivel(int coluna, bool ciclo);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<TAmostra> m_amostras;
    bool m_ciclo = true;
};
