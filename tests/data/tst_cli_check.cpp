// ventrix-cli check: "ok" and one "TABLE ROWS" line per table on a sound database; a non-zero
// exit with a message on a damaged one or on a path that is not a regular file, which are left
// exactly as they were; a save cut off by a kill is checked as the program will find it.
#include "data/data_module.h"
#include "support/processo.h"
#include "support/servidor_postgres.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace
{
using Saida = SaidaProcesso;

Saida rodarCli(const QStringList &argumentos)
{
    return rodarProcesso(QStringLiteral(VENTRIX_CLI), argumentos);
}

Saida rodarCheck(const QString &pasta)
{
    return rodarCli({QStringLiteral("--data"), pasta, QStringLiteral("check")});
}

QByteArray ler(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}
} // namespace

class TstCliCheck : public QObject
{
    Q_OBJECT
private slots:
    void bancoIntegroContaAsLinhas();
    void bancoDanificadoRecusadoSemMudarUmByte_data();
    void bancoDanificadoRecusadoSemMudarUmByte();
    void objetoQueNaoCriamosRelatadoSemMudarUmByte_data();
    void objetoQueNaoCriamosRelatadoSemMudarUmByte();
    void arquivoNaoComumRecusadoSemEsperar();
    void gravacaoInterrompidaVerificadaNumaCopia();
    void servidorVerificadoComMotorEVersao();
    void enderecoComSenhaRecusadoSemRepeti_la();
};

void TstCliCheck::bancoIntegroContaAsLinhas()
{
    QTemporaryDir dir;
    {
        TfrmDM dm(dir.path());
        QVERIFY(dm.TabelasAbertas);
        for (int i = 1; i <= 3; ++i) {
            AvaliadoLinha a;
            a.Avaliado = i;
            a.NomeAval = QStringLiteral("PESSOA %1").arg(i);
            QVERIFY(dm.inserirAvaliado(a));
        }
    }
    const Saida s = rodarCheck(dir.path());
    QCOMPARE(s.codigo, 0);
    QCOMPARE(s.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             QStringList({"ok", "avaliados 3", "grupos 1", "avmestre 0", "avdados 0",
                          "protocolos 0", "protocolostabs 0"}));
}

void TstCliCheck::bancoDanificadoRecusadoSemMudarUmByte_data()
{
    QTest::addColumn<QString>("dano"); // what happened to a real database
    QTest::newRow("garbage instead of a database") << "garbage";
    QTest::newRow("database with a spoiled page") << "spoiled page";
    // SQLite reads the missing tail as zeros: its own check passes.
    QTest::newRow("database cut short by 100 bytes") << "cut short";
}

void TstCliCheck::bancoDanificadoRecusadoSemMudarUmByte()
{
    QFETCH(QString, dano);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("ventrix.db"));
    QByteArray bytes(8192, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) % 251);
    if (dano != QLatin1String("garbage")) {
        {
            TfrmDM dm(dir.path());
            QVERIFY(dm.TabelasAbertas);
        }
        QByteArray banco = ler(arquivo);
        int pagina = quint8(banco[16]) << 8 | quint8(banco[17]); // big-endian page size
        if (pagina == 1)
            pagina = 65536;
        QVERIFY2(banco.size() >= 3 * pagina, "the database has fewer than three pages");
        if (dano == QLatin1String("spoiled page"))
            banco.replace(pagina, pagina, bytes.left(pagina)); // page 2: a table's root
        else
            banco.chop(100);
        bytes = banco;
    }
    {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
    }
    const QStringList antes = QDir(dir.path()).entryList(QDir::Files);

    const Saida s = rodarCheck(dir.path());
    QVERIFY2(s.codigo > 0, qPrintable(s.out + s.err));
    QVERIFY2(!s.err.trimmed().isEmpty(), "no message");
    QVERIFY(!s.out.contains(QStringLiteral("ok")));
    QCOMPARE(ler(arquivo), bytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), antes);
}

