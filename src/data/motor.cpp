/*
 * Translates between the program's two database engines. It parses and checks a server address,
 * maps each engine to its Qt driver and display name, and returns the engine-specific text for
 * column types, schema marking, version and table queries, locking and compaction. The engine
 * comes from the caller or, for an open connection, from deConexao, and each function branches
 * only on SQLite versus PostgreSQL. Errors are read back through violacaoChave, senhaExigida and
 * textoErro, the last turning a native code into an operator message after logging the driver
 * text. No state is kept beyond function-local static tables and patterns.
 */
#include "data/motor.h"

#include "data/esquema.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

std::optional<EnderecoServidor> EnderecoServidor::deUrl(const QString &texto, QString *erro)
{
    // scheme://[user[:password]@]host[:port]/database, each part percent-encoded (a socket
    // folder as host: "%2Fvar%2Frun%2Fpostgresql").
    static const QRegularExpression forma(
        QStringLiteral("^postgres(?:ql)?://(?:([^@/:?#]*)(:[^@/?#]*)?@)?([^@/"
                       ":?#]+)(?::([0-9]{1,5}))?/([^/?#]+)$"));
    const QRegularExpressionMatch m = forma.match(texto.trimmed());
    if (!m.hasMatch()) {
        *erro = QStringLiteral("Endereço de servidor inválido: use "
                               "postgresql://usuario@servidor:porta/banco.");
        return std::nullopt;
    }
    // Capture 2 keeps its leading colon, so even "op:@db/lab", with an empty password, is
    // non-empty and refused.
    if (!m.captured(2).isEmpty()) {
        *erro = QStringLiteral("A senha não pode fazer parte do endereço do servidor: guarde-a "
                               "no arquivo ~/.pgpass (ou no indicado por PGPASSFILE).");
        return std::nullopt;
    }
    // Decoding happens after matching, so an encoded slash such as "%2F" passes the host pattern,
    // which forbids a literal slash.
    const auto decodificado = [&m](int i) {
        return QUrl::fromPercentEncoding(m.captured(i).toUtf8());
    };
    EnderecoServidor s;
    s.usuario = decodificado(1);
    s.host = decodificado(3);
    // The pattern allows at most five digits, so toInt cannot overflow; "99999" and "0" still
    // parse and are then rejected by portaValida.
    s.porta = m.captured(4).isEmpty() ? PortaPadrao : m.captured(4).toInt();
    s.banco = decodificado(5);
    // The range check runs after the fields are filled, and the message quotes the port exactly as
    // typed.
    if (!portaValida(s.porta)) {
        *erro = QStringLiteral("Porta inválida no endereço do servidor: %1.").arg(m.captured(4));
        return std::nullopt;
    }
    return s;
}

QString EnderecoServidor::descricao() const
{
    // An empty user leaves out the "@", e.g. host "db", port 5432, banco "lab" gives
    // "db:5432/lab".
    const QString quem = usuario.isEmpty() ? QString() : usuario + QLatin1Char('@');
    return QStringLiteral("%1%2:%3/%4").arg(quem, host).arg(porta).arg(banco);
}

QString EnderecoServidor::problema() const
{
    // The checks run in the order host, port, database, so only the first problem is reported, and
    // a whitespace-only host or database counts as empty. The user is never checked, since it may
    // be empty.
    if (host.trimmed().isEmpty())
        return QStringLiteral("Informe o servidor do banco de dados.");
    if (!portaValida(porta))
        return QStringLiteral("A porta do servidor deve ser um número de 1 a 65535.");
    if (banco.trimmed().isEmpty())
        return QStringLiteral("Informe o nome do banco de dados no servidor.");
    return {};
}

