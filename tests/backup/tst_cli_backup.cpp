// ventrix-cli backup and restore, run as built: a backup restores every row, a backup taken while
// another process stores evaluations restores to a consistent database, an archive of the earlier
// program is imported, and the exit codes say refused (1) or bad arguments (2) with the database
// left as it was.
#include "fixture_backup.h"
#include "support/destino_especial.h"
#include "support/processo.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

using namespace Fixture;

namespace
{
using Saida = SaidaProcesso;

// Runs the built ventrix-cli as a separate process against temporary folders and checks its exit
// code, its output and the database it leaves behind. Before each test, init fills a fresh data
// folder with the fixture rows. It keeps those rows in m_linhas as the reference that every
// restore and every "check" count is compared with. rodar puts --data and the folder before the
// command's own arguments and passes the test's config folder with a 120000 ms limit. cli binds
// rodar to the current test's folders, and archives go into m_trabalho, apart from the data
// folder.
Saida rodar(const QString &pasta, const QStringList &args, const QString &config)
{
    return rodarProcesso(QStringLiteral(VENTRIX_CLI),
                         QStringList{QStringLiteral("--data"), pasta} + args,
                         {.config = config, .limiteMs = 120000});
}

QStringList linhas(const QString &texto)
{
    // Drops empty pieces, so a trailing newline in the output adds no element to the comparison.
    return texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// What "check" prints for the rows of a database: "ok" and "TABLE ROWS" per table.
QStringList contagens(const Conteudo &c)
{
    QStringList r{QStringLiteral("ok")};
    for (const Esquema::Tabela &t : Esquema::tabelas())
        r << QStringLiteral("%1 %2").arg(t.nome).arg(c.value(t.nome).size());
    return r;
}
} // namespace

class TstCliBackup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void backupERestauracaoPelaLinhaDeComando();
    void backupDuranteGravacoesDeOutroProcessoRestauraConsistente();
    void arquivoDoProgramaAnteriorImportado();
    void codigosDeSaida_data();
    void codigosDeSaida();
    void destinoQueNaoEArquivoComumRecusado();
    void sobraDeBackupInterrompidoRemovidaNoInicio();

private:
    Saida cli(const QStringList &args) { return rodar(m_dados->path(), args, m_config->path()); }
    // Archives and other files the tests make live here, never inside the data folder being backed
    // up or restored.
    QString arquivo(const QString &nome) const { return m_trabalho->filePath(nome); }

    // Recreated in init and deleted in cleanup, so no test sees another test's database, archives
    // or configuration.
    std::unique_ptr<QTemporaryDir> m_dados, m_trabalho, m_config;
    // The rows read straight from the database right after it is filled; every restored database
    // must equal them.
    Conteudo m_linhas;
};

void TstCliBackup::init()
{
    m_dados = std::make_unique<QTemporaryDir>();
    m_trabalho = std::make_unique<QTemporaryDir>();
    m_config = std::make_unique<QTemporaryDir>();
    // The data manager lives only inside init, so it is destroyed before any CLI process opens the
    // same folder.
    TfrmDM dm(m_dados->path());
    preencher(dm);
    m_linhas = lerTabelas(dm.database().conexao());
}

void TstCliBackup::cleanup()
{
    // Destroying each QTemporaryDir removes its folder with everything in it.
    m_dados.reset();
    m_trabalho.reset();
    m_config.reset();
}

