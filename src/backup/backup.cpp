/*
 * Makes backup archives of the database and restores them into the data folder. criarBackup copies
 * the live database through a read-only connection into a work folder and verifies the copy. It
 * then zips the copy with a version marker, re-reads the archive to warn when a restore here would
 * fail, and writes it out through ArquivoSaida. Restauracao::preparar checks an archive, then
 * either unpacks its database or imports Paradox tables into a new work folder, and verifies the
 * result. substituir, valid only after a successful preparar, swaps that file in for the live one
 * and puts the previous one back when the new one will not open.
 */
#include "backup/backup.h"

#include "backup/arquivo_zip.h"
#include "backup/arquivos.h"
#include "backup/importacao_paradox.h"
#include "core/arquivo_saida.h"
#include "data/data_module.h"
#include "data/database.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <limits>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#endif

namespace
{
using Backup::Falha;
using Backup::Resultado;

Resultado falha(Falha f, const QString &erro)
{
    return {f, erro};
}

// The marker of this program's archives.
QByteArray marcadorAtual()
{
    // The first line is the schema version followed by CRLF; versaoDoMarcador reads back only that
    // first line.
    return QByteArray::number(BancoDados::VersaoEsquema) + "\r\n";
}

// A connection of its own to a database file, removed when it goes out of scope; used on the
// thread that made it.
class ConexaoAvulsa
{
public:
    explicit ConexaoAvulsa(const QString &arquivo, bool somenteLeitura)
    {
        static QAtomicInt contador;
        // Each instance takes its own connection name from the shared atomic counter, because
        // QSqlDatabase keys connections by name and two live connections must not share one.
        m_nome = QStringLiteral("ventrix.backup.%1").arg(contador.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nome);
        db.setDatabaseName(arquivo);
        // A writer of another program may hold the file for a moment: wait for it.
        db.setConnectOptions(
            somenteLeitura ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=30000")
                           : QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        // A failed open is kept as text in m_erro; callers check aberta() before using db().
        if (!db.open())
            m_erro = Motores::textoErro(db.lastError());
    }
    // The inner block drops the local QSqlDatabase handle before removeDatabase, which otherwise
    // warns that the connection is still in use.
    ~ConexaoAvulsa()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_nome, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_nome);
    }
    ConexaoAvulsa(const ConexaoAvulsa &) = delete;
    ConexaoAvulsa &operator=(const ConexaoAvulsa &) = delete;

    bool aberta() const { return m_erro.isEmpty(); }
    QString erro() const { return m_erro; }
    // Passing false looks the connection up without opening it again.
    QSqlDatabase db() const { return QSqlDatabase::database(m_nome, false); }

private:
    QString m_nome;
    QString m_erro;
};

// A work folder inside the data folder's "Temp" (same disk as the database, so the new file can
// be renamed into place), named after this process, removed with everything in it when it goes
// out of scope.
std::unique_ptr<QTemporaryDir> criarPastaTemporaria(const QString &pastaDados, const char *prefixo,
                                                    QString *erro)
{
    const QString base = QDir(pastaDados).filePath(Backup::PastaTemporaria);
    if (!QDir().mkpath(base)) {
        *erro = QStringLiteral("Não foi possível criar a pasta %1.").arg(Arquivos::exibir(base));
        return nullptr;
    }
    // QTemporaryDir fills in the six X, giving names like "backup-4321-a1B2c3".
    // padraoPastaTrabalho matches these, so limparTemporarios can tell from the pid whether the
    // owner still runs.
    auto pasta = std::make_unique<QTemporaryDir>(
        QDir(base).filePath(QStringLiteral("%1-%2-XXXXXX")
                                .arg(QLatin1String(prefixo))
                                .arg(QCoreApplication::applicationPid())));
    if (!pasta->isValid()) {
        *erro = QStringLiteral("Não foi possível criar uma pasta de trabalho em %1: %2.")
                    .arg(Arquivos::exibir(base), pasta->errorString());
        return nullptr;
    }
    return pasta;
}