void TstCliCheck::objetoQueNaoCriamosRelatadoSemMudarUmByte_data()
{
    QTest::addColumn<QString>("sql"); // added to a database of ours by another program
    QTest::addColumn<QString>("nome");
    QTest::newRow("index whose expression overflows")
        << "CREATE INDEX zz ON avmestre(CASE WHEN Avaliacao > 2 THEN "
           "abs(-9223372036854775807-1) ELSE 0 END)"
        << "zz";
    QTest::newRow("partial unique index")
        << "CREATE UNIQUE INDEX unico ON avaliados(Sexo) WHERE Avaliado > 0"
        << "unico";
    QTest::newRow("trigger") << "CREATE TRIGGER apaga AFTER INSERT ON avmestre BEGIN DELETE FROM "
                                "avaliados; END"
                             << "apaga";
    QTest::newRow("view") << "CREATE VIEW v AS SELECT * FROM avaliados"
                          << "v";
}

void TstCliCheck::objetoQueNaoCriamosRelatadoSemMudarUmByte()
{
    QFETCH(QString, sql);
    QFETCH(QString, nome);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("ventrix.db"));
    {
        TfrmDM dm(dir.path());
        QVERIFY(dm.TabelasAbertas);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("x"));
        db.setDatabaseName(arquivo);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("x"));
    const QByteArray bytes = ler(arquivo);
    const QStringList antes = QDir(dir.path()).entryList(QDir::Files);

    const Saida s = rodarCheck(dir.path());
    QVERIFY2(s.codigo > 0, qPrintable(s.out + s.err));
    QVERIFY2(s.err.contains(nome), qPrintable(s.err));
    QVERIFY(!s.out.contains(QStringLiteral("ok")));
    QCOMPARE(ler(arquivo), bytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), antes);
}

void TstCliCheck::arquivoNaoComumRecusadoSemEsperar()
{
#ifndef Q_OS_UNIX
    QSKIP("FIFOs are Unix ones");
#else
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("ventrix.db"));
    QCOMPARE(mkfifo(QFile::encodeName(arquivo).constData(), 0600), 0);
    const Saida s = rodarCheck(dir.path()); // reading the FIFO would never end
    QVERIFY2(s.codigo > 0, qPrintable(s.out + s.err));
    QVERIFY2(s.err.contains(QStringLiteral("não é um arquivo comum")), qPrintable(s.err));
    QVERIFY(s.out.isEmpty());
    QVERIFY(!QFileInfo(arquivo).isFile());
#endif
}

// A save cut off half-way: the file already holds some of its pages and its journal the pages
// it replaced (taken while another connection's transaction, too big for its cache, is open).
void TstCliCheck::gravacaoInterrompidaVerificadaNumaCopia()
{
    QTemporaryDir dir, interrompida;
    const QString arquivo = dir.filePath(QStringLiteral("ventrix.db"));
    {
        TfrmDM dm(dir.path());
        for (int i = 1; i <= 3; ++i) {
            AvaliadoLinha a;
            a.Avaliado = i;
            a.NomeAval = QStringLiteral("PESSOA %1").arg(i);
            QVERIFY(dm.inserirAvaliado(a));
        }
    }
    const QByteArray antes = ler(arquivo);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "gravador");
        db.setDatabaseName(arquivo);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode = DELETE")));
        QVERIFY(q.exec(QStringLiteral("PRAGMA cache_size = 10")));
        QVERIFY(q.exec(QStringLiteral("BEGIN")));
        QVERIFY(
            q.prepare(QStringLiteral("INSERT INTO avaliados (Avaliado, NomeAval) VALUES (?, ?)")));
        for (int i = 100; i < 3000; ++i) {
            q.addBindValue(i);
            q.addBindValue(QString(40, QLatin1Char('N')));
            QVERIFY(q.exec());
        }
        for (const QString &nome :
             {QStringLiteral("ventrix.db"), QStringLiteral("ventrix.db-journal")})
            QVERIFY(QFile::copy(dir.filePath(nome), interrompida.filePath(nome)));
        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gravador"));
    const QString copia = interrompida.filePath(QStringLiteral("ventrix.db"));
    const QByteArray banco = ler(copia);
    const QByteArray jornal = ler(copia + QStringLiteral("-journal"));
    QVERIFY2(banco != antes, "the file was not written before the commit");
    QVERIFY(!jornal.isEmpty());

    const Saida s = rodarCheck(interrompida.path());
    QVERIFY2(s.codigo == 0, qPrintable(s.out + s.err));
    QVERIFY2(s.err.contains(QStringLiteral("foi interrompida")) &&
                 s.err.contains(QStringLiteral("será desfeita")),
             qPrintable(s.err));
    QVERIFY(!s.err.contains(QStringLiteral("readonly")));
    // What the program will find: the three persons, none of the interrupted save.
    QCOMPARE(s.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             QStringList({"ok", "avaliados 3", "grupos 1", "avmestre 0", "avdados 0",
                          "protocolos 0", "protocolostabs 0"}));
    QCOMPARE(ler(copia), banco);
    QCOMPARE(ler(copia + QStringLiteral("-journal")), jornal);

    // The program rolls the save back when it opens the file.
    TfrmDM dm(interrompida.path());
    QVERIFY(dm.TabelasAbertas);
    QCOMPARE(dm.avaliados().size(), 3);
    QVERIFY(!QFile::exists(copia + QStringLiteral("-journal")));
}

