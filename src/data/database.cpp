/*
 * Opens, creates and checks the program's database, either a SQLite file in a data folder or a
 * database on a PostgreSQL server, and describes the six tables it holds. abrir takes the folder
 * lock through travar, refuses files that are not regular, builds a missing file with criar, reads
 * the header bytes, then connects and checks the layout version and every table's columns.
 * abrirServidor connects with a timeout instead, fills an empty server database inside an
 * advisory-locked transaction and runs the same checks. Every failure goes through falhar, which
 * closes the connection and records the kind of failure, its message and the table concerned for
 * the caller. The connection lives in Qt's registry under m_nomeConexao, so every QSqlDatabase
 * handle is scoped to end before the name is removed.
 */
#include "data/database.h"

#include "core/format.h"
#include "data/amostra_campos.h"
#include "data/cabecalho_avaliacao.h"
#include "data/esquema.h"
#include "data/folder_lock.h"

#include <QAtomicInt>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtEndian>

QString BancoDados::pastaDadosPadrao()
{
    // The path follows the organisation and application names set on the application object, so it
    // differs when called before they are set.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString avDadosTempoTotalGetText(int segundos)
{
    return Formato::minutosSegundos(segundos);
}

QString ProtocolosTipoErgometroGetText(int tipo)
{
    switch (tipo) {
    case 1:
        return QStringLiteral("CICLO");
    case 2:
        return QStringLiteral("ESTEIRA");
    default:
        return {};
    }
}

QString ProtocolosTipoEstagioGetText(int tipo)
{
    switch (tipo) {
    case 1:
        return QStringLiteral("Regular");
    case 2:
        return QStringLiteral("Irregular");
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------------
// Schema.

namespace Esquema
{
namespace
{
// A one-column key, so sqlCriacao declares Avaliado itself as PRIMARY KEY NOT NULL rather than
// adding a separate key clause.
Tabela avaliados()
{
    return {QStringLiteral("avaliados"),
            {inteiro("Avaliado"), texto("NomeAval", 50, QStringLiteral("Nome")),
             texto("Apelido", 15), data("Nascimento"), texto("Sexo", 1),
             real("Altura", QStringLiteral("0.00")), texto("Modalidade", 50),
             texto("Posicao", 50, QStringLiteral("Posição")),
             texto("Observacao", 50, QStringLiteral("Observação"))},
            {QStringLiteral("Avaliado")}};
}

// GruposAfterOpen inserts row 0 here on every writable open, so the table is never empty once
// abrir or abrirServidor succeeds.
Tabela grupos()
{
    return {QStringLiteral("grupos"),
            {inteiro("Grupo"), texto("Nome", 50), texto("Temporada", 50),
             texto("Observacao", 50, QStringLiteral("Observação"))},
            {QStringLiteral("Grupo")}};
}

// The evaluation view: the columns of the evaluation header's field list, in its order.
Tabela avmestre()
{
    return AvMestreLinha::tabela();
}

// The sample table: the evaluation's number, then the sample quantities' columns in their list's
// order.
Tabela avdados()
{
    // The two-column key, evaluation number plus sample sequence, makes sqlCriacao emit a separate
    // PRIMARY KEY clause with the engine's composite-key suffix, and allows many sample rows per
    // evaluation.
    Tabela t{QStringLiteral("avdados"),
             {oculta(inteiro("Avaliacao"))},
             {QStringLiteral("Avaliacao"), NomeCampoAmostra(Amostra::SeqAmostra)}};
    // Each sample quantity becomes one column, integer or real according to its own entry, with
    // its Latin-1 mask; a null rotulo leaves the label empty.
    for (const CampoAmostra &c : CamposAmostra) {
        const QString mascara = QString::fromLatin1(c.mascara);
        const QString rotulo = c.rotulo ? QString::fromUtf8(c.rotulo) : QString();
        Coluna coluna =
            c.inteiro() ? inteiro(c.coluna, mascara, rotulo) : real(c.coluna, mascara, rotulo);
        // Only the display changes: the stored value stays as it is and is shown through
        // avDadosTempoTotalGetText, so 75 shows as 01:15.
        if (c.minutosSegundos)
            coluna = exibida(coluna, &avDadosTempoTotalGetText);
        t.colunas << coluna;
    }
    return t;
}

Tabela protocolos()
{
    // TipoErgometro and TipoEstagio store numeric codes and are shown through the two text
    // functions above; a code other than 1 or 2 shows as an empty cell.
    return {QStringLiteral("protocolos"),
            {inteiro("Protocolo", QStringLiteral("###0")), texto("Nome", 40),
             exibida(inteiro("TipoErgometro", {}, QStringLiteral("Ergômetro")),
                     &ProtocolosTipoErgometroGetText),
             inteiro("NumEstagios", {}, QStringLiteral("Núm. Estágios")),
             exibida(inteiro("TipoEstagio", {}, QStringLiteral("Tipo Estágio")),
                     &ProtocolosTipoEstagioGetText),
             texto("UnidCarga", 5, QStringLiteral("Unid. Carga")),
             inteiro("DuracaoTotal", QStringLiteral("##0"), QStringLiteral("Duração Total (Min)")),
             oculta(inteiro("Rpm", QStringLiteral("#00"), QStringLiteral("RPM")))},
            {QStringLiteral("Protocolo")}};
}

Tabela protocolostabs()
{
    const QString f0_00 = QStringLiteral("##0.00");
    // One row per (Protocolo, Estagio) pair; f0_00 is the mask shared by every real column of the
    // table.
    return {QStringLiteral("protocolostabs"),
            {inteiro("Protocolo", QStringLiteral("###0")),
             inteiro("Estagio", QStringLiteral("##0")), inteiro("Duracao", QStringLiteral("##0")),
             oculta(inteiro("DuracaoFim")), real("Carga", f0_00), real("CargaKgfm", f0_00),
             real("CargaIncr", f0_00), inteiro("RPM", QStringLiteral("##0")),
             real("Inclinacao", f0_00, QStringLiteral("Inclinação")),
             real("InclinacaoIncr", f0_00, QStringLiteral("Incr. Inclinação"))},
            {QStringLiteral("Protocolo"), QStringLiteral("Estagio")}};
}

} // namespace

const QList<Tabela> &tabelas()
{
    // Built once on the first call and kept for the program's life, so references handed out by
    // tabela stay valid; this order is the order of creation in criarEsquema and of checks in
    // tabelaIncompleta.
    static const QList<Tabela> t = {avaliados(), grupos(),     avmestre(),
                                    avdados(),   protocolos(), protocolostabs()};
    return t;
}

const Tabela &tabela(const QString &nome)
{
    // Linear search by exact, case-sensitive SQL name.
    for (const Tabela &t : tabelas())
        if (t.nome == nome)
            return t;
    // An unknown name stops debug builds; release builds fall back to the first table, avaliados,
    // so a valid reference is still returned.
    Q_ASSERT_X(false, "Esquema::tabela", qPrintable(nome));
    return tabelas().first();
}

QString sqlCriacao(const Tabela &t, Motor motor)
{
    QStringList partes;
    // Only the key's size is tested: with one column that column becomes the primary key inline,
    // with two or more the key is declared after all columns.
    const bool chaveInteira = t.chave.size() == 1;
    for (const Coluna &c : t.colunas) {
        // Columns that are not stored get no SQL definition and are not counted in the key
        // clauses.
        if (!c.armazenada())
            continue;
        // For grupos this gives Grupo its engine type plus PRIMARY KEY NOT NULL, while Nome gets
        // only its type and size.
        QString def = c.nome + QLatin1Char(' ') + Motores::tipoColuna(motor, c.tipo, c.tamanho);
        // A single integer key is the row id itself: unique, ordered, never null.
        if (chaveInteira && c.nome == t.chave.first())
            def += QStringLiteral(" PRIMARY KEY NOT NULL");
        else if (t.chave.contains(c.nome))
            def += QStringLiteral(" NOT NULL");
        partes << def;
    }
    QString sql = QStringLiteral("CREATE TABLE ") + t.nome + QStringLiteral(" (") +
                  partes.join(QStringLiteral(", "));
    if (!chaveInteira) // rows kept in key order
        return sql + QStringLiteral(", PRIMARY KEY (") + t.chave.join(QStringLiteral(", ")) +
               QStringLiteral("))") + Motores::sufixoChaveComposta(motor);
    return sql + QLatin1Char(')');
}

} // namespace Esquema

// ---------------------------------------------------------------------------------------------
// The file and its connection.

namespace
{
// Used to find the group table in Esquema when a group-0 failure is reported.
const QString TabelaGrupos = QStringLiteral("grupos");

QString nomeConexaoNovo(const char *prefixo)
{
    // One atomic counter shared by every prefix and thread, so no two connections get the same
    // registry name; the first two calls might give "ventrix.dados.0" and "ventrix.teste.1".
    static QAtomicInt contador;
    return QStringLiteral("%1.%2").arg(QLatin1String(prefixo)).arg(contador.fetchAndAddRelaxed(1));
}

// On failure the driver's message goes into *erro, which must not be null; success leaves *erro
// untouched.
bool executar(QSqlQuery &q, const QString &sql, QString *erro)
{
    if (q.exec(sql))
        return true;
    *erro = q.lastError().text();
    return false;
}

// Group 0 "INDIVIDUAL" always exists: added whenever the group table lacks it.
bool GruposAfterOpen(const QSqlDatabase &db, QString *erro)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM grupos WHERE Grupo = 0"));
    if (!q.exec()) {
        *erro = q.lastError().text();
        return false;
    }
    // Any row means group 0 is present and nothing is written.
    if (q.next())
        return true;
    // Only the key and the name are inserted; the name is bound as a parameter, and the other
    // columns are left out of the insert.
    q.prepare(QStringLiteral("INSERT INTO grupos (Grupo, Nome) VALUES (0, ?)"));
    q.addBindValue(QStringLiteral("INDIVIDUAL"));
    if (!q.exec()) {
        *erro = q.lastError().text();
        return false;
    }
    return true;
}

// Our mark and the six tables, on a database that holds nothing yet.
bool criarEsquema(QSqlQuery &q, Motor motor, QString *erro)
{
    // The engine's marking statements run before the tables; the first failing statement stops
    // everything, leaving any rollback to the caller's transaction.
    for (const QString &sql :
         Motores::sqlMarcar(motor, BancoDados::IdAplicacao, BancoDados::VersaoEsquema))
        if (!executar(q, sql, erro))
            return false;
    for (const Esquema::Tabela &t : Esquema::tabelas())
        if (!executar(q, Esquema::sqlCriacao(t, motor), erro))
            return false;
    return true;
}

// The engine and its version ("PostgreSQL 15.18"); empty when unreadable.
QString versaoDoMotor(const QSqlDatabase &db, Motor motor)
{
    QSqlQuery q(db);
    // Any query error or empty result gives an empty string rather than an error.
    if (!q.exec(Motores::sqlVersaoMotor(motor)) || !q.next())
        return {};
    return Motores::nome(motor) + QLatin1Char(' ') + q.value(0).toString();
}

// Seconds the program waits for a server at its start, where a slow network is worth waiting for.
constexpr int EsperaAberturaServidor = 10;

// A server connection: address, the password typed by the operator (when there is one) and how
// long libpq waits for an answer.
void prepararConexao(QSqlDatabase &db, const EnderecoServidor &servidor, const QString &senha,
                     int segundos)
{
    db.setHostName(servidor.host);
    db.setPort(servidor.porta);
    db.setDatabaseName(servidor.banco);
    db.setUserName(servidor.usuario);
    // An empty senha leaves the password unset instead of setting an empty one, so libpq still
    // looks for one by itself.
    if (!senha.isEmpty())
        db.setPassword(senha);
    // connect_timeout is libpq's option, in seconds: EsperaAberturaServidor (10) at start-up,
    // EsperaTesteServidor (5) for a test.
    db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(segundos));
}

// Why a server could not be used, with the advice on passwords when it asked one.
QString semConexao(const EnderecoServidor &servidor, const QSqlError &erro)
{
    // The server's description, then the driver's trimmed message on a second line.
    QString texto = QStringLiteral("Não foi possível conectar ao servidor PostgreSQL %1:\n%2")
                        .arg(servidor.descricao(), erro.text().trimmed());
    // The password advice is added only when Motores classifies the error as a missing or refused
    // password.
    if (Motores::senhaExigida(erro))
        texto += QStringLiteral("\nO servidor pede uma senha: guarde-a no arquivo ~/.pgpass (ou "
                                "no indicado por PGPASSFILE) ou digite-a quando o Ventrix a "
                                "pedir, ao iniciar.");
    return texto;
}

// A file whose size is not what its header says: page size (offset 16, 1 for 65536) times the
// page count (offset 28; valid only while the change counter at 24 equals the number at 92,
// else any whole number of pages).
std::optional<QString> tamanhoIncoerente(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Não foi possível ler o arquivo %1: %2.")
            .arg(QDir::toNativeSeparators(arquivo), f.errorString());
    // The size is taken first; the header check needs the first 100 bytes.
    const qint64 tamanho = f.size();
    const QByteArray c = f.read(100);
    if (c.size() < 100)
        return QStringLiteral("O arquivo %1 é menor que o cabeçalho de um banco de dados.")
            .arg(QDir::toNativeSeparators(arquivo));
    const quint16 campoPagina = qFromBigEndian<quint16>(c.constData() + 16);
    // A raw value of 1 encodes 65536, which does not fit in 16 bits; a raw 4096 gives pages of
    // 4096 bytes.
    const qint64 pagina = campoPagina == 1 ? 65536 : campoPagina;
    const quint32 paginas = qFromBigEndian<quint32>(c.constData() + 28);
    // The page count is trusted only when it is nonzero and the two counters agree; otherwise only
    // a whole number of pages is required.
    const bool contagemValida = paginas > 0 && qFromBigEndian<quint32>(c.constData() + 24) ==
                                                   qFromBigEndian<quint32>(c.constData() + 92);
    // Refuses sizes under 512 or not a power of two, such as 0 or 3000, before pagina is used as a
    // divisor below.
    if (pagina < 512 || (pagina & (pagina - 1)) != 0)
        return QStringLiteral("O cabeçalho do arquivo %1 indica páginas de %2 bytes.")
            .arg(QDir::toNativeSeparators(arquivo))
            .arg(pagina);
    // With 4096-byte pages and a count of 10 the file must be exactly 40960 bytes; a file of 36864
    // bytes is reported.
    if (contagemValida && tamanho != pagina * paginas)
        return QStringLiteral("O arquivo %1 tem %2 bytes, mas o cabeçalho indica %3 páginas de %4 "
                              "bytes (%5 bytes).")
            .arg(QDir::toNativeSeparators(arquivo))
            .arg(tamanho)
            .arg(paginas)
            .arg(pagina)
            .arg(pagina * paginas);
    // With an untrusted count, 40960 bytes of 4096-byte pages pass and 40000 bytes are reported.
    if (!contagemValida && tamanho % pagina != 0)
        return QStringLiteral("O arquivo %1 tem %2 bytes, que não são um número inteiro de "
                              "páginas de %3 bytes.")
            .arg(QDir::toNativeSeparators(arquivo))
            .arg(tamanho)
            .arg(pagina);
    return std::nullopt;
}
} // namespace

bool BancoDados::arquivoEhNosso(const QString &arquivo, QString *motivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        *motivo = QStringLiteral("Não foi possível ler o arquivo %1: %2.")
                      .arg(QDir::toNativeSeparators(arquivo), f.errorString());
        return false;
    }
    // A short read, as from a file under 100 bytes, counts as not ours.
    const QByteArray cabecalho = f.read(100);
    // The 16-byte array includes the literal's terminating zero, so a header that only begins with
    // the text but continues differently is refused.
    const QByteArray magica("SQLite format 3", 16); // with its closing zero byte
    if (cabecalho.size() < 100 || !cabecalho.startsWith(magica) ||
        qFromBigEndian<qint32>(cabecalho.constData() + 68) != BancoDados::IdAplicacao) {
        *motivo = QStringLiteral("O arquivo %1 não é um banco de dados do Ventrix.")
                      .arg(QDir::toNativeSeparators(arquivo));
        return false;
    }
    return true;
}

