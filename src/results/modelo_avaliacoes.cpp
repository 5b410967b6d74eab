/*
 * Keeps every evaluation row in m_linhas and shows only those whose indices filtrar puts in
 * m_visiveis. Each grid column maps to a position in the evaluation view's field list through a
 * lookup computed once by field name, so titles, alignment and display texts all read the view's
 * description at that position. Every change (load, new criteria, replaced or removed row)
 * rebuilds the shown list inside a model reset, so views never hold indices into rows that moved.
 * The criteria list is held by reference and read again on each filter and each background query.
 */
#include "results/modelo_avaliacoes.h"

#include <QBrush>
#include <array>

namespace
{
constexpr std::array<const char *, ModeloAvaliacoes::NumColunas> Campos = {
    "Avaliacao", "NomeAval",  "Apelido",       "Modalidade",  "Posicao", "NomeGrupo",
    "Temporada", "TipoTeste", "TipoErgometro", "AquisicaoFC", "Data",    "Idade",
    "Sexo",      "Peso",      "Altura",        "FCRepouso",   "Gordura", "Individuo",
    "FCLimiar",  "VO2Maximo", "Avaliador",     "Obs"};

// Position of each grid column in the evaluation view's field list.
const std::array<int, ModeloAvaliacoes::NumColunas> &indicesNaVisao()
{
    // Built on the first call from the field names above; every later call returns the same array.
    static const std::array<int, ModeloAvaliacoes::NumColunas> indices = [] {
        std::array<int, ModeloAvaliacoes::NumColunas> r{};
        for (int c = 0; c < ModeloAvaliacoes::NumColunas; ++c)
            r[c] = AvMestreLinha::tabela().indice(QString::fromLatin1(Campos[c]));
        return r;
    }();
    return indices;
}

const Esquema::Coluna &colunaDaVisao(int coluna)
{
    return AvMestreLinha::tabela().colunas[indicesNaVisao()[coluna]];
}

// Numbers stand at the right, texts at the left; the date and the sex are centred.
Qt::Alignment alinhamento(int coluna)
{
    const Esquema::Coluna &c = colunaDaVisao(coluna);
    // Checked by name before the type, so the date is centred although Data-typed fields otherwise
    // go left.
    if (c.nome == QLatin1String("Data") || c.nome == QLatin1String("Sexo"))
        return Qt::AlignCenter;
    if (c.tipo == Esquema::Tipo::Texto || c.tipo == Esquema::Tipo::Data)
        return Qt::AlignLeft | Qt::AlignVCenter;
    return Qt::AlignRight | Qt::AlignVCenter;
}
} // namespace

ModeloAvaliacoes::ModeloAvaliacoes(ListaCriterios &criterios, QObject *parent)
    : QAbstractTableModel(parent), m_criterios(criterios)
{
}

bool ModeloAvaliacoes::carregar(const TfrmDM &dm)
{
    QList<AvMestreLinha> linhas = dm.todasAvaliacoes();
    // A failed read leaves the model empty rather than showing a partial list.
    const bool ok = dm.ultimoErro().isEmpty();
    definirLinhas(ok ? std::move(linhas) : QList<AvMestreLinha>());
    return ok;
}

void ModeloAvaliacoes::definirLinhas(QList<AvMestreLinha> linhas)
{
    beginResetModel();
    m_linhas = std::move(linhas);
    // Filtering inside the reset keeps the row count the views see consistent with the new rows.
    m_visiveis = filtrar();
    endResetModel();
}

void ModeloAvaliacoes::aplicarCriterios()
{
    beginResetModel();
    m_visiveis = filtrar();
    endResetModel();
}

QList<int> ModeloAvaliacoes::filtrar()
{
    QList<int> r;
    r.reserve(m_linhas.size());
    // Walking m_linhas in order keeps the shown rows in the kept rows' order.
    for (int i = 0; i < m_linhas.size(); ++i)
        if (avMestreFilterRecord(m_linhas[i], m_criterios))
            r.append(i);
    return r;
}

QString ModeloAvaliacoes::campo(int coluna)
{
    return coluna >= 0 && coluna < NumColunas ? QString::fromLatin1(Campos[coluna]) : QString();
}

QString ModeloAvaliacoes::titulo(int coluna)
{
    if (coluna < 0 || coluna >= NumColunas)
        return {};
    const Esquema::Coluna &c = colunaDaVisao(coluna);
    // Falls back to the field name when the view gives the field no label.
    return c.rotulo.isEmpty() ? c.nome : c.rotulo;
}

int ModeloAvaliacoes::colunaDoCampo(const QString &nome)
{
    for (int c = 0; c < NumColunas; ++c)
        if (nome.compare(QLatin1String(Campos[c]), Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

const AvMestreLinha *ModeloAvaliacoes::avaliacao(int linha) const
{
    if (linha < 0 || linha >= m_visiveis.size())
        return nullptr;
    // Translates a shown row into its kept row; the pointer refers into m_linhas and is only good
    // until a later change to that list.
    return &m_linhas[m_visiveis[linha]];
}

int ModeloAvaliacoes::linhaDaAvaliacao(int numero) const
{
    // Linear search over the shown rows only; a kept but filtered-out evaluation gives -1.
    for (int i = 0; i < m_visiveis.size(); ++i)
        if (m_linhas[m_visiveis[i]].Avaliacao == numero)
            return i;
    return -1;
}

void ModeloAvaliacoes::substituirAvaliacao(const AvMestreLinha &linha)
{
    // Only the first row with that number is replaced; an unknown number changes no row, yet the
    // list is still filtered again.
    for (AvMestreLinha &l : m_linhas)
        if (l.Avaliacao == linha.Avaliacao) {
            l = linha;
            break;
        }
    // The new values may pass or fail the criteria; filtering the kept rows tells.
    aplicarCriterios();
}

void ModeloAvaliacoes::removerAvaliacao(int numero)
{
    // An unknown number leaves the model as it is, with no reset.
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_linhas[i].Avaliacao == numero) {
            beginResetModel();
            m_linhas.removeAt(i);
            m_visiveis = filtrar();
            endResetModel();
            return;
        }
}

int ModeloAvaliacoes::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visiveis.size());
}

int ModeloAvaliacoes::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : NumColunas;
}

bool ModeloAvaliacoes::colunaMarcada(int coluna) const
{
    // With no criteria nothing is marked, not even column 0; with any criterion column 0 is always
    // marked, as the sign that the list is filtered.
    if (m_criterios.isEmpty())
        return false;
    return coluna == 0 || m_criterios.contains(nomeCriterio(campo(coluna)));
}

QVariant ModeloAvaliacoes::data(const QModelIndex &index, int role) const
{
    const AvMestreLinha *linha = avaliacao(index.row());
    if (!linha || index.column() < 0 || index.column() >= NumColunas)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // The grid column is turned into the view's field position before asking the row for its
        // text.
        return linha->textoExibicao(indicesNaVisao()[index.column()]);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alinhamento(index.column()));
    case Qt::BackgroundRole:
        if (colunaMarcada(index.column()))
            return QBrush(corCriterio());
        return {};
    default:
        return {};
    }
}

QVariant ModeloAvaliacoes::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return titulo(section);
    if (role == Qt::TextAlignmentRole && section >= 0 && section < NumColunas)
        return QVariant::fromValue(alinhamento(section));
    return {};
}
