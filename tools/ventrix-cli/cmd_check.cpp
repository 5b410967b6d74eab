// ventrix-cli check: opens the database of the data folder (creating it when the folder has
// none), compares its size with its header, runs SQLite's integrity check and counts the rows of
// every table. An existing file is opened read-only, so a damaged or foreign file is left exactly
// as it was. On a server (--database) it first prints the engine and the server's version.
//
// A save cut off by a kill leaves its journal, and SQLite reads the file only after rolling that
// save back, which a read-only open cannot do. The file and its journal are then copied into a
// temporary folder and the copy is rolled back and checked: what the program will find once it
// opens the file, and the files themselves stay as they are.
#include "cli.h"
#include "data/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace
{
int verificar(const BancoDados &db)
{
    const QStringList problemas = db.verificarIntegridade();
    if (problemas != QStringList{QStringLiteral("ok")}) {
        cliError(
            QStringLiteral("O banco de dados %1 não passou na verificação:").arg(db.descricao()));
        for (const QString &p : problemas)
            cliError(p);
        return 1;
    }
    cliPrint(QStringLiteral("ok"));
    for (const Esquema::Tabela &t : Esquema::tabelas()) {
        const qint64 linhas = db.contarLinhas(t.nome);
        if (linhas < 0) {
            cliError(QStringLiteral("Não foi possível contar as linhas da tabela %1.").arg(t.nome));
            return 1;
        }
        cliPrint(QStringLiteral("%1 %2").arg(t.nome).arg(linhas));
    }
    return 0;
}

bool copiar(const QString &origem, const QString &pasta)
{
    const QString destino = QDir(pasta).filePath(QFileInfo(origem).fileName());
    QFile f(origem);
    if (f.copy(destino))
        return true;
    cliError(QStringLiteral("Não foi possível copiar %1 para %2: %3")
                 .arg(QDir::toNativeSeparators(origem), QDir::toNativeSeparators(destino),
                      f.errorString()));
    return false;
}

// `db` still holds the folder, so nobody writes the two files while they are copied.
int verificarCopiaDesfeita(const BancoDados &db)
{
    QTemporaryDir pasta;
    if (!pasta.isValid()) {
        cliError(QStringLiteral("Não foi possível criar uma pasta temporária: ") +
                 pasta.errorString());
        return 1;
    }
    if (!copiar(db.arquivo(), pasta.path()) || !copiar(db.arquivoJornal(), pasta.path()))
        return 1;
    BancoDados copia;
    if (!copia.abrir(pasta.path())) {
        cliError(copia.erro());
        return 1;
    }
    if (copia.gravacaoInterrompida()) {
        cliError(QStringLiteral("Não foi possível desfazer a gravação interrompida numa cópia do "
                                "banco de dados."));
        return 1;
    }
    return verificar(copia);
}
} // namespace

static CliCommandRegistration
    reg(QStringLiteral("check"), QStringLiteral("check"),
        QStringLiteral("verifica a integridade do banco de dados e conta as linhas de cada tabela"),
        CliArgumentos{}, [](const CliContext &c) {
            BancoDados db;
            if (c.servidor) {
                if (!db.abrirServidor(*c.servidor)) {
                    cliError(db.erro());
                    return 1;
                }
                cliPrint(QStringLiteral("motor: ") + db.versaoMotor());
                return verificar(db);
            }
            if (db.abrir(cliDataFolder(c), true))
                return verificar(db);
            if (db.falha() != BancoDados::Falha::GravacaoInterrompida) {
                cliError(db.erro());
                return 1;
            }
            cliWarning(db.erro() +
                       QStringLiteral(" A verificação a seguir é a de uma cópia com a gravação "
                                      "desfeita."));
            return verificarCopiaDesfeita(db);
        });