bool BancoDados::copiarConsistente(const QSqlDatabase &db, const QString &destino, QString *erro)
{
    // Only a SQLite connection can be copied this way; a server connection gets
    // MensagemCopiaSoLocal.
    if (Motores::deConexao(db) != Motor::SQLite) {
        *erro = MensagemCopiaSoLocal;
        return false;
    }
    // An existing file is never overwritten; checking here turns that case into a plain message.
    if (QFileInfo::exists(destino)) {
        *erro = QStringLiteral("O arquivo %1 já existe.").arg(QDir::toNativeSeparators(destino));
        return false;
    }
    QSqlQuery q(db);
    // The target path is bound as a parameter, so the path needs no quoting.
    q.prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(destino);
    if (!q.exec()) {
        *erro = QStringLiteral("Erro ao copiar o banco de dados: ") +
                Motores::textoErro(q.lastError()) + QLatin1Char('.');
        return false;
    }
    return true;
}

BancoDados::BancoDados() = default;

BancoDados::~BancoDados()
{
    // Releasing also drops the folder lock, so another program can take the folder once this
    // object is gone.
    liberar();
}

bool BancoDados::falhar(Falha f, const QString &erro, const QString &tabela)
{
    // The connection is closed but the folder lock is kept; returning false lets callers write
    // "return falhar(...)".
    fechar();
    m_falha = f;
    m_erro = erro;
    m_tabelaFalha = tabela;
    return false;
}

