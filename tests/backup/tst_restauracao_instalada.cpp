// The installed program restores an archive of the earlier program: the build is installed
// into a temporary prefix (cmake --install, the files the package holds), the table reader sits
// in libexec/ventrix and not among the user commands in bin, and the installed ventrix-cli finds
// it there: the Paradox tables are imported. Without the reader in libexec the same restore is
// refused with the database unchanged, so nothing else is what the installed program ran.
#include "fixture_backup.h"
#include "support/processo.h"

#include <QProcess>
#include <QStandardPaths>

using namespace Fixture;

namespace
{
using Saida = SaidaProcesso;

// Installs the build into a temporary prefix with cmake --install and runs the installed
// ventrix-cli from there, so an earlier-program archive is restored with the files exactly as
// installed. initTestCase installs once, fills a source database and writes m_zip, an archive of
// its rows marked 6002, which all tests share. The table reader must be an executable in
// libexec/ventrix and absent from bin. The restore through bin/ventrix-cli must import the
// archive, and with the reader moved away the same restore must fail with code 1, name the reader
// and leave the database file unchanged. rodar runs any program with the config folder and a
// 300000 ms limit.
Saida rodar(const QString &programa, const QStringList &args, const QString &config)
{
    return rodarProcesso(programa, args, {.config = config, .limiteMs = 300000});
}

QStringList linhas(const QString &texto)
{
    return texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

class TstRestauracaoInstalada : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void leitorDeTabelasNaPastaDosProgramasInternos();
    void cliInstaladoRestauraArquivoDoProgramaAnterior();
    void semOLeitorInstaladoARestauracaoERecusada();

private:
    Saida cli(const QString &pasta, const QStringList &args) const
    {
        // Always the binary under the prefix, not the build tree's, with --data before the
        // command's arguments.
        return rodar(m_prefixo.filePath(QStringLiteral("bin/ventrix-cli")),
                     QStringList{QStringLiteral("--data"), pasta} + args, m_config.path());
    }
    QString leitor() const
    {
        return m_prefixo.filePath(QStringLiteral("libexec/ventrix/ventrix-paradox"));
    }

    // Created once for the whole run, so the installation and m_zip are shared by all three tests.
    QTemporaryDir m_prefixo, m_config, m_trabalho;
    Conteudo m_linhas;
    QString m_zip;
};

void TstRestauracaoInstalada::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_prefixo.isValid() && m_config.isValid() && m_trabalho.isValid());
    // CMAKE_COMMAND and VENTRIX_BUILD_DIR are compiled in; on failure, the install's output and
    // errors become the message.
    const Saida instalacao = rodar(QStringLiteral(CMAKE_COMMAND),
                                   {QStringLiteral("--install"), QStringLiteral(VENTRIX_BUILD_DIR),
                                    QStringLiteral("--prefix"), m_prefixo.path()},
                                   m_config.path());
    QVERIFY2(instalacao.codigo == 0, qPrintable(instalacao.out + instalacao.err));

    QTemporaryDir origem;
    {
        TfrmDM dm(origem.path());
        QVERIFY(dm.TabelasAbertas);
        preencher(dm);
        m_linhas = lerTabelas(dm.database().conexao());
    }
    QCOMPARE(m_linhas.value(QStringLiteral("avmestre")).size(), 2);
    m_zip = m_trabalho.filePath(QStringLiteral("antigo.zip"));
    escreverArquivoParadox(m_linhas, m_zip, 6002);
}

void TstRestauracaoInstalada::leitorDeTabelasNaPastaDosProgramasInternos()
{
    QVERIFY2(QFileInfo(leitor()).isExecutable(), qPrintable(leitor()));
    QVERIFY(!QFileInfo::exists(m_prefixo.filePath(QStringLiteral("bin/ventrix-paradox"))));
    // bin must hold exactly the three user programs, listed sorted by name.
    QCOMPARE(QDir(m_prefixo.filePath(QStringLiteral("bin")))
                 .entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{QStringLiteral("ventrix"), QStringLiteral("ventrix-cli"),
                          QStringLiteral("ventrix-sim")}));
}

void TstRestauracaoInstalada::cliInstaladoRestauraArquivoDoProgramaAnterior()
{
    QTemporaryDir dados;
    {
        TfrmDM dm(dados.path());
        // The target folder already holds a database with an extra group before the restore.
        QVERIFY(dm.inserirGrupo({9, QStringLiteral("OUTRO"), {}, {}}));
    }
    const Saida r = cli(dados.path(), {QStringLiteral("restore"), QStringLiteral("--from"), m_zip,
                                       QStringLiteral("--yes")});
    QVERIFY2(r.codigo == 0, qPrintable(r.err));
    QCOMPARE(r.out.trimmed(), QStringLiteral("Backup restaurado com sucesso!"));
    const Saida l = cli(dados.path(), {QStringLiteral("list")});
    QCOMPARE(l.codigo, 0);
    QCOMPARE(linhas(l.out), (QStringList{QStringLiteral("1\tJOSÉ DA CONCEIÇÃO\t01/03/2024\t%1")
                                             .arg(QString::asprintf("%.2f", 51.125)),
                                         QStringLiteral("2\tMARIA SOUZA\t02/03/2024\t%1")
                                             .arg(QString::asprintf("%.2f", 52.125))}));
}

void TstRestauracaoInstalada::semOLeitorInstaladoARestauracaoERecusada()
{
    const QString guardado = m_trabalho.filePath(QStringLiteral("ventrix-paradox"));
    // The reader is moved into the work folder only for the duration of this restore.
    QVERIFY(QFile::rename(leitor(), guardado));
    QTemporaryDir dados;
    {
        TfrmDM dm(dados.path());
        QVERIFY(dm.inserirGrupo({9, QStringLiteral("OUTRO"), {}, {}}));
    }
    const QByteArray antes = hash(QDir(dados.path()).filePath(BancoDados::NomeArquivo));
    const Saida r = cli(dados.path(), {QStringLiteral("restore"), QStringLiteral("--from"), m_zip,
                                       QStringLiteral("--yes")});
    // The reader is put back before any check, so a failing check cannot leave the installation
    // without it for later tests.
    QVERIFY(QFile::rename(guardado, leitor()));
    QVERIFY2(r.codigo == 1, qPrintable(QStringLiteral("exit %1: %2").arg(r.codigo).arg(r.err)));
    QVERIFY2(r.err.contains(QStringLiteral("ventrix-paradox")), qPrintable(r.err));
    QCOMPARE(hash(QDir(dados.path()).filePath(BancoDados::NomeArquivo)), antes);
}

QTEST_GUILESS_MAIN(TstRestauracaoInstalada)
#include "tst_restauracao_instalada.moc"
