#pragma once
// The evaluation browser's selection criteria and the record filter that applies them to the
// rows of the evaluation view.
//
// A criterion is a pair name=value. The name is "avMestre" followed by a field of the evaluation
// view ("avMestreIdade", "avMestreNomeAval"); the value is one operator digit followed by the
// operand, upper case and trimmed ("2SILVA": contains SILVA). One criterion per field; a row is
// shown when all of them hold.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct AvMestreLinha;

enum class OperadorCriterio {
    IgualA = 0,       // "Igual a"
    IniciaCom = 1,    // "Inicia com"
    Contem = 2,       // "Contem"
    MaiorOuIgual = 3, // "Maior ou Igual que"
    MenorOuIgual = 4, // "Menor ou Igual que"
};

// The operator captions in digit order, as the criterion dialog lists them.
QStringList legendasOperadores();
// "avMestre" + field name.
QString nomeCriterio(const QString &campo);
// The stored value: the operator digit followed by the operand in upper case, trimmed.
QString valorCriterio(OperadorCriterio operador, const QString &operando);

// Ordered name=value list; names compare case-insensitively.
class ListaCriterios
{
public:
    bool isEmpty() const { return m_itens.isEmpty(); }
    int count() const { return int(m_itens.size()); }
    bool contains(const QString &nome) const { return indice(nome) >= 0; }
    QString value(const QString &nome) const; // empty when absent
    // Replaces the pair of that name, or appends one.
    void setValue(const QString &nome, const QString &valor);
    void remove(const QString &nome);
    void clear() { m_itens.clear(); }
    const QList<QPair<QString, QString>> &itens() const { return m_itens; }

private:
    int indice(const QString &nome) const;
    QList<QPair<QString, QString>> m_itens;
};

// The record filter: true when the row is to be shown. Visits the fields of the row in field
// order and evaluates each field's criterion:
// - person and group columns (lookups): their shown text, empty when the person or group does
//   not exist; equal or starts with ignoring case, contains in the upper-cased text, >= and <= in
//   plain character order;
// - integer and floating columns: the operand must be a number; equal, >= and <= on the value,
//   starts with (case-sensitive, trimmed) and contains on the display text;
// - the date: equal (same day), >= and <= need a date "dd/mm/yyyy"; starts with and contains on
//   the display text;
// - text columns and the age: on the display text, as for the lookups (so an age of 4 passes
//   "Maior ou Igual que" 30, text "4" >= "30").
// An operand that does not convert (or an operator digit outside 0..4) removes that criterion
// from the list and ends the row's evaluation at once with the result as it stood. Once false
// the result stays false, but the later criteria are still visited.
bool avMestreFilterRecord(const AvMestreLinha &linha, ListaCriterios &criterios);