// --database: check names the engine and the server's version; the other commands work on the
// server's database; backup and restore say they are for the local database.
void TstCliCheck::servidorVerificadoComMotorEVersao()
{
    ServidorPostgres servidor;
    if (!servidor.start())
        QSKIP(qPrintable(QStringLiteral("PostgreSQL server rows skipped: ") + servidor.motivo()));
    const std::optional<EnderecoServidor> e = servidor.novoBanco();
    QVERIFY2(e, qPrintable(servidor.motivo()));
    const QString url = ServidorPostgres::url(*e);

    const Saida check = rodarCli({QStringLiteral("--database"), url, QStringLiteral("check")});
    QVERIFY2(check.codigo == 0, qPrintable(check.err));
    const QStringList linhas = check.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(linhas.value(0).startsWith(QStringLiteral("motor: PostgreSQL ")),
             qPrintable(check.out + check.err));
    QCOMPARE(linhas.value(1), QStringLiteral("ok"));
    QVERIFY(linhas.contains(QStringLiteral("grupos 1")));
    QVERIFY(linhas.contains(QStringLiteral("avmestre 0")));

    const Saida lista = rodarCli({QStringLiteral("--database"), url, QStringLiteral("list")});
    QCOMPARE(lista.codigo, 0);
    QCOMPARE(lista.out, QString());

    QTemporaryDir dir;
    for (const QStringList &comando :
         {QStringList{QStringLiteral("backup"), QStringLiteral("--out"),
                      dir.filePath(QStringLiteral("c.zip"))},
          QStringList{QStringLiteral("restore"), QStringLiteral("--from"),
                      dir.filePath(QStringLiteral("c.zip")), QStringLiteral("--yes")}}) {
        const Saida s = rodarCli(QStringList{QStringLiteral("--database"), url} + comando);
        QCOMPARE(s.codigo, 2);
        QVERIFY2(s.err.contains(QStringLiteral("valem para o banco de dados local")),
                 qPrintable(s.err));
    }
    QVERIFY(QDir(dir.path()).isEmpty());
    servidor.stop();
}

void TstCliCheck::enderecoComSenhaRecusadoSemRepeti_la()
{
    const Saida s = rodarCli({QStringLiteral("--database"),
                              QStringLiteral("postgresql://ana:segredo@servidor:5432/lab"),
                              QStringLiteral("check")});
    QCOMPARE(s.codigo, 2);
    QVERIFY(s.err.contains(QStringLiteral("senha")));
    QVERIFY(!s.err.contains(QStringLiteral("segredo")) &&
            !s.out.contains(QStringLiteral("segredo")));
}

QTEST_GUILESS_MAIN(TstCliCheck)
#include "tst_cli_check.moc"
