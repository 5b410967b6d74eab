#include "results/modelo_amostras.h"

#include <array>

namespace
{
enum class Visivel { Nunca, Sempre, Ciclo, Esteira };

// Column k shows the sample field of quantity code k - 1 (column 2 = Carga, code 1; see
// codigo()); columns 0 and 1 show SeqAmostra and TempoTotal.
struct ColunaAmostra {
    const char *titulo1;
    const char *titulo2; // the load's second line depends on the ergometer (see titulo2)
    Visivel visivel;
};

// The title texts are literal, including the blank in front of " FC" and the two blanks of
// "%  FC Reserva".
const std::array<ColunaAmostra, ModeloAmostras::NumColunas> Colunas = {{
    {"Seq.", "", Visivel::Nunca},
    {"Tempo", "(min)", Visivel::Sempre},
    {"Carga", "", Visivel::Sempre},
    {"Carga", "(kgfm)", Visivel::Ciclo},
    {"Inclinação", "(%)", Visivel::Esteira},
    {"Dist. Percorrida", "na Amostra (m)", Visivel::Esteira},
    {"Dist. Percorrida", "na Esteira (m)", Visivel::Esteira},
    {"Velocidade", "(m/s)", Visivel::Esteira},
    {"Tempo no Km", "(min)", Visivel::Esteira},
    {"VE", "(l/min)", Visivel::Sempre},
    {"Dif. VE", "(l/min)", Visivel::Sempre},
    {"VE Média Min.", "", Visivel::Sempre},
    {"VE4", "", Visivel::Sempre},
    {"Dif. VE4", "", Visivel::Sempre},
    {" FC", "(bpm)", Visivel::Sempre},
    {"Dif. FC", "(bpm)", Visivel::Sempre},
    {"% FC Máxima", "do Teste (%)", Visivel::Sempre},
    {"VO2 Rel. Carga", "(ml.kg.min-1)", Visivel::Sempre},
    {"% VO2", "pela FC (%)", Visivel::Sempre},
    {"VO2 Rel. % de FC", "(ml.kg.min-1)", Visivel::Sempre},
    {"VO2 Absoluto", "(l.min-1)", Visivel::Sempre},
    {"Gasto Energético", "(kcal)", Visivel::Sempre},
    {"VO2 da Massa Magra", "(ml.kgmm.min-1)", Visivel::Sempre},
    {"VE/VO2", "", Visivel::Sempre},
    {"VE4/VO2", "", Visivel::Sempre},
    {"R", "", Visivel::Sempre},
    {"MET", "", Visivel::Sempre},
    {"% Glicogênio", "(%)", Visivel::Sempre},
    {"% Gordura", "(%)", Visivel::Sempre},
    {"%  FC Reserva", "Teste (%)", Visivel::Sempre},
    {"% FC Máxima", "Idade (%)", Visivel::Sempre},
    {"% FC Reserva", "Idade (%)", Visivel::Sempre},
    {"% FC Limiar", "(%)", Visivel::Sempre},
}};

bool colunaValida(int coluna)
{
    return coluna >= 0 && coluna < ModeloAmostras::NumColunas;
}
} // namespace

ModeloAmostras::ModeloAmostras(QObject *parent) : QAbstractTableModel(parent) {}

bool ModeloAmostras::carregar(const TfrmDM &dm, int avaliacao, bool ciclo)
{
    QList<TAmostra> amostras = avaliacao > 0 ? dm.amostras(avaliacao) : QList<TAmostra>();
    const bool ok = avaliacao <= 0 || dm.ultimoErro().isEmpty();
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
    if (!colunaValida(coluna))
        return -1;
    if (coluna == ColunaSeq)
        return 0;
    return coluna == ColunaTempo ? CodigoUltimoCampo : coluna - 1;
}

QString ModeloAmostras::campo(int coluna)
{
    return NomeCampoAmostra(codigo(coluna));
}

QString ModeloAmostras::titulo1(int coluna)
{
    return colunaValida(coluna) ? QString::fromUtf8(Colunas[coluna].titulo1) : QString();
}

QString ModeloAmostras::titulo2(int coluna, bool ciclo)
{
    if (coluna == ColunaCarga)
        return ciclo ? QStringLiteral("(W)") : QStringLiteral("(Km/h)");
    return colunaValida(coluna) ? QString::fromUtf8(Colunas[coluna].titulo2) : QString();
}

bool ModeloAmostras::colunaVisivel(int coluna, bool ciclo)
{
    if (!colunaValida(coluna))
        return false;
    switch (Colunas[coluna].visivel) {
    case Visivel::Nunca:
        return false;
    case Visivel::Sempre:
        return true;
    case Visivel::Ciclo:
        return ciclo;
    case Visivel::Esteira:
        return !ciclo;
    }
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
    if (index.row() < 0 || index.row() >= m_amostras.size() || !colunaValida(index.column()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return textoExibicaoAmostra(m_amostras[index.row()], campo(index.column()));
    case Qt::TextAlignmentRole:
        // The time shows centred as minutes:seconds; every other field is a number.
        return QVariant::fromValue(index.column() == ColunaTempo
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
    if (role == PapelTitulo2)
        return titulo2(section, m_ciclo);
    return {};
}