bool BancoDados::abrir(const QString &pasta, bool somenteLeitura)
{
    // Any earlier connection is closed, but a lock already held on the same folder is reused by
    // travar.
    fechar();
    m_motor = Motor::SQLite;
    m_descricaoServidor.clear();
    m_falha = Falha::Nenhuma;
    m_erro.clear();
    m_tabelaFalha.clear();
    const QString primeira = Esquema::tabelas().first().objeto();

    // mkpath also succeeds for an existing folder; an empty path is refused on its own.
    if (pasta.isEmpty() || !QDir().mkpath(pasta))
        return falhar(Falha::Sessao, QStringLiteral("Não foi possível criar a pasta de dados %1.")
                                         .arg(QDir::toNativeSeparators(pasta)));
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return falhar(Falha::Sessao, QStringLiteral("O suporte a SQLite não está instalado."));
    QString motivo;
    // The absolute path is what travar compares with m_pasta, so a relative and an absolute
    // spelling of one folder share the same lock.
    switch (travar(QFileInfo(pasta).absoluteFilePath(), &motivo)) {
    case ArquivosPasta::Trava::Obtida:
        break;
    case ArquivosPasta::Trava::EmUso:
        return falhar(Falha::EmUso,
                      QStringLiteral("Os dados da pasta %1 já estão em uso por outro programa "
                                     "Ventrix em execução.\nFeche-o e tente novamente.")
                          .arg(QDir::toNativeSeparators(pasta)));
    case ArquivosPasta::Trava::Falha:
        return falhar(Falha::Trava, motivo);
    }

    // Only regular files are opened: reading a FIFO or a device named like them never ends.
    const QString arq = arquivo();
    for (const QString &caminho : {arq, arquivoJornal()})
        if (const std::optional<QString> m = ArquivosPasta::naoComum(caminho))
            return falhar(Falha::Tabela, *m, primeira);
    // criar reports its own failure through falhar, so a false result is passed straight on.
    if (!QFileInfo::exists(arq) && !criar(arq))
        return false;
    if (!BancoDados::arquivoEhNosso(arq, &motivo))
        return falhar(Falha::Tabela, motivo, primeira);
    if (somenteLeitura && gravacaoInterrompida())
        return falhar(
            Falha::GravacaoInterrompida,
            QStringLiteral("Uma gravação no banco de dados %1 foi interrompida (restou o "
                           "arquivo %2); ela será desfeita quando o Ventrix abrir o "
                           "banco de dados.")
                .arg(QDir::toNativeSeparators(arq), QDir::toNativeSeparators(arquivoJornal())),
            primeira);
    // conectar also checks the layout version; conferirTabelas then checks every table's columns.
    if (!conectar(somenteLeitura) || !conferirTabelas())
        return false;
    // Group 0 is added only on writable opens, so a read-only check writes nothing.
    if (!somenteLeitura && !GruposAfterOpen(conexao(), &motivo))
        return falhar(Falha::Tabela, motivo, Esquema::tabela(TabelaGrupos).objeto());
    return true;
}

