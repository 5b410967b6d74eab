// The command line of the three executables: --version prints the build's version the same way
// everywhere, and ventrix-cli's help lists every command, each with its own --help.
#include "core/versao.h"
#include "support/processo.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace
{
using Saida = SaidaProcesso;

// Runs a program with the given arguments; an empty working folder leaves the choice to
// rodarProcesso.
Saida executar(const QString &programa, const QStringList &args,
               const QString &pastaDeTrabalho = {})
{
    return rodarProcesso(programa, args, {.pastaDeTrabalho = pastaDeTrabalho});
}

// The command names of the general help: the lines "  NAME ..." under "comandos:".
QStringList comandosDaAjuda(const QString &ajuda)
{
    // Collects command names from the general help text.
    QStringList nomes;
    // Keeps the text after the first "comandos:\n" and up to any second one, then splits it into
    // lines.
    const QStringList linhas = ajuda.section(QStringLiteral("comandos:\n"), 1).split('\n');
    // Exactly two leading spaces and then a word character: "  check  ..." gives "check", while a
    // line indented by four spaces fails, because its third character is a space.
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
        // A program that has not been built skips its row instead of failing it.
        if (!QFileInfo(programa).isExecutable())
            QSKIP("executable not built");
        const Saida s = executar(programa, {QStringLiteral("--version")});
        QCOMPARE(s.codigo, 0);
        // Standard output must be exactly the name, one space and the build's version, with
        // surrounding whitespace ignored.
        QCOMPARE(s.out.trimmed(), nome + ' ' + QStringLiteral(VENTRIX_VERSION));
        // linhaVersao must produce the same line, so the library and each executable agree.
        QCOMPARE(linhaVersao(nome), s.out.trimmed());
    }

    void ajudaGeralListaCadaComandoComSuaAjuda()
    {
        const Saida geral = executar(QStringLiteral(VENTRIX_CLI), {QStringLiteral("--help")});
        QCOMPARE(geral.codigo, 0);
        // The general help opens with the usage line.
        QVERIFY(geral.out.startsWith(QStringLiteral("uso: ventrix-cli [--data PASTA] COMANDO")));
        const QStringList nomes = comandosDaAjuda(geral.out);
        // Each expected command must be listed; other listed commands are allowed.
        for (const char *esperado :
             {"check", "probe", "monitor", "chart", "simular", "list", "delete", "edit", "export",
              "report", "backup", "restore", "reanalyze"})
            QVERIFY2(nomes.contains(QLatin1String(esperado)), esperado);
        // The listed names must appear in sorted order.
        QVERIFY2(std::is_sorted(nomes.begin(), nomes.end()), qPrintable(nomes.join(' ')));
        // Every listed command, not only the expected ones, must answer its own --help with exit
        // code 0.
        for (const QString &nome : nomes) {
            const Saida s = executar(QStringLiteral(VENTRIX_CLI), {nome, QStringLiteral("--help")});
            QCOMPARE(s.codigo, 0);
            // The call (one or more lines), a blank line, what the command does.
            const QStringList linhas = s.out.trimmed().split('\n');
            QVERIFY2(
                linhas[0].startsWith(QStringLiteral("uso: ventrix-cli [--data PASTA] ") + nome),
                qPrintable(linhas[0]));
            // The first empty line separates the call from the description: it cannot be the first
            // line, and something must follow it.
            const qsizetype branca = linhas.indexOf(QString());
            QVERIFY2(branca > 0 && branca + 1 < linhas.size(), qPrintable(s.out));
            for (const QString &l : linhas)
                QVERIFY2(l.size() <= 100, qPrintable(l));
        }
    }

    void chamadaRecusadaNaoFazNada_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mensagem");
        using L = QStringList;
        // Each row is a call that must be refused, with a fragment of the expected error text.
        QTest::newRow("delete, unknown option")
            << L{"delete", "--evaluation", "2", "--bogus"} << "opção desconhecida: --bogus";
        QTest::newRow("delete, word more")
            << L{"delete", "--evaluation", "2", "3"} << "argumento a mais: 3";
        QTest::newRow("delete, twice") << L{"delete", "--evaluation", "1", "--evaluation", "2"}
                                       << "--evaluation: informe uma vez só.";
        QTest::newRow("delete, no value")
            << L{"delete", "--evaluation"} << "--evaluation: informe N.";
        QTest::newRow("delete, option as value")
            << L{"delete", "--evaluation", "--evaluation"} << "--evaluation: informe N.";
        // "--data" is accepted only before the command name.
        QTest::newRow("delete, folder after the command")
            << L{"delete", "--evaluation", "2", "--data", "."} << "informe antes do comando";
        QTest::newRow("check, words more") << L{"check", "extra", "words"} << "argumento a mais";
        QTest::newRow("check, option") << L{"check", "--fix"} << "opção desconhecida: --fix";
        QTest::newRow("list, criterion without value")
            << L{"list", "--criterio"} << "--criterio: informe CAMPO=TEXTO.";
        QTest::newRow("list, word") << L{"list", "NomeAval=2SILVA"} << "argumento a mais";
        QTest::newRow("simular, misspelt option")
            << L{"simular", "--avaliado", "1", "--protocolo", "1", "--quebra2", "250"}
            << "opção desconhecida: --quebra2";
        QTest::newRow("suggest, unknown option")
            << L{"suggest", "--evaluation", "1", "--xml"} << "opção desconhecida: --xml";
        QTest::newRow("chart, name of another format")
            << L{"chart", "--evaluation", "1", "--code", "8", "--out", "c.bmpx"}
            << "deve ter extensão .png";
        QTest::newRow("chart, no name before the extension")
            << L{"chart", "--evaluation", "1", "--code", "8", "--out", ".png"}
            << "deve ter extensão .png";
        QTest::newRow("report, name of another format")
            << L{"report", "--evaluation", "1", "--out", "r.png"} << "deve ter extensão .pdf";
        QTest::newRow("report, unknown option")
            << L{"report", "--all", "--out", "pasta", "--paginas", "2"}
            << "opção desconhecida: --paginas";
        QTest::newRow("export, unknown option")
            << L{"export", "--evaluation", "1", "--out", "x.csv", "--sep", ","}
            << "opção desconhecida: --sep";
        QTest::newRow("edit, value missing")
            << L{"edit", "--evaluation", "1", "--obs"} << "--obs: informe TEXTO.";
        QTest::newRow("reanalyze, unknown option")
            << L{"reanalyze", "--evaluation", "1", "--tipo", "maximo", "--limiar", "150"}
            << "opção desconhecida: --limiar";
        QTest::newRow("backup, word more")
            << L{"backup", "--out", "b.zip", "agora"} << "argumento a mais: agora";
        QTest::newRow("restore, unknown option")
            << L{"restore", "--from", "b.zip", "--yes", "--force"} << "opção desconhecida: --force";
        QTest::newRow("journal, word more")
            << L{"journal", "store", "a.vxd", "b.vxd", "--tipo", "maximo"}
            << "argumento a mais: b.vxd";
        QTest::newRow("journal, unknown option")
            << L{"journal", "list", "--all"} << "opção desconhecida: --all";
        QTest::newRow("probe, word more")
            << L{"probe", "/dev/null", "/dev/zero"} << "argumento a mais: /dev/zero";
        QTest::newRow("monitor, unknown option")
            << L{"monitor", "--seconds", "1", "--fast"} << "opção desconhecida: --fast";
        QTest::newRow("sensor, unknown option")
            << L{"sensor", "--port", "/dev/null", "--baud", "9600"} << "opção desconhecida: --baud";
    }
    // Refused before anything is read or written: nothing appears in the data folder (which is
    // also the working folder), nothing on the standard output.
    void chamadaRecusadaNaoFazNada()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, mensagem);
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const Saida s =
            executar(QStringLiteral(VENTRIX_CLI),
                     QStringList{QStringLiteral("--data"), pasta.path()} + args, pasta.path());
        // Exit code 2 marks a refused call.
        QCOMPARE(s.codigo, 2);
        QVERIFY2(s.err.contains(mensagem), qPrintable(s.err));
        QVERIFY2(s.out.isEmpty(), qPrintable(s.out));
        // Hidden entries are listed too, so even a dot-file written by the refused call fails the
        // test.
        QCOMPARE(
            QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{});
        // Except for extension errors, the last line on standard error is the command's own usage
        // line, starting with the refused command's name.
        if (!mensagem.contains(QStringLiteral("extensão")))
            QVERIFY2(s.err.trimmed().section('\n', -1).startsWith(
                         QStringLiteral("uso: ventrix-cli [--data PASTA] ") + args.first()),
                     qPrintable(s.err));
    }

    void semComandoAjudaNoErro_data()
    {
        QTest::addColumn<QStringList>("args");
        // Both no arguments at all and an unknown command must exit with code 2, write nothing to
        // standard output and list the commands on standard error.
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

// Only child processes are run, so no GUI application object is needed.
QTEST_GUILESS_MAIN(TstLinhaComando)
#include "tst_linha_comando.moc"