void TstCliBackup::backupERestauracaoPelaLinhaDeComando()
{
    const QString zip = arquivo(QStringLiteral("dados.zip"));
    // The filled database is archived first and the simulation below then changes it, so a restore
    // that did nothing would fail the comparisons after it.
    const Saida b = cli({QStringLiteral("backup"), QStringLiteral("--out"), zip});
    QVERIFY2(b.codigo == 0, qPrintable(b.err));
    const Saida s = cli({QStringLiteral("simular"), QStringLiteral("--avaliado"),
                         QStringLiteral("1"), QStringLiteral("--protocolo"), QStringLiteral("1"),
                         QStringLiteral("--minutos"), QStringLiteral("11")});
    QVERIFY2(s.codigo == 0, qPrintable(s.err));
    QCOMPARE(s.out.trimmed(), QStringLiteral("3"));

    const Saida r =
        cli({QStringLiteral("restore"), QStringLiteral("--from"), zip, QStringLiteral("--yes")});
    QVERIFY2(r.codigo == 0, qPrintable(r.err));
    QCOMPARE(r.out.trimmed(), QStringLiteral("Backup restaurado com sucesso!"));
    const Saida c = cli({QStringLiteral("check")});
    QCOMPARE(c.codigo, 0);
    // The per-table counts printed by check must match the fixture.
    QCOMPARE(linhas(c.out), contagens(m_linhas));
    // The rows are also read directly, because equal counts alone would not reveal changed values.
    TfrmDM dm(m_dados->path());
    QCOMPARE(lerTabelas(dm.database().conexao()), m_linhas);
}

