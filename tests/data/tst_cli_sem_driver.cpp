// ventrix-cli on a computer without Qt's PostgreSQL driver: every command given a server
// (--database) stops with the real cause, "O suporte a PostgreSQL (driver QPSQL) não está
// instalado.", never with the session and table messages of a database that failed to open,
// and writes nothing. The missing driver is a copy of ventrix-cli whose qt.conf points Qt at a
// plugin folder holding the platform plugins only (no sqldrivers).
#include "data/database.h"
#include "support/processo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace
{
using Saida = SaidaProcesso;

const QString Servidor = QStringLiteral("postgresql://ventrix@localhost:5432/ventrix");
} // namespace

class TstCliSemDriver : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void comandoNoServidorDizQueFaltaODriver_data();
    void comandoNoServidorDizQueFaltaODriver();

private:
    Saida rodar(const QStringList &argumentos) const;

    QTemporaryDir m_dir;
    QString m_cli; // the copy that finds no SQL driver
};

Saida TstCliSemDriver::rodar(const QStringList &argumentos) const
{
    return rodarProcesso(m_cli, argumentos);
}

void TstCliSemDriver::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QDir raiz(m_dir.path());
    QVERIFY(raiz.mkpath(QStringLiteral("bin")) && raiz.mkpath(QStringLiteral("plugins")));
    const QString plataformas =
        QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath)).filePath(QStringLiteral("platforms"));
    QVERIFY2(QFile::link(plataformas, raiz.filePath(QStringLiteral("plugins/platforms"))),
             qPrintable(plataformas));
    m_cli = raiz.filePath(QStringLiteral("bin/ventrix-cli"));
    QVERIFY(QFile::copy(QStringLiteral(VENTRIX_CLI), m_cli));
    QFile conf(raiz.filePath(QStringLiteral("bin/qt.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    const QByteArray texto =
        "[Paths]\nPlugins = " + raiz.filePath(QStringLiteral("plugins")).toUtf8() + "\n";
    QCOMPARE(conf.write(texto), qint64(texto.size()));
    QVERIFY(conf.flush());

    // The copy runs, and the simulation holds: it finds no PostgreSQL driver.
    const Saida versao = rodar({QStringLiteral("--version")});
    QVERIFY2(versao.codigo == 0, qPrintable(versao.err));
    const Saida check = rodar({QStringLiteral("--database"), Servidor, QStringLiteral("check")});
    QVERIFY2(check.codigo > 0 && check.err.contains(BancoDados::MensagemSemDriverPostgres),
             qPrintable(check.out + check.err));
}

void TstCliSemDriver::comandoNoServidorDizQueFaltaODriver_data()
{
    QTest::addColumn<QStringList>("comando");
    QTest::addColumn<QString>("saida"); // a file the command would write; empty: none
    QTest::newRow("list") << QStringList{QStringLiteral("list")} << QString();
    QTest::newRow("export one") << QStringList{QStringLiteral("export"),
                                               QStringLiteral("--evaluation"), QStringLiteral("1"),
                                               QStringLiteral("--out"), QStringLiteral("@/a.csv")}
                                << QStringLiteral("a.csv");
    QTest::newRow("export all") << QStringList{QStringLiteral("export"), QStringLiteral("--all"),
                                               QStringLiteral("--out"), QStringLiteral("@/t.csv")}
                                << QStringLiteral("t.csv");
    QTest::newRow("report") << QStringList{QStringLiteral("report"), QStringLiteral("--evaluation"),
                                           QStringLiteral("1"), QStringLiteral("--out"),
                                           QStringLiteral("@/r.pdf")}
                            << QStringLiteral("r.pdf");
    QTest::newRow("report all") << QStringList{QStringLiteral("report"), QStringLiteral("--all"),
                                               QStringLiteral("--out"), QStringLiteral("@/rel")}
                                << QStringLiteral("rel");
    QTest::newRow("chart") << QStringList{QStringLiteral("chart"),  QStringLiteral("--evaluation"),
                                          QStringLiteral("1"),      QStringLiteral("--code"),
                                          QStringLiteral("1"),      QStringLiteral("--out"),
                                          QStringLiteral("@/g.png")}
                           << QStringLiteral("g.png");
    QTest::newRow("simular") << QStringList{QStringLiteral("simular"), QStringLiteral("--avaliado"),
                                            QStringLiteral("1"), QStringLiteral("--protocolo"),
                                            QStringLiteral("1")}
                             << QString();
    QTest::newRow("delete") << QStringList{QStringLiteral("delete"), QStringLiteral("--evaluation"),
                                           QStringLiteral("1")}
                            << QString();
    QTest::newRow("edit") << QStringList{QStringLiteral("edit"), QStringLiteral("--evaluation"),
                                         QStringLiteral("1"), QStringLiteral("--peso"),
                                         QStringLiteral("70")}
                          << QString();
    QTest::newRow("reanalyze") << QStringList{QStringLiteral("reanalyze"),
                                              QStringLiteral("--evaluation"), QStringLiteral("1"),
                                              QStringLiteral("--tipo"), QStringLiteral("maximo")}
                               << QString();
    QTest::newRow("suggest") << QStringList{QStringLiteral("suggest"),
                                            QStringLiteral("--evaluation"), QStringLiteral("1")}
                             << QString();
}

void TstCliSemDriver::comandoNoServidorDizQueFaltaODriver()
{
    QFETCH(QStringList, comando);
    QFETCH(QString, saida);
    QTemporaryDir dir;
    for (QString &a : comando)
        a.replace(QStringLiteral("@"), dir.path());

    const Saida s = rodar(QStringList{QStringLiteral("--database"), Servidor} + comando);
    QVERIFY2(s.codigo > 0, qPrintable(QStringLiteral("exit %1: %2").arg(s.codigo).arg(s.err)));
    QVERIFY2(s.err.contains(BancoDados::MensagemSemDriverPostgres), qPrintable(s.err));
    QVERIFY2(!s.err.contains(QStringLiteral("Erro ao ativar sessão")), qPrintable(s.err));
    QVERIFY2(!s.err.contains(QStringLiteral("Erro ao abrir a tabela")), qPrintable(s.err));
    QCOMPARE(s.out, QString());
    if (!saida.isEmpty())
        QVERIFY2(!QFileInfo::exists(dir.filePath(saida)), qPrintable(saida));
}

QTEST_GUILESS_MAIN(TstCliSemDriver)
#include "tst_cli_sem_driver.moc"