ArquivosPasta::Trava BancoDados::travar(const QString &pasta, QString *motivo)
{
    // Reopening the same folder keeps the lock already held instead of contending with this
    // program's own lock file.
    if (m_trava && m_pasta == pasta)
        return ArquivosPasta::Trava::Obtida;
    // A lock on another folder is dropped before trying the new one, so a failed attempt leaves no
    // folder held.
    m_trava.reset();
    m_pasta.clear();
    auto trava = std::make_unique<QLockFile>(QDir(pasta).absoluteFilePath(BancoDados::NomeTrava));
    // The program holds its folder for hours: only a lock whose process is gone is stale.
    trava->setStaleLockTime(0);
    const ArquivosPasta::Trava r = ArquivosPasta::obterTrava(*trava, motivo);
    // m_pasta is set only together with a held lock, and only then do arquivo() and
    // arquivoJornal() return paths.
    if (r == ArquivosPasta::Trava::Obtida) {
        m_trava = std::move(trava);
        m_pasta = pasta;
    }
    return r;
}

bool BancoDados::criar(const QString &arq)
{
    const QString temporario = arq + QStringLiteral(".novo");
    // Leftovers of an earlier attempt, file and journal, are removed so the new database starts
    // empty.
    QFile::remove(temporario);
    QFile::remove(temporario + QStringLiteral("-journal"));
    const QString nome = nomeConexaoNovo("ventrix.criacao");
    QString erro;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(temporario);
        if (!db.open()) {
            erro = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // Mark, tables and group 0 go into one transaction, so the temporary file gets all of
            // them or none.
            bool ok = db.transaction() && criarEsquema(q, Motor::SQLite, &erro) &&
                      GruposAfterOpen(db, &erro);
            if (ok && !db.commit()) {
                ok = false;
                erro = db.lastError().text();
            }
            // A step that failed without filling erro, such as transaction(), falls back to the
            // connection's last error.
            if (!ok && erro.isEmpty())
                erro = db.lastError().text();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nome);
    // The rename happens only after the connection is removed, and only when every step succeeded.
    if (erro.isEmpty() && !QFile::rename(temporario, arq))
        erro = QStringLiteral("não foi possível dar o nome %1 ao arquivo novo")
                   .arg(QDir::toNativeSeparators(arq));
    if (erro.isEmpty())
        return true;
    // On any failure the temporary file is deleted, so nothing is left under the real name.
    QFile::remove(temporario);
    return falhar(Falha::Tabela,
                  QStringLiteral("Não foi possível criar o banco de dados %1: %2")
                      .arg(QDir::toNativeSeparators(arq), erro),
                  Esquema::tabelas().first().objeto());
}

