// The command line of the three executables: --version prints the build's version the same way
// everywhere, and ventrix-cli's help lists every command, each with its own --help.
#include "core/versao.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace
{
struct Saida {
    int codigo = -1;
    QString out, err;
};

Saida executar(const QString &programa, const QStringList &args)
{
    QProcess p;
    p.start(programa, args);
    Saida s;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return s;
    s.codigo = p.exitCode();
    s.out = QString::fromUtf8(p.readAllStandardOutput());
    s.err = QString::fromUtf8(p.readAllStandardError());
    return s;
}

// The command names of the general help: the lines "  NAME ..." under "comandos:".
QStringList comandosDaAjuda(const QString &ajuda)
{
    QStringList nomes;
    const QStringList linhas = ajuda.section(QStringLiteral("comandos:\n"), 1).split('\n');
    static const QRegularExpression sinopse(QStringLiteral("^  (\\w[\\w-]*)"));
    for (const QString &l : linhas) {
        const QRegularExpressionMatch m = sinopse.match(l);
        if (m.hasMatch())
            nomes << m.captured(1);
    }
    return nomes;
}
} // namespace

class TstLinhaComando : public QObject
{
    Q_OBJECT
private slots:
    void versao_data()
    {
        QTest::addColumn<QString>("programa");
        QTest::addColumn<QString>("nome");
        QTest::newRow("ventrix") << QStringLiteral(VENTRIX_EXE) << "ventrix";
        QTest::newRow("ventrix-cli") << QStringLiteral(VENTRIX_CLI) << "ventrix-cli";
        QTest::newRow("ventrix-sim") << QStringLiteral(VENTRIX_SIM) << "ventrix-sim";
    }
    void versao()
    {
        QFETCH(QString, programa);
        QFETCH(QString, nome);
        if (!QFileInfo(programa).isExecutable())
            QSKIP("executable not built");
        const Saida s = executar(programa, {QStringLiteral("--version")});
        QCOMPARE(s.codigo, 0);
        QCOMPARE(s.out.trimmed(), nome + ' ' + QStringLiteral(VENTRIX_VERSION));
        QCOMPARE(linhaVersao(nome), s.out.trimmed());
    }

    void ajudaGeralListaCadaComandoComSuaAjuda()
    {
        const Saida geral = executar(QStringLiteral(VENTRIX_CLI), {QStringLiteral("--help")});
        QCOMPARE(geral.codigo, 0);
        QVERIFY(geral.out.startsWith(QStringLiteral("uso: ventrix-cli [--data PASTA] COMANDO")));
        const QStringList nomes = comandosDaAjuda(geral.out);
        for (const char *esperado :
             {"check", "probe", "monitor", "chart", "simular", "list", "delete", "edit", "export",
              "report", "backup", "restore", "reanalyze"})
            QVERIFY2(nomes.contains(QLatin1String(esperado)), esperado);
        QVERIFY2(std::is_sorted(nomes.begin(), nomes.end()), qPrintable(nomes.join(' ')));
        for (const QString &nome : nomes) {
            const Saida s = executar(QStringLiteral(VENTRIX_CLI), {nome, QStringLiteral("--help")});
            QCOMPARE(s.codigo, 0);
            // The call (one or more lines), a blank line, what the command does.
            const QStringList linhas = s.out.trimmed().split('\n');
            QVERIFY2(
                linhas[0].startsWith(QStringLiteral("uso: ventrix-cli [--data PASTA] ") + nome),
                qPrintable(linhas[0]));
            const qsizetype branca = linhas.indexOf(QString());
            QVERIFY2(branca > 0 && branca + 1 < linhas.size(), qPrintable(s.out));
            for (const QString &l : linhas)
                QVERIFY2(l.size() <= 100, qPrintable(l));
        }
    }

    void semComandoAjudaNoErro_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown command") << QStringList{QStringLiteral("nada")};
    }
    void semComandoAjudaNoErro()
    {
        QFETCH(QStringList, args);
        const Saida s = executar(QStringLiteral(VENTRIX_CLI), args);
        QCOMPARE(s.codigo, 2);
        QVERIFY(s.out.isEmpty());
        QVERIFY(s.err.contains(QStringLiteral("comandos:")));
    }
};

QTEST_GUILESS_MAIN(TstLinhaComando)
#include "tst_linha_comando.moc"
