#pragma once
// The vocabulary that describes a table (Esquema): column types, where a column's value comes
// from, columns with their text sizes, display labels and masks, and a table as its columns and
// key. The bottom of the data layer: the engines (data/motor.h) turn a column type into SQL, the
// evaluation header's field list (data/cabecalho_avaliacao.h) and the database (data/database.h,
// which lists the program's six tables) are written with it.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Esquema
{
enum class Tipo {
    Inteiro,   // INTEGER
    Inteiro16, // INTEGER; shown and filtered as text (the age)
    Real,      // REAL
    Texto,     // TEXT of at most `tamanho` characters
    Data,      // TEXT "YYYY-MM-DD"
};

// Where the value of a column comes from: stored in the table, or looked up in the person
// (by the row's Avaliado) or group (by the row's Grupo) table.
enum class Origem { Tabela, Avaliado, Grupo };

struct Coluna {
    QString nome;
    Tipo tipo = Tipo::Inteiro;
    int tamanho = 0; // texts: most characters stored
    QString rotulo;  // display label; the name when the table gives none
    QString formato; // display mask ("##0.0"); empty: general number text
    bool oculta = false;
    Origem origem = Origem::Tabela;
    QString campoOrigem;                // lookups: the column of the person or group table shown
    QString (*exibicao)(int) = nullptr; // integer columns shown as a text of their own

    bool armazenada() const { return origem == Origem::Tabela; }
};

struct Tabela {
    QString nome;          // SQL name ("avmestre")
    QList<Coluna> colunas; // field order; for avmestre the lookups are listed in their places
    QStringList chave;     // primary key, which is also the row order

    QString objeto() const { return nome.toUpper(); } // name used in messages: "AVMESTRE"
    int indice(const QString &coluna) const;          // -1 when there is no such column
    const Coluna &coluna(const QString &nome) const;  // must exist
    QStringList colunasArmazenadas() const;
};

// Column descriptions, for the lists of the tables: a stored integer, real number, text of at
// most `tamanho` characters or date ("dd/mm/yyyy" shown); then the same column hidden, looked
// up by the row in the person or group table (`campoOrigem` shown), or shown through a text of
// its own.
Coluna inteiro(const char *nome, const QString &formato = {}, const QString &rotulo = {});
Coluna real(const char *nome, const QString &formato = {}, const QString &rotulo = {});
Coluna texto(const char *nome, int tamanho, const QString &rotulo = {});
Coluna data(const char *nome);
Coluna oculta(Coluna c);
Coluna consulta(Coluna c, Origem origem, const char *campoOrigem);
Coluna exibida(Coluna c, QString (*exibicao)(int));

// Display text of a column value: numbers through the column's mask with the decimal comma
// (no mask: general number text), dates "dd/mm/yyyy", texts as they are; empty for null.
QString textoExibicao(const Coluna &c, const QVariant &valor);

// A text cut to the column's size, as it is stored.
QString ajustarTexto(const Coluna &c, const QString &texto);
} // namespace Esquema