bool BancoDados::conectar(bool somenteLeitura)
{
    const QString primeira = Esquema::tabelas().first().objeto();
    // A fresh registry name on every connect, so a name removed by fechar is never reused.
    m_nomeConexao = nomeConexaoNovo("ventrix.dados");
    QString erro;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nomeConexao);
        db.setDatabaseName(arquivo());
        if (somenteLeitura)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            erro = Motores::textoErro(db.lastError());
        } else {
            QSqlQuery q(db);
            if (executar(q, QStringLiteral("PRAGMA synchronous = FULL"), &erro) && !somenteLeitura)
                executar(q, QStringLiteral("PRAGMA journal_mode = DELETE"), &erro);
        }
    }
    if (!erro.isEmpty())
        return falhar(Falha::Tabela,
                      QStringLiteral("Não foi possível abrir o banco de dados %1: %2")
                          .arg(QDir::toNativeSeparators(arquivo()), erro),
                      primeira);
    // The version is checked on the new connection; on failure falhar closes it again.
    return conferirVersao();
}

QString BancoDados::descricao() const
{
    return m_motor == Motor::PostgreSQL ? QStringLiteral("%1 no servidor").arg(m_descricaoServidor)
                                        : QDir::toNativeSeparators(arquivo());
}

bool BancoDados::conferirVersao()
{
    const QString primeira = Esquema::tabelas().first().objeto();
    QSqlQuery q(conexao());
    // A query error or no row means the database carries no mark of ours.
    if (!q.exec(Motores::sqlVersao(m_motor, BancoDados::IdAplicacao)) || !q.next())
        return falhar(Falha::Tabela,
                      QStringLiteral("O banco de dados %1 não é um banco de dados do Ventrix.")
                          .arg(descricao()),
                      primeira);
    const int versao = q.value(0).toInt();
    // Any other version, older or newer, is refused.
    if (versao != BancoDados::VersaoEsquema)
        return falhar(Falha::Tabela,
                      QStringLiteral("O banco de dados %1 tem o leiaute %2, que esta versão do "
                                     "Ventrix (leiaute %3) não sabe usar.")
                          .arg(descricao())
                          .arg(versao)
                          .arg(BancoDados::VersaoEsquema),
                      primeira);
    return true;
}

