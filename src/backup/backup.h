#pragma once
// Backup and restore of the whole database as one zip archive, for the "Backup" dialog
// (TfrmBackup), ventrix-cli and the tests.
//
// An archive of this program holds two members: "BDVersao.dat" with the layout version "7000"
// and CR LF, and "ventrix.db", a consistent copy of the database (VACUUM INTO) taken while the
// program keeps running. An existing archive at the chosen path is replaced whole: the new one is
// written under a temporary name beside it and renamed over it.
//
// Archives of the earlier program carry a version from 6002 to 6999 and its Paradox tables
// (avmestre.db, avdados.db, ... with their .px and .mb files); a restore imports those tables
// into a new database of our layout (importacao_paradox.h). A version below 6002, above 7000 or
// missing is refused as incompatible.
//
// A restore has two halves:
// 1. Restauracao::preparar (any thread): the whole archive is checked and turned into a new
//    database file in a temporary folder inside the data folder ("Temp"): a readable zip whose
//    members are bare names of plain files (or all in one top folder, holding only the members
//    of a backup), the version marker, exactly one database member (or the six Paradox tables)
//    within the unpacking rule below, and the new file must pass SQLite's integrity check with
//    our application id, layout version and schema (no index, trigger or view we did not
//    create). The live database is not touched; a failure leaves nothing behind.
// 2. Restauracao::substituir (the thread that owns the data module): the data module closes its
//    connection (the folder lock stays held), the live file is kept under a second name in the
//    temporary folder, the new file replaces it by one rename, and the tables reopen. Should they
//    not reopen, the kept file is renamed back, so the live database is byte for byte what it
//    was.
//
// The unpacking rule, decided from the member list before anything is written: a member must
// fit on the data folder's disk with MargemLivre to spare, and one of more than
// TamanhoSemRazao bytes may not be packed more than RazaoMaxima to one (a database of ours packs
// about 27 to one; a zip bomb packs a thousand). The database member must start with SQLite's
// header, checked on its first bytes before its file is created; unpacking stops at the first
// byte past the declared size. A backup applies the same rule to the archive it has made and
// warns when a restore on this data folder would refuse it.
//
// Work folders in "Temp" are named "backup-PID-XXXXXX" and "restauracao-PID-XXXXXX" after the
// process that made them; limparTemporarios removes those of processes no longer running (a
// backup or restore killed midway) at the start of each program.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QTemporaryDir;
class TfrmDM;

