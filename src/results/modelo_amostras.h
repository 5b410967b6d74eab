#pragma once
// The samples grid of the browser as a table model: the samples of the current evaluation in
// sample order, read once when the evaluation becomes current. One column per sample quantity in
// the quantity list's order (SeqAmostra, TempoTotal, Carga, ... PFCLimiar; data/amostra_campos.h),
// each with the list's two title lines. The grid hides SeqAmostra always and the quantities of the
// other ergometer (the kgfm load on a treadmill; incline, both distances, speed and pace on a
// cycle). Nobody types into it.
#include "data/data_module.h"

#include <QAbstractTableModel>
#include <QList>

class ModeloAmostras : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int NumColunas = NumCamposAmostra;
    static constexpr int ColunaSeq = PosicaoCampoAmostra(Amostra::SeqAmostra);
    static constexpr int ColunaTempo = PosicaoCampoAmostra(Amostra::TempoTotal);
    static constexpr int ColunaCarga = PosicaoCampoAmostra(Amostra::Carga);
    static constexpr int ColunaCargaKgfm = PosicaoCampoAmostra(Amostra::CargaKgfm);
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

    // Quantity code of a column's sample field (0 SeqAmostra, 32 TempoTotal, 1 Carga ...); -1
    // outside the columns. `campo` is that field's name. A column of a charted quantity charts
    // that code.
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