bool BancoDados::abrirServidor(const EnderecoServidor &servidor, const QString &senha)
{
    liberar(); // a server has no folder
    // The engine and the server description are set before any check, so descricao() in later
    // messages already names the server.
    m_motor = Motor::PostgreSQL;
    m_falha = Falha::Nenhuma;
    m_erro.clear();
    m_tabelaFalha.clear();
    m_descricaoServidor = servidor.descricao();
    const QString primeira = Esquema::tabelas().first().objeto();
    if (!QSqlDatabase::isDriverAvailable(Motores::driver(Motor::PostgreSQL)))
        return falhar(Falha::SemDriver, MensagemSemDriverPostgres);
    m_nomeConexao = nomeConexaoNovo("ventrix.servidor");
    std::optional<QSqlError> erroConexao;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(Motores::driver(Motor::PostgreSQL), m_nomeConexao);
        prepararConexao(db, servidor, senha, EsperaAberturaServidor);
        if (!db.open())
            erroConexao = db.lastError();
    }
    if (erroConexao)
        return falhar(Motores::senhaExigida(*erroConexao) ? Falha::Senha : Falha::Servidor,
                      semConexao(servidor, *erroConexao));
    QString erro;
    // Runs before conferirVersao, so an empty database first receives the mark it is then checked
    // for.
    if (!criarNoServidorVazio(&erro))
        return falhar(Falha::Tabela,
                      QStringLiteral("Não foi possível criar as tabelas no banco de dados %1: %2")
                          .arg(descricao(), erro),
                      primeira);
    if (!conferirVersao() || !conferirTabelas())
        return false;
    // Group 0 is ensured on every server open, whether or not another station has already added
    // it.
    if (!GruposAfterOpen(conexao(), &erro))
        return falhar(Falha::Tabela, erro, Esquema::tabela(TabelaGrupos).objeto());
    return true;
}

