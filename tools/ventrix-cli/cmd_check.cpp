// ventrix-cli check: opens the database of the data folder (creating it when the folder has
// none), runs SQLite's integrity check and counts the rows of every table. An existing file is
// opened read-only, so a damaged or foreign file is left exactly as it was.
#include "cli.h"
#include "data/database.h"

#include <QDir>

static CliCommandRegistration reg(
    QStringLiteral("check"),
    QStringLiteral(
        "check                verifica a integridade do banco de dados e conta as linhas "
        "de cada tabela"),
    [](const CliContext &c) {
        Database db;
        if (!db.abrir(cliDataFolder(c), true)) {
            cliError(db.erro());
            return 1;
        }
        const QStringList problemas = db.verificarIntegridade();
        if (problemas != QStringList{QStringLiteral("ok")}) {
            cliError(QStringLiteral("O banco de dados %1 está danificado:")
                         .arg(QDir::toNativeSeparators(db.arquivo())));
            for (const QString &p : problemas)
                cliError(p);
            return 1;
        }
        cliPrint(QStringLiteral("ok"));
        for (const Esquema::Tabela &t : Esquema::tabelas()) {
            const qint64 linhas = db.contarLinhas(t.nome);
            if (linhas < 0) {
                cliError(
                    QStringLiteral("Não foi possível contar as linhas da tabela %1.").arg(t.nome));
                return 1;
            }
            cliPrint(QStringLiteral("%1 %2").arg(t.nome).arg(linhas));
        }
        return 0;
    });
