/*
 * Serves the samples grid from a copy of one evaluation's samples held in the model. carregar
 * reads them from the data module and hands them to definirAmostras, which replaces the list and
 * the ergometer flag inside a model reset, so attached views query everything again. The static
 * column helpers look up the CamposAmostra entry at the column's position after a range check,
 * giving -1, an empty text or false outside it. data and headerData go through those helpers, so
 * cell text, alignment and titles come from the same field entry.
 */
#include "results/modelo_amostras.h"

namespace
{
bool colunaValida(int coluna)
{
    return coluna >= 0 && coluna < ModeloAmostras::NumColunas;
}
} // namespace

ModeloAmostras::ModeloAmostras(QObject *parent) : QAbstractTableModel(parent) {}

bool ModeloAmostras::carregar(const TfrmDM &dm, int avaliacao, bool ciclo)
{
    // An evaluation number of 0 or below reads nothing, and ok is then true whatever ultimoErro
    // holds, so an error left from an earlier read never fails an empty selection.
    QList<TAmostra> amostras = avaliacao > 0 ? dm.amostras(avaliacao) : QList<TAmostra>();
    const bool ok = avaliacao <= 0 || dm.ultimoErro().isEmpty();
    // On failure the partial list is dropped, so the model is left empty.
    definirAmostras(ok ? std::move(amostras) : QList<TAmostra>(), ciclo);
    return ok;
}

void ModeloAmostras::definirAmostras(QList<TAmostra> amostras, bool ciclo)
{
    beginResetModel();
    m_amostras = std::move(amostras);
    m_ciclo = ciclo;
    endResetModel();
}

int ModeloAmostras::codigo(int coluna)
{
    return colunaValida(coluna) ? int(CamposAmostra[size_t(coluna)].codigo) : -1;
}

QString ModeloAmostras::campo(int coluna)
{
    return NomeCampoAmostra(codigo(coluna));
}

QString ModeloAmostras::titulo1(int coluna)
{
    return colunaValida(coluna) ? QString::fromUtf8(CamposAmostra[size_t(coluna)].grade.titulo1)
                                : QString();
}

QString ModeloAmostras::titulo2(int coluna, bool ciclo)
{
    return colunaValida(coluna) ? CamposAmostra[size_t(coluna)].grade.titulo2.texto(ciclo)
                                : QString();
}

bool ModeloAmostras::colunaVisivel(int coluna, bool ciclo)
{
    if (!colunaValida(coluna))
        return false;
    const CampoAmostra &c = CamposAmostra[size_t(coluna)];
    if (c.grade.oculta)
        return false;
    switch (c.ergometro) {
    case ErgometroAmostra::Todos:
        return true;
    case ErgometroAmostra::Ciclo:
        return ciclo;
    case ErgometroAmostra::Esteira:
        return !ciclo;
    }
    // Reached only for an ergometer value outside the three cases above.
    return false;
}

int ModeloAmostras::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_amostras.size());
}

int ModeloAmostras::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : NumColunas;
}

QVariant ModeloAmostras::data(const QModelIndex &index, int role) const
{
    // Rows outside the kept list and invalid columns give an empty variant for every role.
    if (index.row() < 0 || index.row() >= m_amostras.size() || !colunaValida(index.column()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return textoExibicaoAmostra(m_amostras[index.row()], codigo(index.column()));
    case Qt::TextAlignmentRole:
        // The time shows centred as minutes:seconds; every other field is a number.
        return QVariant::fromValue(CamposAmostra[size_t(index.column())].minutosSegundos
                                       ? Qt::Alignment(Qt::AlignCenter)
                                       : Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant ModeloAmostras::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return titulo1(section);
    // The second title uses m_ciclo from the last load, so the load's unit follows the current
    // evaluation's ergometer.
    if (role == PapelTitulo2)
        return titulo2(section, m_ciclo);
    return {};
}