bool BancoDados::criarNoServidorVazio(QString *erro)
{
    QSqlDatabase db = conexao();
    // Lock, count and creation share one transaction, so they are kept or discarded together.
    if (!db.transaction()) {
        *erro = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    // Stations starting together: one creates, the others wait and then find the tables.
    bool ok =
        executar(q, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(BancoDados::IdAplicacao),
                 erro) &&
        executar(q, Motores::sqlContarTabelas(m_motor), erro) && q.next();
    // Only a database with zero tables gets the schema; one holding any table is left as it is,
    // and conferirVersao then refuses it if it lacks our mark.
    if (ok && q.value(0).toLongLong() == 0) {
        ok = criarEsquema(q, m_motor, erro) && GruposAfterOpen(db, erro);
    }
    // The query is finished before commit, so no open result holds the transaction.
    q.finish();
    if (ok && db.commit())
        return true;
    // A failed commit reports the database error; an earlier failure keeps the message already in
    // *erro.
    if (ok)
        *erro = db.lastError().text();
    // Rolling back also releases the advisory lock.
    db.rollback();
    return false;
}

BancoDados::TesteServidor BancoDados::testarServidor(const EnderecoServidor &servidor)
{
    TesteServidor r;
    if (!QSqlDatabase::isDriverAvailable(Motores::driver(Motor::PostgreSQL))) {
        r.erro = MensagemSemDriverPostgres;
        return r;
    }
    // Its own registry name and scope, so the test can run on any thread and leaves nothing
    // registered.
    const QString nome = nomeConexaoNovo("ventrix.teste");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(Motores::driver(Motor::PostgreSQL), nome);
        // No password is passed: the test sees only what libpq finds by itself.
        prepararConexao(db, servidor, QString(), EsperaTesteServidor);
        if (db.open()) {
            r.conectou = true;
            r.versao = versaoDoMotor(db, Motor::PostgreSQL);
            // Closed inside the scope, so removeDatabase below finds no handle in use.
            db.close();
        } else {
            r.senhaExigida = Motores::senhaExigida(db.lastError());
            r.erro = semConexao(servidor, db.lastError());
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return r;
}

QString BancoDados::versaoMotor() const
{
    return versaoDoMotor(conexao(), m_motor);
}

bool BancoDados::conferirTabelas()
{
    if (const auto falta = tabelaIncompleta())
        return falhar(Falha::Tabela, falta->second, falta->first);
    return true;
}

std::optional<std::pair<QString, QString>> BancoDados::tabelaIncompleta() const
{
    QSqlQuery q(conexao());
    for (const Esquema::Tabela &t : Esquema::tabelas()) {
        // Prepared again for each table and bound to its SQL name; the first result column is read
        // as a column name.
        q.prepare(Motores::sqlColunas(m_motor));
        q.addBindValue(t.nome);
        if (!q.exec())
            return std::pair{t.objeto(), m_motor == Motor::SQLite
                                             ? Motores::textoErro(q.lastError())
                                             : q.lastError().text()};
        QStringList existentes;
        while (q.next())
            existentes << q.value(0).toString();
        // No columns returned means the table does not exist.
        if (existentes.isEmpty())
            return std::pair{
                t.objeto(),
                QStringLiteral("A tabela %1 não existe no banco de dados.").arg(t.nome)};
        // Only stored columns are required; names compare ignoring case, and extra columns in the
        // database are allowed.
        for (const QString &c : t.colunasArmazenadas())
            if (!existentes.contains(c, Qt::CaseInsensitive))
                return std::pair{t.objeto(),
                                 QStringLiteral("A tabela %1 não tem a coluna %2.").arg(t.nome, c)};
    }
    return std::nullopt;
}

void BancoDados::fechar()
{
    // Nothing to do when no connection was made or it was already removed; the folder lock stays
    // either way.
    if (m_nomeConexao.isEmpty())
        return;
    {
        // false: looks the connection up without trying to open it.
        QSqlDatabase db = QSqlDatabase::database(m_nomeConexao, false);
        if (db.isOpen())
            db.close();
    }
    // Removed only after the handle above has left its scope.
    QSqlDatabase::removeDatabase(m_nomeConexao);
    m_nomeConexao.clear();
}

void BancoDados::liberar()
{
    fechar();
    // Dropping the lock ends the folder's ownership; m_pasta is cleared with it, so arquivo()
    // becomes empty.
    m_trava.reset();
    m_pasta.clear();
    // Back to the SQLite default, as for a new object.
    m_motor = Motor::SQLite;
    m_descricaoServidor.clear();
}

bool BancoDados::aberto() const
{
    return !m_nomeConexao.isEmpty() && conexao().isOpen();
}

QSqlDatabase BancoDados::conexao() const
{
    return QSqlDatabase::database(m_nomeConexao, false);
}

QString BancoDados::arquivo() const
{
    // Empty when no folder is held, as with a server connection or after liberar.
    return m_pasta.isEmpty() ? QString() : QDir(m_pasta).absoluteFilePath(BancoDados::NomeArquivo);
}

QString BancoDados::arquivoJornal() const
{
    return m_pasta.isEmpty() ? QString() : arquivo() + QStringLiteral("-journal");
}

bool BancoDados::gravacaoInterrompida() const
{
    // SQLite's own test: a journal that exists, is not empty and whose header is not zeroed.
    QFile jornal(arquivoJornal());
    // A missing journal, a directory or an unreadable file counts as no interrupted save.
    if (!QFileInfo(jornal).isFile() || !jornal.open(QIODevice::ReadOnly))
        return false;
    const QByteArray inicio = jornal.read(1);
    // Only the first byte is tested: an empty journal or one starting with a zero byte counts as
    // finished.
    return !inicio.isEmpty() && inicio.at(0) != '\0';
}

QStringList BancoDados::verificarIntegridade() const
{
    // The server keeps its own files whole; what can be checked from here is our layout.
    if (m_motor == Motor::PostgreSQL) {
        // For a server the result is {"ok"} only when every table has its columns.
        if (const auto falta = tabelaIncompleta())
            return {falta->second};
        return {QStringLiteral("ok")};
    }
    // Each check returns alone on its first problem, and the later checks are skipped.
    if (const std::optional<QString> p = tamanhoIncoerente(arquivo()))
        return {*p};
    // Before SQLite's check, which would run the expressions of a foreign index.
    if (const std::optional<QString> p = objetoEstranho())
        return {*p};
    QSqlQuery q(conexao());
    // integrity_check gives one row per problem, or a single row "ok".
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
        return {Motores::textoErro(q.lastError())};
    QStringList r;
    while (q.next())
        r << q.value(0).toString();
    return r;
}

namespace
{
// One object of a SQLite schema as sqlite_master lists it.
struct ObjetoEsquema {
    QString tipo, nome, tabela, sql;
    // The defaulted equality compares all four strings, so the same name with different SQL is a
    // different object.
    bool operator==(const ObjetoEsquema &) const = default;
};

// The objects of sqlite_master on `db`; false with *erro.
bool lerObjetos(const QSqlDatabase &db, QList<ObjetoEsquema> *objetos, QString *erro)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"))) {
        *erro = Motores::textoErro(q.lastError());
        return false;
    }
    constexpr int Maximo = 1000; // ours are a dozen
    while (q.next()) {
        // The cap bounds memory and the comparison loops when a file holds a huge schema.
        if (objetos->size() >= Maximo) {
            *erro = QStringLiteral("o banco de dados tem objetos demais");
            return false;
        }
        objetos->append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString()});
    }
    return true;
}

