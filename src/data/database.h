#pragma once
// Two concepts of the database layer, below the data module (TfrmDM, data/data_module.h) that
// offers the table operations:
// - BancoDados, the database file: one SQLite file "ventrix.db" in the data folder with the six
//   tables of the program. It owns the connection and the folder lock that makes one running
//   program the only user of the file, and knows the file's name, layout version and marks.
// - Esquema's six tables: their columns, types, text sizes, display labels and display masks,
//   written in the vocabulary of data/esquema.h (the evaluation view's columns come from the
//   evaluation header's field list, the samples' from the sample quantities' list).
//
// Below it: the table vocabulary (data/esquema.h), the engines (data/motor.h), the field lists
// and row types; above it: the rows' SQL (data/linhas_sql.h) and the data module.
//
// File rules:
// - A missing file is created with the whole schema and group 0 "INDIVIDUAL". It is built under
//   a temporary name and renamed into place, so a half-created file never carries the real name.
// - An existing file is used only when its header says it is ours (SQLite magic and our
//   application id); anything else is refused and never written to, not even opened by SQLite.
// - The schema version is kept in the file (PRAGMA user_version); a file of a newer layout is
//   refused.
// - Journal mode DELETE (the file alone is the whole database once closed, which backup and
//   restore rely on) and synchronous FULL (a committed transaction is on disk).
// - The file and its journal are used only when they are regular files: a FIFO, a device or a
//   folder of that name is refused before anything opens it (opening a FIFO never returns).
// - A save cut off by a kill or a power cut leaves its journal ("hot"): SQLite rolls the save
//   back when it next opens the file for writing. A read-only open cannot do that, so it is
//   refused with Falha::GravacaoInterrompida and the file is left as it is.
#include "data/esquema.h"
#include "data/folder_lock.h"
#include "data/motor.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>

class QLockFile;

// Display texts of three integer columns.
// avdados.TempoTotal: seconds as "mm:ss" ("%2.2d:%2.2d"; 75 -> "01:15", 6000 -> "100:00").
QString avDadosTempoTotalGetText(int segundos);
// protocolos.TipoErgometro: 1 "CICLO", 2 "ESTEIRA", anything else empty.
QString ProtocolosTipoErgometroGetText(int tipo);
// protocolos.TipoEstagio: 1 "Regular", 2 "Irregular", anything else empty.
QString ProtocolosTipoEstagioGetText(int tipo);

namespace Esquema
{
// The six tables, in the order they are opened: avaliados, grupos, avmestre, avdados,
// protocolos, protocolostabs.
const QList<Tabela> &tabelas();
const Tabela &tabela(const QString &nome); // by SQL name; must exist

// CREATE TABLE statement of the stored columns, in the engine's types.
QString sqlCriacao(const Tabela &t, Motor motor = Motor::SQLite);
} // namespace Esquema

// The database file of a data folder.
class BancoDados
{
public:
    static inline const QString NomeArquivo = QStringLiteral("ventrix.db");
    // Lock file beside the database: held by the program that uses the folder.
    static inline const QString NomeTrava = QStringLiteral("ventrix.db.lock");
    // Layout version written into the file (also the number of the backup marker).
    static constexpr int VersaoEsquema = 7000;
    // Marks a SQLite file as one of ours ("VNTX").
    static constexpr qint32 IdAplicacao = 0x564E5458;

    // The program's data folder: the per-user application data folder of "Tavrel"/"Ventrix60".
    static QString pastaDadosPadrao();

    // True when the file starts with the SQLite header and carries our application id. The header
    // is read as plain bytes, so a foreign file is never handed to SQLite; otherwise *motivo says
    // why.
    static bool arquivoEhNosso(const QString &arquivo, QString *motivo);
    // Qt's PostgreSQL driver is missing: a server cannot be used on this computer.
    static inline const QString MensagemSemDriverPostgres =
        QStringLiteral("O suporte a PostgreSQL (driver QPSQL) não está instalado.");
    // A consistent copy of the database open on `db` at `destino`, which must not exist (VACUUM
    // INTO: one read transaction, so writers of other connections never show half in the copy).
    // Backups and restores are of the local file; a server's data is copied with its own tools.
    // (Two lines: message boxes keep a message's lines as they are.)
    static inline const QString MensagemCopiaSoLocal = QStringLiteral(
        "A cópia de segurança e a restauração valem para o banco de dados local;\nos dados do "
        "servidor PostgreSQL são copiados com as ferramentas do próprio servidor (pg_dump).");
    static bool copiarConsistente(const QSqlDatabase &db, const QString &destino, QString *erro);

