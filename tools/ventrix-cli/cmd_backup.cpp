// ventrix-cli backup --out FILE.zip: a backup archive of the data folder's database, taken as the
// "Backup" dialog takes it (a consistent copy, also while the program is running and writing).
// Exit codes: 0 written, 1 the backup failed (nothing left at FILE.zip but what was there),
// 2 bad arguments.
#include "backup/backup.h"
#include "cli.h"
#include "data/database.h"

#include <QDir>
#include <QFileInfo>

namespace
{
const QString Uso = QStringLiteral("backup --out ARQUIVO.zip");

int fazerBackup(const CliContext &c)
{
    if (!cliSomenteLocal(c))
        return 2;
    const QString destino = cliOption(c.args, QStringLiteral("--out"));
    if (destino.isEmpty()) {
        cliError(QStringLiteral("uso: ventrix-cli [--data PASTA] ") + Uso);
        return 2;
    }
    const QString problema = Backup::problemaDestino(destino);
    if (!problema.isEmpty()) {
        cliError(problema);
        return 2;
    }
    const QString banco = QDir(cliDataFolder(c)).filePath(BancoDados::NomeArquivo);
    if (!QFileInfo(banco).isFile()) {
        cliError(QStringLiteral("Não há banco de dados em %1.")
                     .arg(QDir::toNativeSeparators(cliDataFolder(c))));
        return 1;
    }
    const Backup::Resultado r = Backup::criarBackup(banco, destino);
    if (!r.ok()) {
        cliError(Backup::Mensagem::ErroBackup);
        cliError(r.erro);
        return 1;
    }
    if (!r.aviso.isEmpty())
        cliWarning(r.aviso);
    cliPrint(QStringLiteral("backup: %1").arg(QDir::toNativeSeparators(destino)));
    return 0;
}
} // namespace

static CliCommandRegistration
    reg(QStringLiteral("backup"), Uso,
        QStringLiteral("grava um backup do banco de dados (BDVersao.dat e ventrix.db)"),
        CliArgumentos{{{QStringLiteral("--out"), QStringLiteral("ARQUIVO.zip")}}}, fazerBackup);