// The objects a new database of ours holds: the six tables and the indexes SQLite makes for their
// keys, read from a schema built in memory.
const QList<ObjetoEsquema> &objetosNossos()
{
    // Built once, on first use, by running criarEsquema on an in-memory database, so the reference
    // always matches what this code creates; a failed build gives an empty list that is never
    // retried.
    static const QList<ObjetoEsquema> nossos = [] {
        QList<ObjetoEsquema> r;
        const QString nome = nomeConexaoNovo("ventrix.esquema");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
            db.setDatabaseName(QStringLiteral(":memory:"));
            QString erro;
            if (db.open()) {
                QSqlQuery q(db);
                if (!criarEsquema(q, Motor::SQLite, &erro) || !lerObjetos(db, &r, &erro))
                    r.clear();
                q.finish();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(nome);
        return r;
    }();
    return nossos;
}

QString tipoExibido(const QString &tipo)
{
    if (tipo == QStringLiteral("table"))
        return QStringLiteral("tabela");
    if (tipo == QStringLiteral("index"))
        return QStringLiteral("índice");
    if (tipo == QStringLiteral("trigger"))
        return QStringLiteral("gatilho");
    if (tipo == QStringLiteral("view"))
        return QStringLiteral("visão");
    // Any type other than the four named above shows as the generic word.
    return QStringLiteral("objeto");
}

QString nomeExibido(const QString &nome)
{
    // Names read from the file are cut to 60 characters and control characters become '?' before
    // they go into a message; a 70-character name shows its first 60 followed by "...".
    QString r = nome.left(60);
    for (QChar &c : r)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    return nome.size() > 60 ? r + QStringLiteral("...") : r;
}
} // namespace

std::optional<QString> BancoDados::objetoEstranho() const
{
    if (m_motor != Motor::SQLite)
        return std::nullopt;
    const QList<ObjetoEsquema> &nossos = objetosNossos();
    // Without a reference schema nothing can be compared, so this counts as a problem.
    if (nossos.isEmpty())
        return QStringLiteral("não foi possível montar o esquema de comparação");
    QList<ObjetoEsquema> objetos;
    QString erro;
    if (!lerObjetos(conexao(), &objetos, &erro))
        return erro;
    for (const ObjetoEsquema &o : objetos) {
        // SQLite's own tables (statistics of ANALYZE).
        if (o.tipo == QStringLiteral("table") && o.nome.startsWith(QStringLiteral("sqlite_stat")))
            continue;
        // An exact match of type, name, table and SQL is one of ours.
        if (nossos.contains(o))
            continue;
        // A same-named table with other SQL is reported as altered; any other unmatched object,
        // including an index of ours with different SQL, is reported as foreign.
        for (const ObjetoEsquema &n : nossos)
            if (n.tipo == o.tipo && n.nome == o.nome && o.tipo == QStringLiteral("table"))
                return QStringLiteral("a tabela %1 não tem a estrutura deste programa").arg(n.nome);
        return QStringLiteral("o banco de dados tem um objeto que o Ventrix não criou (%1 %2)")
            .arg(tipoExibido(o.tipo), nomeExibido(o.nome));
    }
    // Then every object of ours must be present; a dropped index of ours is reported as missing.
    for (const ObjetoEsquema &n : nossos)
        if (!objetos.contains(n))
            return QStringLiteral("falta ao banco de dados o %1 %2")
                .arg(tipoExibido(n.tipo), n.nome);
    return std::nullopt;
}

qint64 BancoDados::contarLinhas(const QString &nomeTabela) const
{
    // The name must match one of the schema's tables exactly before it goes into the SQL text; any
    // other name gives -1 without a query.
    for (const Esquema::Tabela &t : Esquema::tabelas()) {
        if (t.nome != nomeTabela)
            continue;
        QSqlQuery q(conexao());
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + t.nome) && q.next())
            return q.value(0).toLongLong();
        // A failed query also gives -1, so -1 can mean an unknown table or a count that failed.
        return -1;
    }
    return -1;
}

int BancoDados::versaoEsquema() const
{
    QSqlQuery q(conexao());
    if (q.exec(Motores::sqlVersao(m_motor, BancoDados::IdAplicacao)) && q.next())
        return q.value(0).toInt();
    // 0 also covers a missing connection or a database without our mark.
    return 0;
}
