// ventrix-cli restore --from FILE.zip [--yes]: replaces the data folder's database with the one of
// a backup archive (ours, or the Paradox tables of the earlier program), checked whole before
// anything is replaced, as the "Backup" dialog does. Without --yes the question of the dialog is
// asked on the terminal; without a terminal the command refuses to run.
// Exit codes: 0 restored, 1 refused or failed (the database is as it was), 2 bad arguments.
#include "backup/backup.h"
#include "cli.h"
#include "core/messages.h"
#include "data/data_module.h"

#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace
{
const QString Uso = QStringLiteral("restore --from ARQUIVO.zip [--yes]");

bool entradaEhTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(fileno(stdin)) != 0;
#endif
}

// The dialog's question on the terminal; Yes only for "s" or "sim".
bool confirmar()
{
    QTextStream out(stdout);
    out << Backup::Mensagem::PerguntaRestaurar << QStringLiteral(" [s/N] ") << Qt::flush;
    QTextStream in(stdin);
    const QString resposta = in.readLine(16).trimmed().toLower();
    return resposta == QStringLiteral("s") || resposta == QStringLiteral("sim");
}

int restaurar(const CliContext &c)
{
    if (!cliSomenteLocal(c))
        return 2;
    const QString arquivo = cliOption(c.args, QStringLiteral("--from"));
    if (arquivo.isEmpty()) {
        cliError(QStringLiteral("uso: ventrix-cli [--data PASTA] ") + Uso);
        return 2;
    }
    if (!QFileInfo(arquivo).isFile()) {
        cliError(Backup::Mensagem::ArquivoNaoEncontrado);
        return 2;
    }
    if (!cliFlag(c.args, QStringLiteral("--yes"))) {
        if (!entradaEhTerminal()) {
            cliError(QStringLiteral("restore substitui o banco de dados: sem um terminal para "
                                    "confirmar, use --yes."));
            return 2;
        }
        if (!confirmar()) {
            cliError(QStringLiteral("Restauração cancelada; nada foi alterado."));
            return 1;
        }
    }
    // A fresh folder gets an empty database first, which the archive then replaces.
    TfrmDM dm(cliDataFolder(c));
    if (!dm.TabelasAbertas) {
        cliFalhaAbertura(dm);
        return 1;
    }
    const Backup::Resultado r = Backup::restaurar(dm, arquivo);
    for (const QString &mensagem : r.falhasAbertura)
        Messages::error(mensagem);
    if (!r.ok()) {
        if (r.falha != Backup::Falha::VersaoIncompativel)
            cliError(Backup::Mensagem::ErroRestauracao);
        cliError(r.erro);
        return 1;
    }
    cliPrint(Backup::Mensagem::RestauracaoFeita);
    return 0;
}
} // namespace

static CliCommandRegistration
    reg(QStringLiteral("restore"), Uso,
        QStringLiteral("substitui o banco de dados pelo de um arquivo de backup conferido"),
        CliArgumentos{
            {{QStringLiteral("--from"), QStringLiteral("ARQUIVO.zip")}, {QStringLiteral("--yes")}}},
        restaurar);