// Copies a finished file to the operator's chosen path through ArquivoSaida.
bool copiarParaSaida(const QString &origem, const QString &destino, const QString &arquivoBanco,
                     const std::function<void(double)> &progresso, QString *erro)
{
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly)) {
        *erro = QStringLiteral("Não foi possível ler o arquivo %1: %2.")
                    .arg(Arquivos::exibir(origem), entrada.errorString());
        return false;
    }
    ArquivoSaida saida(destino, arquivoBanco);
    bool ok = saida.abrir();
    // Never 0, so the progress division is defined even for an empty file.
    const qint64 total = std::max<qint64>(entrada.size(), 1);
    qint64 feito = 0;
    while (ok && !entrada.atEnd()) {
        const QByteArray bloco = entrada.read(1024 * 1024);
        // read returns an empty block both at the end and on an error; only error() tells them
        // apart, and only an error aborts.
        if (bloco.isEmpty() && entrada.error() != QFileDevice::NoError) {
            *erro = QStringLiteral("Não foi possível ler o arquivo %1: %2.")
                        .arg(Arquivos::exibir(origem), entrada.errorString());
            return false; // `saida` discards its temporary file
        }
        if (bloco.isEmpty())
            break;
        ok = saida.escrever(bloco);
        feito += bloco.size();
        progresso(double(feito) / double(total));
    }
    // concluir runs only when every write succeeded; either failure leaves its reason in
    // saida.erro().
    if (ok && saida.concluir())
        return true;
    *erro = saida.erro();
    return false;
}

QString semPontoFinal(QString texto)
{
    // Strips every trailing dot so callers can add their own punctuation, as preparar does before
    // appending a sentence.
    while (texto.endsWith(QLatin1Char('.')))
        texto.chop(1);
    return texto;
}

