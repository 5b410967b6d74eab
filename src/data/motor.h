#pragma once
// The database engine (Motor): the embedded SQLite file of one station, or a PostgreSQL server
// that several stations share. Every statement that is not the same on both engines (column
// types, the mark that says a database is ours and its layout version, the column list of a
// table, compaction, the code of a duplicate key, the server's version) is written here once;
// everything else in the data module is SQL that both engines run as it stands.
//
// On SQLite the mark is in the file header (application id, user_version); on PostgreSQL it is
// the one-row table ventrix_esquema beside the six tables.
//
// EnderecoServidor is where a server is: host (a name, an address or the folder of a local
// socket), port, database and user. It never holds a password: libpq finds one in ~/.pgpass or
// PGPASSFILE by itself.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <optional>

namespace Esquema
{
enum class Tipo;
}

enum class Motor { SQLite, PostgreSQL };

struct EnderecoServidor {
    static constexpr int PortaPadrao = 5432;
    QString host;
    int porta = PortaPadrao;
    QString banco;
    QString usuario;

    // "postgresql://user@host:port/db" (port and user optional; parts percent-encoded, so a
    // local socket folder as host is "%2Fvar%2Frun%2Fpostgresql"). A password in the address is
    // refused so that it never reaches a command line, a log or the settings. Nothing and a
    // message when the text is no such address.
    static std::optional<EnderecoServidor> deUrl(const QString &url, QString *erro);
    QString descricao() const; // "user@host:port/db", for messages
    static bool portaValida(int porta) { return porta >= 1 && porta <= 65535; }
    // What makes the address unusable (no host, no database, a port outside 1..65535), in
    // Portuguese; empty when it can be tried.
    QString problema() const;
};

namespace Motores
{
QString driver(Motor m); // Qt's driver: "QSQLITE", "QPSQL"
QString nome(Motor m);   // "SQLite", "PostgreSQL"
Motor deConexao(const QSqlDatabase &db);

// The column type of a stored column; `tamanho` is the text size.
QString tipoColuna(Motor m, Esquema::Tipo t, int tamanho);
// What follows the key of a table with a composite key (SQLite keeps those rows in key order).
QString sufixoChaveComposta(Motor m);

// Statements that mark a new, empty database as ours with the given layout version.
QStringList sqlMarcar(Motor m, qint32 idAplicacao, int versao);
// One row, one value: the layout version of a database marked as ours (no row: not ours).
QString sqlVersao(Motor m, qint32 idAplicacao);
// One row, one value: how many tables the database holds (PostgreSQL: in its current schema).
QString sqlContarTabelas(Motor m);
// The column names of the table named by the one bound value.
QString sqlColunas(Motor m);
// Reclaims the space of deleted rows; empty when the engine does that by itself (the server's
// autovacuum, which never locks the other stations out).
QString sqlCompactar(Motor m);
// One row, one value: the engine's version text.
QString sqlVersaoMotor(Motor m);
// The first statement of a transaction that numbers a new evaluation (or repairs what a save left
// behind): stations doing that at the same moment go one after the other, each until its
// transaction ends. Empty on SQLite, where one program holds the file and writes one transaction
// at a time.
QString sqlSerializarNumeracao(Motor m, qint32 idAplicacao);
// What follows a SELECT of the row a transaction is about to change or delete, so that no other
// station changes it before the transaction ends; empty on SQLite (one program per file).
QString sufixoTravarLinha(Motor m);

// The error is a duplicate primary key.
bool violacaoChave(Motor m, const QSqlError &e);
// The reason of a failed statement or open in Portuguese, for the operator: from SQLite's result
// code or a server's SQLSTATE (the driver's own text, in English, goes to the log).
QString textoErro(const QSqlError &e);
// A failed connection to a server that asked for a password: none was found (libpq's
// "no password supplied") or the one given was refused.
bool senhaExigida(const QSqlError &erroConexao);
} // namespace Motores