namespace Motores
{
QString driver(Motor m)
{
    return m == Motor::PostgreSQL ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
}

QString nome(Motor m)
{
    return m == Motor::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

Motor deConexao(const QSqlDatabase &db)
{
    // Any driver name other than QPSQL is taken as SQLite.
    return db.driverName() == driver(Motor::PostgreSQL) ? Motor::PostgreSQL : Motor::SQLite;
}

QString tipoColuna(Motor m, Esquema::Tipo t, int tamanho)
{
    // Both integer kinds become INTEGER on both engines; texts leave the switch and fall to the
    // size rule below.
    switch (t) {
    case Esquema::Tipo::Inteiro:
    case Esquema::Tipo::Inteiro16:
        return QStringLiteral("INTEGER");
    case Esquema::Tipo::Real:
        return m == Motor::PostgreSQL ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    case Esquema::Tipo::Data:
        // SQLite has no date type: ISO text, which sorts as the days do.
        return m == Motor::PostgreSQL ? QStringLiteral("DATE") : QStringLiteral("TEXT");
    case Esquema::Tipo::Texto:
        break;
    }
    // Only PostgreSQL uses the size, e.g. tamanho 40 gives VARCHAR(40). A size of zero or less, or
    // any size on SQLite, gives unbounded TEXT.
    if (m == Motor::PostgreSQL && tamanho > 0)
        return QStringLiteral("VARCHAR(%1)").arg(tamanho);
    return QStringLiteral("TEXT");
}

QString sufixoChaveComposta(Motor m)
{
    // The leading space lets callers append this directly after the table definition; PostgreSQL
    // gets nothing.
    return m == Motor::SQLite ? QStringLiteral(" WITHOUT ROWID") : QString();
}

QStringList sqlMarcar(Motor m, qint32 idAplicacao, int versao)
{
    if (m == Motor::SQLite)
        return {QStringLiteral("PRAGMA application_id = %1").arg(idAplicacao),
                QStringLiteral("PRAGMA user_version = %1").arg(versao)};
    return {QStringLiteral("CREATE TABLE ventrix_esquema (aplicacao INTEGER PRIMARY KEY NOT NULL, "
                           "versao INTEGER NOT NULL)"),
            QStringLiteral("INSERT INTO ventrix_esquema (aplicacao, versao) VALUES (%1, %2)")
                .arg(idAplicacao)
                .arg(versao)};
}

// The id filters the PostgreSQL row; the SQLite user_version query does not use it.
QString sqlVersao(Motor m, qint32 idAplicacao)
{
    if (m == Motor::SQLite)
        return QStringLiteral("PRAGMA user_version");
    return QStringLiteral("SELECT versao FROM ventrix_esquema WHERE aplicacao = %1")
        .arg(idAplicacao);
}

// On PostgreSQL only the current schema is counted, so tables in other schemas are ignored.
QString sqlContarTabelas(Motor m)
{
    if (m == Motor::SQLite)
        return QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'");
    return QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                          "WHERE table_schema = current_schema()");
}

QString sqlColunas(Motor m)
{
    if (m == Motor::SQLite)
        return QStringLiteral("SELECT name FROM pragma_table_info(?)");
    // Unquoted names are folded to lower case by the server.
    return QStringLiteral("SELECT column_name FROM information_schema.columns "
                          "WHERE table_schema = current_schema() AND table_name = lower(?)");
}

QString sqlCompactar(Motor m)
{
    // An empty string tells the caller there is no statement to run.
    return m == Motor::SQLite ? QStringLiteral("VACUUM") : QString();
}

QString sqlVersaoMotor(Motor m)
{
    return m == Motor::SQLite ? QStringLiteral("SELECT sqlite_version()")
                              : QStringLiteral("SHOW server_version");
}

// The server releases a transaction-level advisory lock when the transaction ends, so this
// statement must run inside one. The application id is written into the text as the first key.
QString sqlSerializarNumeracao(Motor m, qint32 idAplicacao)
{
    // A lock of the transaction under a key of our own (the two-number form, so that it never
    // meets the one-number lock of the database's creation).
    return m == Motor::PostgreSQL
               ? QStringLiteral("SELECT pg_advisory_xact_lock(%1, 1)").arg(idAplicacao)
               : QString();
}

QString sufixoTravarLinha(Motor m)
{
    // The leading space lets it be appended directly to a SELECT.
    return m == Motor::PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString();
}

bool violacaoChave(Motor m, const QSqlError &e)
{
    if (m == Motor::PostgreSQL) // SQLSTATE unique_violation
        return e.nativeErrorCode() == QStringLiteral("23505");
    // SQLite: a constraint failure (code 19, or an extended code whose low byte is 19) with a
    // "UNIQUE constraint failed" text.
    const int codigo = e.nativeErrorCode().toInt();
    // Example: the extended code 2067 has low byte 19 and passes if the text names UNIQUE. A
    // constraint failure whose text lacks "UNIQUE" is not counted as a duplicate key.
    return (codigo & 0xff) == 19 && e.databaseText().contains(QLatin1String("UNIQUE"));
}
bool senhaExigida(const QSqlError &erroConexao)
{
    // A failed login carries no SQLSTATE through the driver, only libpq's text. "no password
    // supplied" is libpq's own, untranslated; the refusal of a given password is the server's
    // text, in English unless the server is set to another language (then the operator sees the
    // reason and may try again).
    const QString texto = erroConexao.databaseText() + QLatin1Char(' ') + erroConexao.driverText();
    // Both the database text and the driver text are searched, so the phrase may come from either;
    // any other connection failure returns false.
    return texto.contains(QLatin1String("no password supplied")) ||
           texto.contains(QLatin1String("password authentication failed"));
}
namespace
{
// A server's SQLSTATE (five letters or digits: class, then condition) in the operator's words.
QString textoSqlState(const QString &estado)
{
    // Exact codes are looked up before classes, so a specific code overrides its class, e.g.
    // "53100" gives the disk message rather than the general text for class 53.
    static const QHash<QString, QString> porCodigo = {
        {QStringLiteral("53100"), QStringLiteral("o disco do servidor está cheio")},
        {QStringLiteral("53200"), QStringLiteral("falta de memória no servidor")},
        {QStringLiteral("42501"), QStringLiteral("acesso negado ao banco de dados")},
        {QStringLiteral("25006"), QStringLiteral("o banco de dados só pode ser lido")},
        {QStringLiteral("40P01"), QStringLiteral("o banco de dados está em uso por outra estação")},
        {QStringLiteral("55P03"), QStringLiteral("o banco de dados está em uso por outra estação")},
        {QStringLiteral("40001"), QStringLiteral("o banco de dados está em uso por outra estação")},
        {QStringLiteral("57014"), QStringLiteral("a operação foi cancelada no servidor")},
    };
    static const QHash<QString, QString> porClasse = {
        {QStringLiteral("08"), QStringLiteral("a conexão com o servidor falhou")},
        {QStringLiteral("23"), QStringLiteral("os dados violam uma regra do banco de dados")},
        {QStringLiteral("28"), QStringLiteral("acesso negado ao banco de dados")},
        {QStringLiteral("53"), QStringLiteral("o servidor não tem recursos para a operação")},
        {QStringLiteral("57"), QStringLiteral("o servidor interrompeu a operação")},
        {QStringLiteral("58"), QStringLiteral("erro de leitura ou gravação no servidor")},
        {QStringLiteral("XX"), QStringLiteral("o banco de dados do servidor está danificado")},
    };
    if (const auto i = porCodigo.constFind(estado); i != porCodigo.cend())
        return *i;
    // A code whose class is not listed, such as "22012", falls through to the generic message
    // quoting the full code.
    if (const auto i = porClasse.constFind(estado.left(2)); i != porClasse.cend())
        return *i;
    return QStringLiteral("erro do banco de dados (código %1)").arg(estado);
}

bool sqlState(const QString &codigo)
{
    // A five-digit numeric SQLSTATE such as "23505" also matches, so it takes the server path even
    // though it parses as a number.
    static const QRegularExpression forma(QStringLiteral("^[0-9A-Z]{5}$"));
    // SQLite's result codes are numbers of at most four digits.
    return forma.match(codigo).hasMatch();
}
} // namespace

QString textoErro(const QSqlError &e)
{
    // Every call logs the full driver text first, so the log keeps the detail that the operator's
    // message leaves out.
    qWarning("SQL: %s", qUtf8Printable(e.text()));
    if (sqlState(e.nativeErrorCode()))
        return textoSqlState(e.nativeErrorCode());
    bool ok = false;
    // Masking reduces an extended code to its primary one, e.g. 2067 becomes 19. An empty or
    // non-numeric code gets the generic text with no number.
    const int codigo = e.nativeErrorCode().toInt(&ok) & 0xFF; // primary SQLite result code
    if (!ok)
        return QStringLiteral("erro do banco de dados");
    switch (codigo) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return QStringLiteral("o banco de dados está em uso por outro programa");
    case 7: // SQLITE_NOMEM
        return QStringLiteral("falta de memória");
    case 8: // SQLITE_READONLY
        return QStringLiteral("o banco de dados só pode ser lido");
    case 10: // SQLITE_IOERR
        return QStringLiteral("erro de leitura ou gravação no disco");
    case 11: // SQLITE_CORRUPT
        return QStringLiteral("o banco de dados está danificado");
    case 13: // SQLITE_FULL
        return QStringLiteral("o disco está cheio");
    case 14: // SQLITE_CANTOPEN
        return QStringLiteral("o arquivo do banco de dados não pode ser aberto");
    case 19: // SQLITE_CONSTRAINT
        return QStringLiteral("os dados violam uma regra do banco de dados");
    case 23: // SQLITE_AUTH
    case 3:  // SQLITE_PERM
        return QStringLiteral("acesso negado ao banco de dados");
    case 26: // SQLITE_NOTADB
        return QStringLiteral("o arquivo não é um banco de dados");
    default:
        // Unlisted codes report the masked primary code, not the extended one.
        return QStringLiteral("erro do banco de dados (código %1)").arg(codigo);
    }
}
} // namespace Motores
