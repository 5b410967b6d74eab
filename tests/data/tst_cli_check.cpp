// ventrix-cli check: "ok" and one "TABLE ROWS" line per table on a sound database; a non-zero
// exit with a message on a damaged one, which is left exactly as it was.
#include "data/data_module.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace
{
struct Saida {
    int codigo = -1;
    QString out;
    QString err;
};

Saida rodarCheck(const QString &pasta)
{
    QProcess p;
    p.start(QStringLiteral(VENTRIX_CLI),
            {QStringLiteral("--data"), pasta, QStringLiteral("check")});
    Saida s;
    if (!p.waitForFinished(60000))
        return s;
    s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.out = QString::fromUtf8(p.readAllStandardOutput());
    s.err = QString::fromUtf8(p.readAllStandardError());
    return s;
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
    QTest::addColumn<bool>("paginaEstragada"); // a real database with one page overwritten
    QTest::newRow("garbage instead of a database") << false;
    QTest::newRow("database with a spoiled page") << true;
}

void TstCliCheck::bancoDanificadoRecusadoSemMudarUmByte()
{
    QFETCH(bool, paginaEstragada);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("ventrix.db"));
    QByteArray bytes(8192, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) % 251);
    if (paginaEstragada) {
        {
            TfrmDM dm(dir.path());
            QVERIFY(dm.TabelasAbertas);
        }
        QByteArray banco = ler(arquivo);
        int pagina = quint8(banco[16]) << 8 | quint8(banco[17]); // big-endian page size
        if (pagina == 1)
            pagina = 65536;
        QVERIFY2(banco.size() >= 3 * pagina, "the database has fewer than three pages");
        banco.replace(pagina, pagina, bytes.left(pagina)); // page 2: a table's root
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

QTEST_GUILESS_MAIN(TstCliCheck)
#include "tst_cli_check.moc"