namespace Backup
{
inline const QString NomeMarcador = QStringLiteral("BDVersao.dat");
// Oldest layout a restore accepts, and the last one of the Paradox tables.
constexpr int VersaoMinima = 6002;
constexpr int VersaoParadoxMaxima = 6999;
// Folders of the data folder: the file dialogs' start, and the restore's work folder.
inline const QString PastaBackups = QStringLiteral("Backups");
inline const QString PastaTemporaria = QStringLiteral("Temp");

// The operator's messages of backup and restore, shared by the dialog and ventrix-cli.
namespace Mensagem
{
inline const QString CaminhoInvalido = QStringLiteral("Caminho não encontrado ou inválido!");
inline const QString NomeInvalido =
    QStringLiteral("Nome de arquivo inválido!\nArquivo deve ter extensão .zip");
inline const QString ArquivoNaoEncontrado = QStringLiteral("Arquivo não encontrado!");
inline const QString ErroBackup = QStringLiteral("Erro ao efetuar backup. Tente novamente!!");
inline const QString BackupFeito = QStringLiteral("Backup efetuado com sucesso!");
inline const QString PerguntaRestaurar =
    QStringLiteral("Os dados acrescentados após o último Backup serão perdidos. Deseja realmente "
                   "continuar?");
inline const QString VersaoIncompativel =
    QStringLiteral("Este Backup foi criado em uma versão incompatível\ncom esta Versão, e não "
                   "poderá ser restaurado!");
inline const QString ErroRestauracao =
    QStringLiteral("Erro ao restaurar backup. Tente novamente!!");
// Follows the reason of an archive refused for what it holds.
inline const QString SemNovaTentativa =
    QStringLiteral("Este arquivo não pode ser restaurado: tentar novamente não resolve.");
inline const QString RestauracaoFeita = QStringLiteral("Backup restaurado com sucesso!");
} // namespace Mensagem

enum class Falha {
    Nenhuma,
    VersaoIncompativel, // no marker, or a version this program cannot restore
    ArquivoRecusado,    // damaged, hostile or foreign archive; nothing was changed
    Erro,               // the work itself failed (disk, permissions); see erro
};

struct Resultado {
    Falha falha = Falha::Nenhuma;
    QString erro;    // in Portuguese, for the operator
    QString aviso{}; // a backup written that this data folder could not restore now (see above)
    // What the data module told of each reopening of the database that failed on the way (see
    // TfrmDM::mensagensFalhaAbertura), in order; the caller shows them before the result.
    QStringList falhasAbertura{};
    bool ok() const { return falha == Falha::Nenhuma; }
};

// Called with the share of the work done, 0 to 100, from the thread doing the work.
using Progresso = std::function<void(int percentual)>;
// The bytes free for this user on the disk of a folder; -1 when unknown. Tests give their own.
using EspacoLivre = std::function<qint64(const QString &pasta)>;
qint64 espacoLivreNoDisco(const QString &pasta);

// The unpacking rule (see above).
constexpr qint64 RazaoMaxima = 400;
constexpr qint64 TamanhoSemRazao = qint64(1) << 20;
// The disk space kept free after unpacking `tamanho` bytes: 64 MiB or a twentieth, the larger.
qint64 margemLivre(qint64 tamanho);
// Why the member `nome` of `tamanho` declared and `comprimido` packed bytes cannot be unpacked
// onto a disk with `livre` bytes free (-1: unknown); empty when it can.
QString problemaMembro(const QString &nome, qint64 tamanho, qint64 comprimido, qint64 livre);
// Removes the work folders of backups and restores left in `pastaDados`/Temp by processes that
// are no longer running. A folder holding the only copy of a database ("anterior.db") is kept.
void limparTemporarios(const QString &pastaDados);

// The backup file name rule: a name whose extension is exactly ".zip" (lower case).
bool nomeBackupValido(const QString &caminho);
// Why `destino` cannot receive a backup (Mensagem::CaminhoInvalido when its folder does not
// exist, Mensagem::NomeInvalido when the name breaks the rule); empty when it can.
QString problemaDestino(const QString &destino);
// The proposed name of a backup taken on `dia`: "Ventrix-ddmmyy.zip".
QString nomeBackupProposto(const QDate &dia);
// The layout version written in a marker member: the first line as a whole number, 0 when it
// is not one.
int versaoDoMarcador(const QByteArray &conteudo);

// Writes a backup of the database file `arquivoBanco` (the live one, open or not) to `destino`.
// Refuses a name that breaks the rule (so the database, its lock and its journals are never the
// destination) and a folder that does not exist.
Resultado criarBackup(const QString &arquivoBanco, const QString &destino,
                      const Progresso &progresso = {}, const EspacoLivre &espacoLivre = {});

// Checks the database file "ventrix.db" of `pasta` without writing to it: our header, layout
// version and schema (the six tables as this program creates them, no other index, view or
// trigger), and SQLite's integrity check. False with the reason in *erro.
bool verificarBanco(const QString &pasta, QString *erro);

class Restauracao
{
public:
    // `pastaDados`: the data folder whose database is to be replaced.
    explicit Restauracao(const QString &pastaDados);
    ~Restauracao();
    Restauracao(const Restauracao &) = delete;
    Restauracao &operator=(const Restauracao &) = delete;

    // First half, on any thread (see above).
    Resultado preparar(const QString &arquivoZip, const Progresso &progresso = {});
    // Where preparar learns the free space of the data folder's disk (tests give their own).
    void definirEspacoLivre(EspacoLivre f) { m_espacoLivre = std::move(f); }
    // The archive's layout version (after preparar read it; 0 before).
    int versao() const { return m_versao; }
    // Second half, on the thread of `dm`, after preparar succeeded. `dm` must work on the same
    // data folder.
    Resultado substituir(TfrmDM &dm);

private:
    Resultado prepararArquivo(const QString &arquivoZip, const Progresso &progresso);

    QString m_pastaDados;
    std::unique_ptr<QTemporaryDir> m_temporaria;
    QString m_novo; // the checked new database file, inside m_temporaria
    int m_versao = 0;
    EspacoLivre m_espacoLivre;
};

// Both halves one after the other on the thread of `dm` (ventrix-cli).
Resultado restaurar(TfrmDM &dm, const QString &arquivoZip, const Progresso &progresso = {});
} // namespace Backup