QString emMB(qint64 bytes)
{
    // Rounds up to whole megabytes: 1 byte gives "1", and 1048577 bytes give "2".
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

// The packing ratio part of the unpacking rule.
QString problemaRazao(const QString &nome, qint64 tamanho, qint64 comprimido)
{
    // Members up to TamanhoSemRazao skip the ratio test. The test divides (tamanho / RazaoMaxima
    // <= comprimido) and does not multiply, so it cannot overflow. With a limit of 100, a member
    // declaring 1,000,000 bytes passes when packed to 10,000 and is refused at 9,999.
    if (tamanho <= Backup::TamanhoSemRazao || tamanho / Backup::RazaoMaxima <= comprimido)
        return {};
    return QStringLiteral("o membro \"%1\" diz se expandir de %2 para %3 bytes, mais de %4 vezes "
                          "o seu tamanho no arquivo; um banco de dados não se comprime assim")
        .arg(nome.left(120))
        .arg(comprimido)
        .arg(tamanho)
        .arg(Backup::RazaoMaxima);
}

// The disk space part of the unpacking rule: `necessario` bytes unpacked into `pasta`.
QString problemaEspaco(qint64 necessario, qint64 livre)
{
    // A disk that does not tell its free space (some network and container mounts) does not
    // stop a restore: the ratio rule, the stop at the declared size and the checked writes still
    // bound the unpacking.
    if (livre < 0)
        return {};
    // The size plus its margin: 100 MB needs 164 MB free, because the 64 MB floor exceeds the 5 MB
    // share.
    const qint64 exigido = necessario + Backup::margemLivre(necessario);
    if (livre >= exigido)
        return {};
    return QStringLiteral("não há espaço livre suficiente no disco da pasta de dados: são "
                          "necessários %1 MB e há %2 MB livres")
        .arg(emMB(exigido), QString::number(livre / (1024 * 1024)));
}

// The file names of the work folders, with the id of the process that made them.
const QRegularExpression &padraoPastaTrabalho()
{
    // Group 1 is the pid of the creating process, up to ten digits; the last six characters come
    // from QTemporaryDir.
    static const QRegularExpression p(
        QStringLiteral("^(?:backup|restauracao)-([0-9]{1,10})-[A-Za-z0-9]{6}$"));
    return p;
}

// A work folder of an earlier version, whose name carries no process id: abandoned once nothing
// was created or removed in it for a day (no backup or restore runs that long).
bool pastaAntigaAbandonada(const QFileInfo &pasta)
{
    static const QRegularExpression antiga(
        QStringLiteral("^(?:backup|restauracao)-[A-Za-z0-9]{6}$"));
    return antiga.match(pasta.fileName()).hasMatch() &&
           pasta.lastModified().secsTo(QDateTime::currentDateTime()) > 24 * 60 * 60;
}

bool processoVivo(qint64 pid)
{
    // A pid of 0 or below counts as dead. This process's own pid counts as alive, so folders it is
    // still using are never removed.
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return pid > 0;
#ifdef Q_OS_WIN
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    // Access denied means the process exists but belongs to another account, so it counts as
    // alive.
    if (!h)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD codigo = 0;
    // GetExitCodeProcess reports STILL_ACTIVE only while the process runs.
    const bool vivo = GetExitCodeProcess(h, &codigo) && codigo == STILL_ACTIVE;
    CloseHandle(h);
    return vivo;
#else
    // A pid beyond pid_t's range cannot be a process, and the cast below would cut it short.
    if (pid > std::numeric_limits<pid_t>::max())
        return false;
    // Signal 0 sends nothing and only checks the pid. EPERM means the process exists under another
    // user, so it counts as alive.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}
} // namespace

namespace Backup
{
qint64 espacoLivreNoDisco(const QString &pasta)
{
    const QStorageInfo disco(pasta);
    // Returns -1 when the disk cannot be queried; problemaEspaco takes a negative value as unknown
    // and lets the unpacking go on.
    return disco.isValid() && disco.isReady() ? disco.bytesAvailable() : -1;
}

qint64 margemLivre(qint64 tamanho)
{
    // At least 64 MB, else 5% of the size: 2,000 MB gives 100 MB, and anything under 1,280 MB
    // gives the 64 MB floor.
    return std::max<qint64>(qint64(64) * 1024 * 1024, tamanho / 20);
}

QString problemaMembro(const QString &nome, qint64 tamanho, qint64 comprimido, qint64 livre)
{
    // A ratio problem is reported in place of a space problem; the space is checked only when the
    // ratio passes.
    const QString razao = problemaRazao(nome, tamanho, comprimido);
    return razao.isEmpty() ? problemaEspaco(tamanho, livre) : razao;
}

void limparTemporarios(const QString &pastaDados)
{
    const QFileInfo base(QDir(pastaDados).filePath(PastaTemporaria));
    // Only a real folder of the data folder (never through a link to elsewhere).
    if (pastaDados.isEmpty() || base.isSymLink() || !base.isDir())
        return;
    const QFileInfoList pastas =
        QDir(base.absoluteFilePath())
            .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                           QDir::Name);
    for (const QFileInfo &p : pastas) {
        const QRegularExpressionMatch m = padraoPastaTrabalho().match(p.fileName());
        // A new-style folder may be removed only when its name carries a pid and no process with
        // that pid runs.
        const bool nossa = m.hasMatch() && !processoVivo(m.captured(1).toLongLong());
        // A link is skipped even when its name matches, so nothing is removed through it.
        if (p.isSymLink() || !(nossa || pastaAntigaAbandonada(p)))
            continue;
        // A restore that could not put the previous database back left it here for the operator.
        if (QFileInfo::exists(QDir(p.absoluteFilePath()).filePath(QStringLiteral("anterior.db"))))
            continue;
        // A failure is only logged; cleanup never fails its caller.
        if (!QDir(p.absoluteFilePath()).removeRecursively())
            qWarning("Não foi possível remover a pasta de trabalho %s",
                     qUtf8Printable(p.absoluteFilePath()));
    }
}

bool nomeBackupValido(const QString &caminho)
{
    const QString nome = QFileInfo(caminho).fileName();
    const int ponto = nome.lastIndexOf(QLatin1Char('.'));
    // The text from the last dot on must be exactly ".zip", case-sensitive: "a.tar.zip" passes,
    // while "copia.ZIP" and "copia" do not.
    return !nome.isEmpty() && ponto >= 0 && nome.mid(ponto) == QStringLiteral(".zip");
}

QString problemaDestino(const QString &destino)
{
    // The folder the file would go into must already exist; it is never created here.
    if (destino.isEmpty() || !QFileInfo(destino).absoluteDir().exists())
        return Mensagem::CaminhoInvalido;
    if (!nomeBackupValido(destino))
        return Mensagem::NomeInvalido;
    return {};
}

QString nomeBackupProposto(const QDate &dia)
{
    // Day, month and year, two digits each.
    return QStringLiteral("Ventrix-") + dia.toString(QStringLiteral("ddMMyy")) +
           QStringLiteral(".zip");
}

// Only the first line counts, trimmed, so "7" followed by CRLF gives 7. Text that is not a number
// gives 0, the same value as an archive with no marker.
int versaoDoMarcador(const QByteArray &conteudo)
{
    QByteArray linha = conteudo;
    const qsizetype fim = linha.indexOf('\n');
    if (fim >= 0)
        linha.truncate(fim);
    bool ok = false;
    const int v = linha.trimmed().toInt(&ok);
    return ok ? v : 0;
}

bool verificarBanco(const QString &pasta, QString *erro)
{
    const QString arquivo = QDir(pasta).filePath(BancoDados::NomeArquivo);
    if (!QFileInfo(arquivo).isFile()) { // BancoDados::abrir would create a new one
        *erro = QStringLiteral("o banco de dados não existe");
        return false;
    }
    BancoDados db;
    if (!db.abrir(pasta, true)) {
        // The work folder means nothing to the operator: the file goes by its own name.
        *erro =
            semPontoFinal(db.erro().replace(Arquivos::exibir(arquivo), BancoDados::NomeArquivo));
        return false;
    }
    if (const std::optional<QString> estranho = db.objetoEstranho()) {
        *erro = *estranho;
        return false;
    }
    const QStringList problemas = db.verificarIntegridade();
    // A healthy database gives exactly one line, "ok"; any other list is treated as damage.
    if (problemas != QStringList{QStringLiteral("ok")}) {
        // SQLite's own lines are English: they go to the log.
        for (const QString &p : problemas.mid(0, 20))
            qWarning("integrity_check: %s", qUtf8Printable(p));
        *erro = QStringLiteral("o banco de dados está danificado");
        return false;
    }
    return true;
}

Resultado criarBackup(const QString &arquivoBanco, const QString &destino,
                      const Progresso &progresso, const EspacoLivre &espacoLivre)
{
    // The progress function is optional; an empty one is never called.
    auto avancar = [&](int p) {
        if (progresso)
            progresso(p);
    };
    const QString problema = problemaDestino(destino);
    if (!problema.isEmpty())
        return falha(Falha::Erro, problema);
    QString erro;
    if (!BancoDados::arquivoEhNosso(arquivoBanco, &erro))
        return falha(Falha::Erro, erro);
    avancar(0);

    const auto pasta =
        criarPastaTemporaria(QFileInfo(arquivoBanco).absolutePath(), "backup", &erro);
    if (!pasta)
        return falha(Falha::Erro, erro);
    const QString copia = pasta->filePath(BancoDados::NomeArquivo);
    {
        // The read-only connection to the live database lives only in this block, so it is closed
        // before the slow verification and packing.
        ConexaoAvulsa origem(arquivoBanco, true);
        if (!origem.aberta())
            return falha(Falha::Erro, QStringLiteral("Não foi possível abrir o banco de dados "
                                                     "%1: %2.")
                                          .arg(Arquivos::exibir(arquivoBanco), origem.erro()));
        if (!BancoDados::copiarConsistente(origem.db(), copia, &erro))
            return falha(Falha::Erro, erro);
    }
    avancar(30);
    // The copy is verified, not the live file, so the archive holds exactly what was checked.
    if (!verificarBanco(pasta->path(), &erro))
        return falha(
            Falha::Erro,
            QStringLiteral("A cópia do banco de dados não passou na verificação: %1.").arg(erro));
    avancar(45);

    // The marker goes in first, from bytes; the database member is read from the copy's file.
    const QList<ArquivoZip::Entrada> membros = {
        {NomeMarcador, marcadorAtual(), {}},
        {BancoDados::NomeArquivo, {}, copia},
    };
    // The archive is made in the work folder, then written to its place as every file for the
    // operator is: never over the database's own files (also through a link), whole or not at all.
    const QString pronto = pasta->filePath(QStringLiteral("backup.zip"));
    // Packing maps to progress 45 to 85.
    if (!ArquivoZip::escrever(
            pronto, membros, [&](double parte) { avancar(45 + int(parte * 40)); }, &erro))
        return falha(Falha::Erro, erro);
    // Would a restore on this data folder take it? The work files are gone by then.
    Resultado feito;
    {
        ArquivoZip::Leitor leitor;
        // Re-reading the finished archive through Leitor applies the same member checks a restore
        // would; an unreadable archive or a missing database member fails the backup.
        const auto banco = leitor.abrir(pronto) ? leitor.membro(BancoDados::NomeArquivo)
                                                : std::optional<ArquivoZip::Membro>();
        if (!banco)
            return falha(Falha::Erro,
                         QStringLiteral("O arquivo de backup feito não pôde ser relido: %1")
                             .arg(leitor.erro()));
        const QString pastaDados = QFileInfo(arquivoBanco).absolutePath();
        qint64 livre = espacoLivre ? espacoLivre(pastaDados) : espacoLivreNoDisco(pastaDados);
        // An unknown free space stays unknown. Otherwise the sizes of the copy and of the archive
        // are added back, because that space will be free again.
        if (livre >= 0)
            livre += QFileInfo(copia).size() + QFileInfo(pronto).size();
        const QString problema =
            problemaMembro(banco->nome, banco->tamanho, banco->comprimido, livre);
        // A problem here only sets a warning in the result; the backup is still written.
        if (!problema.isEmpty())
            feito.aviso = QStringLiteral("Este backup não poderia ser restaurado agora nesta pasta "
                                         "de dados: %1.")
                              .arg(problema);
    }
    // Writing out maps to progress 85 to 100.
    if (!copiarParaSaida(
            pronto, destino, arquivoBanco, [&](double parte) { avancar(85 + int(parte * 15)); },
            &erro))
        return falha(Falha::Erro, erro);
    avancar(100);
    return feito;
}

Restauracao::Restauracao(const QString &pastaDados) : m_pastaDados(pastaDados) {}

Restauracao::~Restauracao() = default;

namespace
{
// Unpacks the archive's database member and checks it.
Resultado extrairBanco(ArquivoZip::Leitor &zip, const QString &pasta, qint64 livre,
                       const Progresso &avancar)
{
    QList<ArquivoZip::Membro> bancos;
    for (const ArquivoZip::Membro &m : zip.membros())
        if (m.nome.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
            bancos << m;
    // Every member ending in .db, in any case, is counted. There must be exactly one, and it must
    // be NomeArquivo, so an "outro.db" beside it or in its place refuses the archive.
    if (bancos.size() != 1 ||
        bancos.first().nome.compare(BancoDados::NomeArquivo, Qt::CaseInsensitive) != 0)
        return falha(Falha::ArquivoRecusado,
                     QStringLiteral("O arquivo deve ter um único banco de dados, %1.")
                         .arg(BancoDados::NomeArquivo));
    const ArquivoZip::Membro banco = bancos.first();
    // A bad ratio is the archive's fault and refuses it. Too little space is a plain error, since
    // freeing space could let a retry succeed.
    const QString razao = problemaRazao(banco.nome, banco.tamanho, banco.comprimido);
    if (!razao.isEmpty())
        return falha(Falha::ArquivoRecusado, QStringLiteral("Arquivo recusado: %1.").arg(razao));
    const QString espaco = problemaEspaco(banco.tamanho, livre);
    if (!espaco.isEmpty())
        return falha(Falha::Erro, QStringLiteral("Não é possível restaurar: %1.").arg(espaco));
    const QString destino = QDir(pasta).filePath(BancoDados::NomeArquivo);
    // Sixteen bytes: the header text and its terminating zero, as SQLite writes them.
    static const QByteArray CabecalhoSQLite("SQLite format 3", 16); // with its closing zero
    // Unpacking maps to progress 5 to 65 by the bytes written against the declared size, which the
    // max keeps from being a zero divisor.
    const bool extraido = zip.extrairMembro(
        banco, destino,
        [&](qint64 lidos) { avancar(5 + int(60 * lidos / std::max<qint64>(banco.tamanho, 1))); },
        CabecalhoSQLite);
    if (!extraido)
        return falha(Falha::ArquivoRecusado, zip.erro());
    return {};
}

// Unpacks the Paradox tables of an earlier program's archive and imports them into a new
// database file.
Resultado importarTabelas(ArquivoZip::Leitor &zip, const QString &pasta, qint64 livre,
                          const Progresso &avancar)
{
    const QString tabelas = QDir(pasta).filePath(QStringLiteral("paradox"));
    if (!QDir().mkpath(tabelas))
        return falha(Falha::Erro,
                     QStringLiteral("Não foi possível criar a pasta %1.").arg(tabelas));
    QList<QPair<ArquivoZip::Membro, QString>> extrair;
    qint64 total = 0;
    for (const QString &arquivo : ImportacaoParadox::arquivosDasTabelas()) {
        const auto m = zip.membro(arquivo);
        if (!m)
            continue; // the importer names a missing table
        const QString razao = problemaRazao(m->nome, m->tamanho, m->comprimido);
        if (!razao.isEmpty())
            return falha(Falha::ArquivoRecusado,
                         QStringLiteral("Arquivo recusado: %1.").arg(razao));
        // Each table is unpacked under its expected name, never under the member's own spelling.
        extrair.append({*m, QDir(tabelas).filePath(arquivo)});
        total += m->tamanho;
    }
    // Below, a total over a quarter of qint64's range is refused outright, so twice the total plus
    // its margin cannot overflow.
    QString erro;
    // The tables unpacked and the database built from them.
    const QString espaco = total > std::numeric_limits<qint64>::max() / 4
                               ? QStringLiteral("as tabelas são grandes demais")
                               : problemaEspaco(2 * total, livre);
    if (!espaco.isEmpty())
        return falha(Falha::Erro, QStringLiteral("Não é possível restaurar: %1.").arg(espaco));
    // feitos sums the declared sizes of members already unpacked, so progress runs from 5 to 35
    // over all the tables together.
    qint64 feitos = 0;
    for (const auto &[membro, destino] : extrair) {
        const bool extraido = zip.extrairMembro(membro, destino, [&](qint64 lidos) {
            avancar(5 + int(30 * (feitos + lidos) / std::max<qint64>(total, 1)));
        });
        if (!extraido)
            return falha(Falha::ArquivoRecusado, zip.erro());
        feitos += membro.tamanho;
    }
    // The import maps its 0 to 100 onto 35 to 65.
    if (!ImportacaoParadox::importar(
            tabelas, pasta, [&](int p) { avancar(35 + p * 30 / 100); }, &erro))
        return falha(Falha::ArquivoRecusado, erro);
    return {};
}
} // namespace

Resultado Restauracao::preparar(const QString &arquivoZip, const Progresso &progresso)
{
    Resultado r = prepararArquivo(arquivoZip, progresso);
    // The message gets one final period, a line break and SemNovaTentativa.
    if (r.falha == Falha::ArquivoRecusado) // what the archive holds does not change on a retry
        r.erro = semPontoFinal(r.erro) + QStringLiteral(".\n") + Mensagem::SemNovaTentativa;
    return r;
}

Resultado Restauracao::prepararArquivo(const QString &arquivoZip, const Progresso &progresso)
{
    auto avancar = [&](int p) {
        if (progresso)
            progresso(p);
    };
    // Any earlier preparation is dropped first, along with its work folder, so a failed call
    // leaves nothing for substituir.
    m_temporaria.reset();
    m_novo.clear();
    m_versao = 0;
    avancar(0);
    if (!QFileInfo(arquivoZip).isFile())
        return falha(Falha::Erro, Mensagem::ArquivoNaoEncontrado);

    ArquivoZip::Leitor zip;
    // An archive that fails Leitor's checks is refused rather than reported as an error to retry.
    if (!zip.abrir(arquivoZip))
        return falha(Falha::ArquivoRecusado, zip.erro());
    const auto marcador = zip.membro(NomeMarcador);
    // Without a marker, m_versao stays 0.
    if (marcador) {
        QByteArray conteudo;
        constexpr qint64 TamanhoMaximoMarcador = 1024;
        // A marker declaring more than 1024 bytes refuses the archive.
        if (!zip.lerMembro(*marcador, TamanhoMaximoMarcador, &conteudo))
            return falha(Falha::ArquivoRecusado, zip.erro());
        m_versao = versaoDoMarcador(conteudo);
    }
    const bool nosso = m_versao == BancoDados::VersaoEsquema;
    // Versions from VersaoMinima to VersaoParadoxMaxima are restored by importing their Paradox
    // tables.
    const bool paradox = m_versao >= VersaoMinima && m_versao <= VersaoParadoxMaxima;
    if (!nosso && !paradox)
        return falha(Falha::VersaoIncompativel, Mensagem::VersaoIncompativel);
    if (!zip.pastaSuperior().isEmpty()) {
        // Packed again from its folder: that folder holds a backup's members and nothing else.
        QStringList aceitos{NomeMarcador};
        aceitos << (nosso ? QStringList{BancoDados::NomeArquivo}
                          : ImportacaoParadox::arquivosDasTabelas());
        // Names are compared ignoring case; a single extra member refuses the whole archive.
        for (const ArquivoZip::Membro &m : zip.membros())
            if (!aceitos.contains(m.nome, Qt::CaseInsensitive))
                return falha(Falha::ArquivoRecusado,
                             QStringLiteral("A pasta \"%1\" do arquivo tem \"%2\", que não é "
                                            "parte de um backup.")
                                 .arg(zip.pastaSuperior().left(120), m.nome.left(120)));
    }
    avancar(5);

    QString erro;
    // The work folder is made only after the archive's member list and marker are accepted.
    auto pasta = criarPastaTemporaria(m_pastaDados, "restauracao", &erro);
    if (!pasta)
        return falha(Falha::Erro, erro);
    // When set, the injected function is asked about the data folder; otherwise the query goes to
    // the work folder's disk, where the new database is written.
    const qint64 livre =
        m_espacoLivre ? m_espacoLivre(m_pastaDados) : espacoLivreNoDisco(pasta->path());
    const Resultado r = nosso ? extrairBanco(zip, pasta->path(), livre, avancar)
                              : importarTabelas(zip, pasta->path(), livre, avancar);
    if (!r.ok())
        return r;
    // The archive is closed once unpacking is done; the verification reads only the new file.
    zip.fechar();
    avancar(65);
    if (!verificarBanco(pasta->path(), &erro))
        return falha(Falha::ArquivoRecusado,
                     QStringLiteral("O banco de dados do arquivo foi recusado: %1.").arg(erro));
    avancar(100);
    // m_novo and m_temporaria are set only here, on success, and substituir checks them first.
    m_novo = QDir(pasta->path()).filePath(BancoDados::NomeArquivo);
    m_temporaria = std::move(pasta);
    return {};
}

Resultado Restauracao::substituir(TfrmDM &dm)
{
    if (!m_temporaria || m_novo.isEmpty())
        return falha(Falha::Erro,
                     QStringLiteral("Não há banco de dados preparado para restaurar."));
    const QString vivo = dm.arquivoBanco();
    const QString pasta = QFileInfo(vivo).absolutePath();
    const QString anterior = m_temporaria->filePath(QStringLiteral("anterior.db"));
    QString erro;
    QStringList falhasAbertura;
    // Each failed reopening adds its messages, so the result carries those of every attempt.
    auto reabrir = [&] {
        if (dm.AbrirTabelas())
            return true;
        falhasAbertura << dm.mensagensFalhaAbertura();
        return false;
    };
    auto comFalhasAbertura = [&](Resultado r) {
        r.falhasAbertura = falhasAbertura;
        return r;
    };
    // The tables are closed before any file is touched.
    dm.FecharTabelas();
    // Gives up with the live file untouched and reopens it.
    auto desistir = [&](const QString &texto) {
        reabrir();
        return comFalhasAbertura(falha(Falha::Erro, texto));
    };
    // A journal left by a crash would be played back into the new file on the next open.
    for (const QString &diario : {vivo + QStringLiteral("-journal"), vivo + QStringLiteral("-wal")})
        if (QFileInfo::exists(diario))
            return desistir(QStringLiteral("O banco de dados tem uma transação pendente (%1); "
                                           "nada foi substituído.")
                                .arg(Arquivos::exibir(diario)));
    // With no live database there is nothing to keep; if the new file then fails to open, it is
    // removed instead.
    const bool haviaBanco = QFileInfo::exists(vivo);
    if (haviaBanco && !Arquivos::guardarVersao(vivo, anterior, &erro))
        return desistir(erro);
    // The new file is flushed before the rename, so the name never points at contents still held
    // in memory.
    if (!Arquivos::sincronizar(m_novo, &erro) || !Arquivos::substituir(m_novo, vivo, &erro))
        return desistir(erro);
    QString erroReabrir;
    // The folder flush makes the rename last, and reopening the tables shows the new file works;
    // success needs both.
    if (Arquivos::sincronizarPasta(pasta, &erro) && reabrir()) {
        m_temporaria.reset(); // the previous file goes with the work folder
        m_novo.clear();
        return {};
    }
    // Put the previous file back.
    erroReabrir = erro.isEmpty() ? dm.ultimoErro() : erro;
    // erro is set only when the folder flush failed; otherwise the reopening failed and dm's last
    // error explains it. The tables are closed before the previous file goes back.
    dm.FecharTabelas();
    QString erroVolta;
    // When no database existed before, removing the new file returns the data folder to its
    // earlier state.
    const bool voltou = haviaBanco ? Arquivos::substituir(anterior, vivo, &erroVolta) &&
                                         Arquivos::sincronizarPasta(pasta, &erroVolta)
                                   : QFile::remove(vivo);
    // Reopens whichever file is now in place; any failures add to falhasAbertura.
    reabrir();
    if (!voltou) {
        m_temporaria->setAutoRemove(false); // it holds the only copy of the previous database
        return comFalhasAbertura(falha(
            Falha::Erro, QStringLiteral("O banco de dados restaurado não pôde ser aberto (%1) e o "
                                        "anterior não pôde ser recolocado (%2); ele está em %3.")
                             .arg(erroReabrir, erroVolta, Arquivos::exibir(anterior))));
    }
    return comFalhasAbertura(
        falha(Falha::Erro, QStringLiteral("O banco de dados restaurado não pôde ser aberto "
                                          "(%1); o anterior foi recolocado.")
                               .arg(erroReabrir)));
}

Resultado restaurar(TfrmDM &dm, const QString &arquivoZip, const Progresso &progresso)
{
    // Prepares and replaces in one call; a failed preparation leaves the live database untouched.
    Restauracao r(dm.pastaDados());
    const Resultado preparado = r.preparar(arquivoZip, progresso);
    if (!preparado.ok())
        return preparado;
    return r.substituir(dm);
}
} // namespace Backup
