#pragma once
// The evaluations grid of the browser as a table model: the rows of the evaluation view (stored
// columns with the person and group lookups), read from the data module once when the browser
// opens and kept in memory. A change of the selection criteria filters the kept rows again
// (avMestreFilterRecord); it never reads the table. After an edit or a deletion only the row
// concerned changes.
//
// Columns, in order: Avaliacao, NomeAval, Apelido, Modalidade, Posicao, NomeGrupo, Temporada,
// TipoTeste, TipoErgometro, AquisicaoFC, Data, Idade, Sexo, Peso, Altura, FCRepouso, Gordura,
// Individuo, FCLimiar, VO2Maximo, Avaliador, Obs. Titles are the fields' display labels, values
// their display texts; a column whose field has a criterion has the light-yellow background,
// and so has the first column while any criterion is active (the list is filtered).
#include "data/data_module.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>

class ModeloAvaliacoes : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int NumColunas = 22;
    // RGB(255, 255, 206): background of the columns under a criterion.
    static QColor corCriterio() { return QColor(255, 255, 206); }

    // `criterios`: the data module's selection criteria (SelectionCriteria), read for the
    // filter and the colours; the filter removes a criterion whose operand does not convert.
    explicit ModeloAvaliacoes(ListaCriterios &criterios, QObject *parent = nullptr);

    // Reads every evaluation row once. False when the table cannot be read (the reason is in
    // dm.ultimoErro()); the model is then empty.
    bool carregar(const TfrmDM &dm);
    // The rows to keep, in their order (what carregar reads).
    void definirLinhas(QList<AvMestreLinha> linhas);
    // Filters the kept rows again by the criteria.
    void aplicarCriterios();

    // Field and title of a column; empty outside 0..21.
    static QString campo(int coluna);
    static QString titulo(int coluna);
    static int colunaDoCampo(const QString &campo); // -1 for a field that is no column

    // The row shown at `linha` (0-based), null outside the shown rows.
    const AvMestreLinha *avaliacao(int linha) const;
    // Shown row of an evaluation number; -1 when it is not shown.
    int linhaDaAvaliacao(int numero) const;
    int totalLinhas() const { return int(m_linhas.size()); } // kept rows, filtered or not

    // An evaluation stored anew (after an edit): its kept row is replaced and repainted; its
    // place in the filtered list follows the criteria.
    void substituirAvaliacao(const AvMestreLinha &linha);
    // A deleted evaluation leaves the kept rows and the shown list.
    void removerAvaliacao(int numero);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<int> filtrar(); // indices of m_linhas that pass the criteria
    // Light yellow: the column's field has a criterion, or it is the first column and any
    // criterion is active.
    bool colunaMarcada(int coluna) const;

    ListaCriterios &m_criterios;
    QList<AvMestreLinha> m_linhas; // every row, in key order
    QList<int> m_visiveis;         // the shown rows: indices into m_linhas
};