void TstCliBackup::backupDuranteGravacoesDeOutroProcessoRestauraConsistente()
{
    // Another process stores evaluations one after the other while backups are taken.
    QProcess escritor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config->path());
    escritor.setProcessEnvironment(env);
    // The shell loop runs ventrix-cli twelve times in sequence, with the CLI path as $0 and the
    // data folder as $1. The first failing run ends the loop with status 1, which the exit code
    // check below catches.
    escritor.start(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("for i in 1 2 3 4 5 6 7 8 9 10 11 12; do \"$0\" --data \"$1\" "
                                   "simular --avaliado 1 --protocolo 1 --minutos 11 "
                                   ">/dev/null "
                                   "|| exit 1; done"),
                    QStringLiteral(VENTRIX_CLI), m_dados->path()});
    QVERIFY(escritor.waitForStarted());
    const QString banco = m_dados->filePath(BancoDados::NomeArquivo);
    QStringList arquivos;
    // Backups are taken in this process while the writer runs, capped at 40 archives; the 20 ms
    // wait spaces them out and lets the process state update.
    while (escritor.state() != QProcess::NotRunning && arquivos.size() < 40) {
        // Each archive is named after the count so far: b0.zip, b1.zip and so on.
        const QString zip = arquivo(QStringLiteral("b%1.zip").arg(arquivos.size()));
        const Backup::Resultado r = Backup::criarBackup(banco, zip);
        QVERIFY2(r.ok(), qPrintable(r.erro));
        arquivos << zip;
        escritor.waitForFinished(20);
    }
    // If the loop stopped at 40 archives the writer may still be running, so it gets up to 120 s
    // to finish before its exit code is read.
    QVERIFY(escritor.state() == QProcess::NotRunning || escritor.waitForFinished(120000));
    QCOMPARE(escritor.exitCode(), 0);
    // At least two archives are needed for the growth check at the end.
    QVERIFY(arquivos.size() >= 2);

    QSet<int> vistos;
    for (const QString &zip : arquivos) {
        // Each archive restores into its own empty folder, so one result cannot affect another.
        QTemporaryDir pasta;
        TfrmDM dm(pasta.path());
        const Backup::Resultado r = Backup::restaurar(dm, zip);
        QVERIFY2(r.ok(), qPrintable(r.erro));
        QSqlQuery q(dm.database().conexao());
        // Every evaluation with its samples, and no sample without its evaluation.
        QVERIFY(q.exec(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM avmestre m WHERE NOT EXISTS (SELECT 1 FROM avdados d "
            "WHERE d.Avaliacao = m.Avaliacao)), (SELECT COUNT(*) FROM avdados d WHERE NOT EXISTS "
            "(SELECT 1 FROM avmestre m WHERE m.Avaliacao = d.Avaliacao)), "
            "(SELECT COUNT(*) FROM avmestre)")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QCOMPARE(q.value(1).toInt(), 0);
        vistos.insert(q.value(2).toInt());
    }
    // The backups saw the table grow.
    QVERIFY2(vistos.size() >= 2, "every backup saw the same rows: no write happened between them");
}

void TstCliBackup::arquivoDoProgramaAnteriorImportado()
{
    const QString zip = arquivo(QStringLiteral("antigo.zip"));
    // Writes the fixture rows as an earlier-program archive marked 6002. A QVERIFY failing inside
    // the helper only returns from the helper, so the test has to stop here itself.
    escreverArquivoParadox(m_linhas, zip, 6002);
    if (QTest::currentTestFailed())
        return;
    // Another folder, with a database of other rows.
    QTemporaryDir outra;
    {
        // The target database gets a group the archive lacks; the counts below equal the fixture
        // only if the restore replaced the tables rather than merging them.
        TfrmDM dm(outra.path());
        QVERIFY(dm.inserirGrupo({9, QStringLiteral("OUTRO"), {}, {}}));
    }
    const Saida r =
        rodar(outra.path(),
              {QStringLiteral("restore"), QStringLiteral("--from"), zip, QStringLiteral("--yes")},
              m_config->path());
    QVERIFY2(r.codigo == 0, qPrintable(r.err));
    const Saida c = rodar(outra.path(), {QStringLiteral("check")}, m_config->path());
    QCOMPARE(c.codigo, 0);
    QCOMPARE(linhas(c.out), contagens(m_linhas));
    // The evaluations as the browser lists them: number, person, date, maximal VO2.
    const Saida l = rodar(outra.path(), {QStringLiteral("list")}, m_config->path());
    QCOMPARE(l.codigo, 0);
    // The VO2 values are built with asprintf("%.2f") rather than written out, so the expected text
    // follows the C library's rounding of 51.125 and 52.125.
    QCOMPARE(linhas(l.out), (QStringList{QStringLiteral("1\tJOSÉ DA CONCEIÇÃO\t01/03/2024\t%1")
                                             .arg(QString::asprintf("%.2f", 51.125)),
                                         QStringLiteral("2\tMARIA SOUZA\t02/03/2024\t%1")
                                             .arg(QString::asprintf("%.2f", 52.125))}));
}

void TstCliBackup::codigosDeSaida_data()
{
    // Each row gives the CLI arguments, the expected exit code (2 for bad arguments, 1 for a
    // refused archive) and text that standard error must contain. An '@' in the arguments is
    // replaced by the work folder.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("backup without --out") << QStringList{"backup"} << 2 << "uso:";
    QTest::newRow("backup to .ZIP")
        << QStringList{"backup", "--out", "@/dados.ZIP"} << 2 << "Nome de arquivo inválido!";
    QTest::newRow("backup into a missing folder")
        << QStringList{"backup", "--out", "@/nao/existe/dados.zip"} << 2
        << "Caminho não encontrado ou inválido!";
    QTest::newRow("restore without --from") << QStringList{"restore", "--yes"} << 2 << "uso:";
    QTest::newRow("restore of a missing file")
        << QStringList{"restore", "--from", "@/nao.zip", "--yes"} << 2 << "Arquivo não encontrado!";
    // With no --yes and no terminal to confirm on, the result is code 2, like a usage error, not a
    // refusal.
    QTest::newRow("restore without --yes and without a terminal")
        << QStringList{"restore", "--from", "@/6001.zip"} << 2 << "--yes";
    QTest::newRow("restore of marker 6001")
        << QStringList{"restore", "--from", "@/6001.zip", "--yes"} << 1
        << "Este Backup foi criado em uma versão incompatível";
    QTest::newRow("restore of a truncated archive")
        << QStringList{"restore", "--from", "@/truncado.zip", "--yes"} << 1
        << "Erro ao restaurar backup. Tente novamente!!";
}

void TstCliBackup::codigosDeSaida()
{
    QFETCH(QStringList, args);
    QFETCH(int, codigo);
    QFETCH(QString, mensagem);
    const QString banco = m_dados->filePath(BancoDados::NomeArquivo);
    const QString bom = arquivo(QStringLiteral("bom.zip"));
    // Every row gets the same three archives: a valid backup, a truncated archive holding the
    // first 300 bytes of that backup, and an archive pairing version marker 6001 with a copy of
    // the live database.
    QVERIFY(Backup::criarBackup(banco, bom).ok());
    gravar(arquivo(QStringLiteral("truncado.zip")), ler(bom).left(300));
    escreverZip(arquivo(QStringLiteral("6001.zip")),
                {{"BDVersao.dat", marcador(6001)}, {"ventrix.db", ler(banco)}});
    for (QString &a : args)
        a.replace(QLatin1Char('@'), m_trabalho->path());

    // The database file must come out byte for byte the same whatever the failure, which comparing
    // hashes taken before and after the run shows.
    const QByteArray antes = hash(banco);
    const Saida s = cli(args);
    QCOMPARE(s.codigo, codigo);
    QVERIFY2(s.err.contains(mensagem), qPrintable(s.err));
    QCOMPARE(hash(banco), antes);
}

// backup --out onto a FIFO, or a name linked to one (as to a device), fails and leaves it a FIFO.
void TstCliBackup::destinoQueNaoEArquivoComumRecusado()
{
    const QString fila = arquivo(QStringLiteral("fila.zip"));
    // The FIFO is the first destination; ligacao, a symbolic link to it, is the second.
    QVERIFY(DestinoEspecial::criarFila(fila));
    const QString ligacao = arquivo(QStringLiteral("ligacao.zip"));
    QVERIFY(QFile::link(fila, ligacao));
    for (const QString &destino : {fila, ligacao}) {
        const Saida s = cli({QStringLiteral("backup"), QStringLiteral("--out"), destino});
        QCOMPARE(s.codigo, 1);
        QVERIFY2(s.err.contains(QStringLiteral("não é um arquivo comum")), qPrintable(s.err));
        // Checked after each attempt: the FIFO must still be a FIFO, not replaced by a regular
        // file.
        QVERIFY(DestinoEspecial::eFila(fila));
    }
    // The link itself must still be a symbolic link and not a file written in its place.
    QCOMPARE(DestinoEspecial::tipo(ligacao), mode_t(S_IFLNK));
    // Only the FIFO and the link may be in the work folder, so no archive or temporary file was
    // left there.
    QCOMPARE(QDir(m_trabalho->path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
             2);
}

void TstCliBackup::sobraDeBackupInterrompidoRemovidaNoInicio()
{
    // The work folder of a backup whose process was killed midway.
    QProcess p;
    // Runs this test binary with -functions, which makes QtTest list the test functions and exit;
    // this gives the id of a process that has already ended.
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-functions")});
    QVERIFY(p.waitForStarted());
    const qint64 morto = p.processId();
    QVERIFY(p.waitForFinished());
    const QString temp = m_dados->filePath(Backup::PastaTemporaria);
    // The leftover folder is named backup-<pid>-<suffix> after that finished process and holds a
    // 4096-byte ventrix.db.
    const QString sobra = QStringLiteral("backup-%1-aB3dE9").arg(morto);
    QVERIFY(QDir(temp).mkpath(sobra));
    gravar(QDir(temp).filePath(sobra + QStringLiteral("/ventrix.db")), QByteArray(4096, 'x'));
    // Running check is enough: starting the CLI must remove the leftover folder while keeping the
    // temporary folder itself.
    const Saida s = cli({QStringLiteral("check")});
    QCOMPARE(s.codigo, 0);
    QVERIFY(!QFileInfo::exists(QDir(temp).filePath(sobra)));
    QVERIFY(QDir(temp).exists());
}

QTEST_GUILESS_MAIN(TstCliBackup)
#include "tst_cli_backup.moc"