    enum class Falha {
        Nenhuma,
        Sessao, // the data folder cannot be created or SQLite is not available
        EmUso,  // another running program holds the folder
        Trava,  // the folder's lock file cannot be taken for another reason (see erro())
        Tabela, // the file or one of its tables cannot be used (see tabelaFalha)
        // Read-only open only: the last save was cut off and must be rolled back first, which
        // the program does when it opens the file.
        GravacaoInterrompida,
        Servidor, // the PostgreSQL server cannot be reached or refuses the login (see erro())
        // The server asks a password that libpq did not find (~/.pgpass, PGPASSFILE) or refused
        // the one given (see erro()).
        Senha,
        // Qt's driver for the server's engine is not installed (see erro()): no attempt to
        // connect was made.
        SemDriver,
    };

    BancoDados();
    ~BancoDados();
    BancoDados(const BancoDados &) = delete;
    BancoDados &operator=(const BancoDados &) = delete;

    // Takes the folder lock, creates the file when missing, checks that it is ours and that
    // every table has its columns. Read-only: nothing is written to an existing file (used by
    // checks). On failure see falha(), tabelaFalha() and erro().
    bool abrir(const QString &pasta, bool somenteLeitura = false);
    // Connects to a database on a PostgreSQL server instead of a folder's file (no folder lock:
    // the server serialises the stations' transactions). An empty database receives the six
    // tables, our mark and group 0 in one transaction; a database that holds anything else and
    // lacks our mark is refused and never altered. On failure see falha() and erro().
    // `senha` is one the operator typed (kept by the connection only, never written anywhere);
    // empty: libpq finds one in ~/.pgpass or PGPASSFILE, or the server asks none.
    bool abrirServidor(const EnderecoServidor &servidor, const QString &senha = {});

    // Whether a server answers: connects, reads its version and disconnects, touching no table.
    // Runs on any thread (its own connection, made and removed there); gives up after
    // EsperaTesteServidor seconds without an answer.
    static constexpr int EsperaTesteServidor = 5;
    struct TesteServidor {
        bool conectou = false;
        QString versao;            // "PostgreSQL 15.18" when it connected
        QString erro;              // why not, in Portuguese
        bool senhaExigida = false; // the server asked a password that was not found
    };
    static TesteServidor testarServidor(const EnderecoServidor &servidor);
    Motor motor() const { return m_motor; }
    // The engine and its version ("PostgreSQL 15.18", "SQLite 3.40.1"); empty when unreadable.
    QString versaoMotor() const;
    // Closes the connection; the folder lock is kept (backup and restore work on the closed file
    // while the program still owns the folder).
    void fechar();
    // Closes and gives the folder up.
    void liberar();

    bool aberto() const;
    QString descricao() const; // the file, or the database on its server, for messages
    QSqlDatabase conexao() const;
    QString pasta() const { return m_pasta; }
    QString arquivo() const;
    QString arquivoJornal() const; // SQLite's rollback journal beside the file

    Falha falha() const { return m_falha; }
    QString tabelaFalha() const { return m_tabelaFalha; } // "AVALIADOS"... for Falha::Tabela
    QString erro() const { return m_erro; }               // the reason, in Portuguese

    // The file's size against its header (page size × page count: SQLite reads a missing tail
    // as zeros, so its own check passes over a file cut short), its schema against ours
    // (objetoEstranho), then SQLite's integrity check: {"ok"} for a sound file, else one line per
    // problem.
    QStringList verificarIntegridade() const;
    // What in the file's schema is not exactly what this program creates: a table of another
    // structure, or any index, trigger or view we did not make (an index runs its expressions on
    // every write, a trigger runs statements). Nothing when the schema is ours. SQLite only.
    std::optional<QString> objetoEstranho() const;
    // A journal beside the file holds a save that was cut off (nobody else can be writing it
    // while this object holds the folder).
    bool gravacaoInterrompida() const;
    // Rows of a table of the schema; -1 when it cannot be counted.
    qint64 contarLinhas(const QString &tabela) const;
    int versaoEsquema() const; // the layout version in the database's mark; 0 when unreadable

private:
    ArquivosPasta::Trava travar(const QString &pasta, QString *motivo);
    bool criar(const QString &arquivo);
    bool conectar(bool somenteLeitura);
    bool criarNoServidorVazio(QString *erro);
    bool conferirVersao();
    bool conferirTabelas();
    std::optional<std::pair<QString, QString>> tabelaIncompleta() const; // table, reason
    bool falhar(Falha f, const QString &erro, const QString &tabela = QString());

    Motor m_motor = Motor::SQLite;
    QString m_nomeConexao;
    QString m_descricaoServidor;
    QString m_pasta;
    std::unique_ptr<QLockFile> m_trava;
    Falha m_falha = Falha::Nenhuma;
    QString m_tabelaFalha;
    QString m_erro;
};
