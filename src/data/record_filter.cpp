#include "data/record_filter.h"

#include "core/data_hora.h"
#include "core/format.h"
#include "data/esquema.h"
#include "data/linhas.h"

#include <QHash>
#include <QVarLengthArray>
#include <algorithm>
#include <optional>

QStringList legendasOperadores()
{
    return {QStringLiteral("Igual a"), QStringLiteral("Inicia com"), QStringLiteral("Contem"),
            QStringLiteral("Maior ou Igual que"), QStringLiteral("Menor ou Igual que")};
}

QString nomeCriterio(const QString &campo)
{
    return QStringLiteral("avMestre") + campo;
}

QString valorCriterio(OperadorCriterio operador, const QString &operando)
{
    return QString::number(int(operador)) + operando.trimmed().toUpper();
}

int ListaCriterios::indice(const QString &nome) const
{
    for (int i = 0; i < m_itens.size(); ++i)
        if (m_itens[i].first.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ListaCriterios::value(const QString &nome) const
{
    const int i = indice(nome);
    return i < 0 ? QString() : m_itens[i].second;
}

void ListaCriterios::setValue(const QString &nome, const QString &valor)
{
    const int i = indice(nome);
    if (i < 0)
        m_itens.append({nome, valor});
    else
        m_itens[i].second = valor;
}

void ListaCriterios::remove(const QString &nome)
{
    const int i = indice(nome);
    if (i >= 0)
        m_itens.removeAt(i);
}

namespace
{
using Op = OperadorCriterio;

// Texts: equal and starts-with ignore case, contains looks in the upper-cased text (the operand
// is stored upper case), the orderings are plain character order.
bool compararTexto(const QString &texto, Op op, const QString &operando)
{
    switch (op) {
    case Op::IgualA:
        return texto.compare(operando, Qt::CaseInsensitive) == 0;
    case Op::IniciaCom:
        return texto.left(operando.size()).compare(operando, Qt::CaseInsensitive) == 0;
    case Op::Contem:
        return texto.toUpper().contains(operando);
    case Op::MaiorOuIgual:
        return texto >= operando;
    case Op::MenorOuIgual:
        return texto <= operando;
    }
    return false;
}

// Numbers and dates: equal and the orderings on the value, starts-with (case-sensitive, on the
// trimmed text) and contains on the display text.
template <class T>
bool compararValor(T valor, T alvo, Op op, const QString &exibicao, const QString &operando)
{
    switch (op) {
    case Op::IgualA:
        return valor == alvo;
    case Op::IniciaCom:
        return exibicao.trimmed().startsWith(operando);
    case Op::Contem:
        return exibicao.contains(operando);
    case Op::MaiorOuIgual:
        return valor >= alvo;
    case Op::MenorOuIgual:
        return valor <= alvo;
    }
    return false;
}

// nullopt: the operand does not convert for this column.
std::optional<bool> avaliar(const AvMestreLinha &linha, int i, Op op, const QString &operando)
{
    const Esquema::Coluna &c = AvMestreLinha::tabela().colunas[i];
    // The display text only where a comparison reads it.
    const bool porTexto =
        !c.armazenada() || c.tipo == Esquema::Tipo::Texto || c.tipo == Esquema::Tipo::Inteiro16;
    const QString exibicao =
        porTexto || op == Op::IniciaCom || op == Op::Contem ? linha.textoExibicao(i) : QString();
    if (!c.armazenada())
        return compararTexto(exibicao, op, operando);
    switch (c.tipo) {
    case Esquema::Tipo::Inteiro: {
        const std::optional<int> alvo = Formato::lerInteiro(operando);
        if (!alvo)
            return std::nullopt;
        return compararValor<qint64>(linha.valor(i).toLongLong(), *alvo, op, exibicao, operando);
    }
    case Esquema::Tipo::Real: {
        const std::optional<double> alvo = Formato::lerNumero(operando);
        if (!alvo)
            return std::nullopt;
        return compararValor(linha.valor(i).toDouble(), *alvo, op, exibicao, operando);
    }
    case Esquema::Tipo::Data: {
        // An empty date counts as day 0, as a blank date field reads.
        const double dia = deData(linha.valor(i).toDate());
        if (op == Op::IniciaCom || op == Op::Contem)
            return compararValor(dia, 0.0, op, exibicao, operando);
        const std::optional<QDate> alvo = Formato::lerData(operando);
        if (!alvo)
            return std::nullopt;
        return compararValor(dia, deData(*alvo), op, exibicao, operando);
    }
    case Esquema::Tipo::Inteiro16:
    case Esquema::Tipo::Texto:
        break;
    }
    return compararTexto(exibicao, op, operando);
}

// Column of the view a criterion name refers to; -1 for a name that is no field of the view.
int colunaDoCriterio(const QString &nome)
{
    static const QHash<QString, int> indices = [] {
        QHash<QString, int> r;
        const QList<Esquema::Coluna> &colunas = AvMestreLinha::tabela().colunas;
        for (int i = 0; i < colunas.size(); ++i)
            r.insert(nomeCriterio(colunas[i].nome).toLower(), i);
        return r;
    }();
    return indices.value(nome.toLower(), -1);
}
} // namespace

bool avMestreFilterRecord(const AvMestreLinha &linha, ListaCriterios &criterios)
{
    bool resultado = true;
    if (criterios.isEmpty())
        return resultado;
    // The fields are visited in field order; only those with a criterion matter, so the
    // criteria are put in that order (at most one per field).
    struct Visita {
        int coluna;
        QString nome;
        QString valor;
    };
    QVarLengthArray<Visita, 8> visitas;
    for (const auto &[nome, valor] : criterios.itens()) {
        const int coluna = colunaDoCriterio(nome);
        if (coluna >= 0)
            visitas.append({coluna, nome, valor});
    }
    std::sort(visitas.begin(), visitas.end(),
              [](const Visita &a, const Visita &b) { return a.coluna < b.coluna; });
    for (const Visita &v : visitas) {
        const int digito = v.valor.isEmpty() ? -1 : v.valor.at(0).digitValue();
        std::optional<bool> aceito;
        if (digito >= int(Op::IgualA) && digito <= int(Op::MenorOuIgual))
            aceito = avaliar(linha, v.coluna, Op(digito), v.valor.mid(1));
        if (!aceito) {
            criterios.remove(v.nome);
            return resultado;
        }
        resultado = resultado && *aceito;
    }
    return resultado;
}
