// The check and preparation of a restore (Backup::Restauracao::preparar) on any archive, with a
// data folder of the run's temporary folder (never the user's). Promises: an archive accepted has
// a version this program restores and gives a new database that passes the database check; a
// refused one says why and leaves the data folder exactly as it was, nothing left in its work
// folder; the prepared file goes when the restore is dropped; the archive itself is never changed.
//
// Paradox archives are checked up to the table reader: "ventrix-paradox" beside this target
// passes its input on unchanged (/bin/cat), so their tables are refused as a damaged helper
// stream (that stream is fuzzed by fuzz_paradox).
#include "backup/backup.h"
#include "data/database.h"
#include "fuzz_apoio.h"

#include <QDirIterator>
#include <QMap>

namespace
{
// Every file under `pasta` with its contents.
QMap<QString, QByteArray> Arquivos(const QString &pasta)
{
    QMap<QString, QByteArray> r;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        QFile f(caminho);
        r.insert(QDir(pasta).relativeFilePath(caminho),
                 f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    return r;
}

QStringList BancosPreparados(const QString &pasta)
{
    QStringList r;
    QDirIterator it(QDir(pasta).filePath(Backup::PastaTemporaria), {BancoDados::NomeArquivo},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        r << it.next();
    return r;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzApoio::iniciarAplicacao(argc, argv);
    const QString dados = QDir(FuzzApoio::pastaTemporaria()).filePath(QStringLiteral("dados"));
    QDir().mkpath(dados);
    // A live database of the data folder, which no restore check may touch.
    QFile vivo(QDir(dados).filePath(BancoDados::NomeArquivo));
    if (!vivo.open(QIODevice::WriteOnly) || vivo.write("banco vivo") != 10)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QByteArray entrada = FuzzApoio::bytes(dados, tamanho);
    const QString zip = FuzzApoio::gravarEntrada(QStringLiteral("entrada.zip"), dados, tamanho);
    const QString pastaDados = QDir(FuzzApoio::pastaTemporaria()).filePath(QStringLiteral("dados"));
    const QMap<QString, QByteArray> antes = Arquivos(pastaDados);

    (void)Backup::versaoDoMarcador(entrada);
    {
        Backup::Restauracao r(pastaDados);
        const Backup::Resultado resultado = r.preparar(zip);
        if (resultado.ok()) {
            const bool nosso = r.versao() == BancoDados::VersaoEsquema;
            VX_FUZZ_PROMESSA(nosso || (r.versao() >= Backup::VersaoMinima &&
                                       r.versao() <= Backup::VersaoParadoxMaxima));
            const QStringList bancos = BancosPreparados(pastaDados);
            VX_FUZZ_PROMESSA(bancos.size() == 1);
            QString erro;
            VX_FUZZ_PROMESSA(
                Backup::verificarBanco(QFileInfo(bancos.first()).absolutePath(), &erro));
        } else {
            VX_FUZZ_PROMESSA(!resultado.erro.isEmpty());
            VX_FUZZ_PROMESSA(Arquivos(pastaDados) == antes);
        }
    }
    VX_FUZZ_PROMESSA(Arquivos(pastaDados) == antes);
    QFile f(zip);
    VX_FUZZ_PROMESSA(f.open(QIODevice::ReadOnly) && f.readAll() == entrada);
    return 0;
}
