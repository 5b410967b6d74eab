// ventrix-cli list, delete and edit over the browser's own code: list shows what the browser
// shows for the same criteria (each kind on text, number and date fields, the same test driving
// both), delete removes as the browser does, edit changes the header as the edit dialog does;
// refused input exits 2 and an unknown evaluation 1, changing nothing.
#include "fixture_consulta.h"
#include "results/edicao.h"
#include "results/ui/frm_consulta.h"
#include "results/ui/frm_criterios.h"
#include "support/limite_gravacao.h"
#include "support/messages_recorder.h"
#include "support/processo.h"
#include "testrun/avaliacao_corrente.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QTest>
#include <QTimer>

namespace
{
// Result of one run of the command-line tool: its exit code, the lines of its standard output, and
// the last line of its error output.
struct Saida {
    int codigo = -1;
    QStringList linhas;
    QString erro; // the last line of the error output
};

// `limite`: no file of the tool may grow past that many bytes (a nearly full disk); 0 for none.
Saida rodar(const QString &pasta, const QStringList &argumentos, rlim_t limite = 0)
{
    // With no limit the options stay at their defaults and the child process can write files of
    // any size.
    OpcoesProcesso opcoes;
    if (limite > 0)
        opcoes.noFilho = LimiteGravacao::noFilho(limite);
    // The folder is passed as "--data" before the command's own arguments, because the tool
    // refuses "--data" given after the command (see the "folder after the command" row).
    const SaidaProcesso p =
        rodarProcesso(QStringLiteral(VENTRIX_CLI),
                      QStringList{QStringLiteral("--data"), pasta} + argumentos, opcoes);
    return {p.codigo, p.linhas(), p.ultimaLinhaErro()};
}

// The evaluation numbers of `list` lines.
QList<int> numeros(const QStringList &linhas)
{
    QList<int> r;
    // The first tab-separated field of each line; a field that is not a number gives 0 through
    // toInt.
    for (const QString &l : linhas)
        r << l.section('\t', 0, 0).toInt();
    return r;
}
} // namespace

// Checks the command-line tool against the browser's code on the same folder. Each test starts
// from the fixture's three evaluations, and any run of the tool must follow liberarPasta.
class TestCliConsulta : public QObject
{
    Q_OBJECT

    std::unique_ptr<FixtureConsulta> base;

    // The numbers the browser shows after each criterion was set through its dialog.
    QList<int> noNavegador(const QStringList &criterios)
    {
        // The browser is built over the fixture's own data module, so this must run before
        // liberarPasta drops it.
        AvaliacaoCorrente estado;
        MessagesRecorder rec;
        TfrmConsulta consulta(*base->dm, estado);
        // Each criterion is "Field=Kvalue": K is the row of the kind list in the dialog and the
        // rest is the value. For example "VO2Maximo=052,5" picks row 0 (equal) with value "52,5".
        for (const QString &c : criterios) {
            const int coluna = ModeloAvaliacoes::colunaDoCampo(c.section('=', 0, 0));
            const QString texto = c.section('=', 1);
            // The title click opens a modal dialog and blocks until it closes. The zero-delay
            // timer is queued first so that it runs inside the dialog's event loop, fills in the
            // dialog and confirms it. Without it the click would never return.
            QTimer::singleShot(0, [texto] {
                auto *d = qobject_cast<TfrmCriterios *>(QApplication::activeModalWidget());
                QVERIFY(d);
                d->criter()->setCurrentRow(texto.left(1).toInt());
                d->valorEdit()->setText(texto.mid(1));
                d->btConfirmar()->click();
            });
            consulta.dbAvaliacoesTitleClick(coluna);
        }
        // Numbers in the model's row order, which the expected lists also follow.
        QList<int> r;
        const ModeloAvaliacoes &m = consulta.consulta().avaliacoes();
        for (int i = 0; i < m.rowCount(); ++i)
            r << m.avaliacao(i)->Avaliacao;
        return r;
    }

    // The data folder for the command line: the test's own module gives it up first.
    QString liberarPasta()
    {
        // The test's module gives up the database before the tool opens the same folder. Tests
        // that read the data afterwards open a new TfrmDM on the same path.
        base->dm.reset();
        return base->dados.path();
    }

private slots:
    void init()
    {
        // A new fixture for each test, so deletions and edits never carry over to the next test.
        base = std::make_unique<FixtureConsulta>();
        base->tresAvaliacoes();
    }

    // Worked rows: "NomeAval=2SILVA" matches MARIA DA SILVA and PEDRO SILVA NETO (1, 3).
    // "Data=120" matches 20/01/2010 only, so dates are matched as dd/MM/yyyy text. "VO2Maximo=13"
    // matches 31,25 only. Text equality ignores case ("0maria da silva" gives 1).
    void listaMostraOQueONavegadorMostra_data()
    {
        QTest::addColumn<QStringList>("criterios");
        QTest::addColumn<QList<int>>("esperado");
        using L = QList<int>;
        QTest::newRow("no criteria") << QStringList{} << L{1, 2, 3};
        QTest::newRow("text equal") << QStringList{"NomeAval=0maria da silva"} << L{1};
        QTest::newRow("text starts") << QStringList{"NomeAval=1jo"} << L{2};
        QTest::newRow("text contains") << QStringList{"NomeAval=2SILVA"} << L{1, 3};
        QTest::newRow("text >=") << QStringList{"NomeAval=3N"} << L{3};
        QTest::newRow("text <=") << QStringList{"NomeAval=4MARIA DA SILVA"} << L{1, 2};
        QTest::newRow("number equal") << QStringList{"VO2Maximo=052,5"} << L{2};
        QTest::newRow("number starts") << QStringList{"VO2Maximo=13"} << L{3};
        QTest::newRow("number contains") << QStringList{"VO2Maximo=2,5"} << L{2};
        QTest::newRow("number >=") << QStringList{"VO2Maximo=340"} << L{1, 2};
        QTest::newRow("number <=") << QStringList{"VO2Maximo=440.0"} << L{1, 3};
        QTest::newRow("date equal") << QStringList{"Data=005/03/2008"} << L{1};
        QTest::newRow("date starts") << QStringList{"Data=120"} << L{3};
        QTest::newRow("date contains") << QStringList{"Data=2/10/"} << L{2};
        QTest::newRow("date >=") << QStringList{"Data=301/01/2009"} << L{2, 3};
        QTest::newRow("date <=") << QStringList{"Data=410/10/2009"} << L{1, 2};
        QTest::newRow("two criteria") << QStringList{"NomeAval=2SILVA", "Idade=430"} << L{1};
        QTest::newRow("number that does not convert is dropped")
            << QStringList{"NomeAval=2SILVA", "FCLimiar=0abc"} << L{1, 3};
    }
    // The same criteria go to the tool as repeated "--criterio" arguments. Both the browser and
    // the tool must give the row's expected numbers. The browser is checked first because
    // liberarPasta then drops the module it needs.
    void listaMostraOQueONavegadorMostra()
    {
        QFETCH(QStringList, criterios);
        QFETCH(QList<int>, esperado);
        QCOMPARE(noNavegador(criterios), esperado);
        QStringList argumentos{QStringLiteral("list")};
        for (const QString &c : criterios)
            argumentos << QStringLiteral("--criterio") << c;
        const Saida s = rodar(liberarPasta(), argumentos);
        QCOMPARE(s.codigo, 0);
        QCOMPARE(numeros(s.linhas), esperado);
    }

    // A list line holds the number, the name, the date as dd/MM/yyyy and VO2 max with two decimals
    // and a dot, joined by tabs.
    void linhaDaLista()
    {
        const Saida s = rodar(liberarPasta(), {"list", "--criterio", "NomeAval=0JOÃO SOUZA"});
        QCOMPARE(s.codigo, 0);
        QCOMPARE(s.linhas, QStringList{"2\tJOÃO SOUZA\t10/10/2009\t52.50"});
    }

    // Each row's text only has to appear within the last line of the error output. "Peso=770"
    // names kind 7, which is not among the dialog's rows 0 to 4.
    void criterioRecusado_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("erro");
        QTest::newRow("unknown field")
            << QStringList{"--criterio", "Peso2=070"} << "Campo desconhecido";
        QTest::newRow("unknown kind")
            << QStringList{"--criterio", "Peso=770"} << "Tipo de critério";
        QTest::newRow("no kind") << QStringList{"--criterio", "Peso="} << "Tipo de critério";
        QTest::newRow("no value") << QStringList{"--criterio", "Peso=2  "} << "sem valor";
        QTest::newRow("no '='") << QStringList{"--criterio", "Peso"} << "sem '='";
        QTest::newRow("stray argument") << QStringList{"--nome", "X"} << "uso:";
    }
    // A refused criterion exits 2 and prints no list lines at all.
    void criterioRecusado()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, erro);
        const Saida s = rodar(liberarPasta(), QStringList{"list"} + argumentos);
        QCOMPARE(s.codigo, 2);
        QVERIFY2(s.erro.contains(erro), qPrintable(s.erro));
        QVERIFY(s.linhas.isEmpty());
    }

    // After the failed attempt on 7, deleting 2 leaves 1 and 3. That is 42 sample rows in avdados,
    // since each remaining evaluation has 21 samples.
    void excluirComoONavegador()
    {
        const QString pasta = liberarPasta();
        Saida s = rodar(pasta, {"delete", "--evaluation", "7"});
        QCOMPARE(s.codigo, 1);
        QCOMPARE(s.erro, QStringLiteral("Avaliação 7 não encontrada."));
        s = rodar(pasta, {"delete", "--evaluation", "2"});
        QCOMPARE(s.codigo, 0);
        s = rodar(pasta, {"list"});
        QCOMPARE(numeros(s.linhas), (QList<int>{1, 3}));
        base->dm = std::make_unique<TfrmDM>(pasta);
        QCOMPARE(base->contar("SELECT COUNT(*) FROM avdados WHERE Avaliacao = 2"), 0);
        QCOMPARE(base->contar("SELECT COUNT(*) FROM avdados"), 42);
    }

    void exclusaoSemCompactarSaiZeroEAvisa()
    {
        // Evaluations 4 to 300 after the first three (copies of evaluation 3) make the file half a
        // megabyte long, evaluation 2 staying in its first pages.
        QSqlQuery q(base->dm->database().conexao());
        // Evaluation 3 is copied into temporary tables. On each pass the copy is renumbered before
        // it is inserted, so the 297 copies get distinct numbers 4 to 300, all within one
        // transaction.
        QStringList sql{"CREATE TEMP TABLE m AS SELECT * FROM avmestre WHERE Avaliacao = 3",
                        "CREATE TEMP TABLE d AS SELECT * FROM avdados WHERE Avaliacao = 3",
                        "BEGIN"};
        for (int n = 4; n <= 300; ++n)
            sql << QStringLiteral("UPDATE m SET Avaliacao = %1").arg(n)
                << QStringLiteral("UPDATE d SET Avaliacao = %1").arg(n)
                << "INSERT INTO avmestre SELECT * FROM m"
                << "INSERT INTO avdados SELECT * FROM d";
        sql << "COMMIT";
        for (const QString &s : sql)
            QVERIFY2(q.exec(s), qPrintable(s + ": " + q.lastError().text()));
        // The query is finished before liberarPasta resets the module that owns its connection.
        q.finish();
        const QString pasta = liberarPasta();
        const qint64 tamanho = QFileInfo(QDir(pasta).filePath(BancoDados::NomeArquivo)).size();
        // Above 256 KiB, the half-size limit still leaves room for the few pages the deletion
        // itself writes.
        QVERIFY2(tamanho > 256 * 1024, qPrintable(QString::number(tamanho)));

        // A nearly full disk: no file may grow past half the database. The deletion writes a few
        // pages; the compaction writes the whole file once more before replacing it, and fails.
        const Saida s = rodar(pasta, {"delete", "--evaluation", "2"}, rlim_t(tamanho / 2));
        // The deletion stands even though the compaction failed. The tool still exits 0, prints
        // the usual line on standard output and puts the warning on its error output.
        QCOMPARE(s.codigo, 0);
        QCOMPARE(s.linhas, QStringList{"Avaliação 2 excluída."});
        QVERIFY2(s.erro.startsWith(QStringLiteral("Atenção: A Avaliação 2 foi excluída, mas o "
                                                  "banco de dados não foi compactado")),
                 qPrintable(s.erro));
        const QList<int> restantes = numeros(rodar(pasta, {"list"}).linhas);
        // 300 evaluations minus the deleted one leaves 299, starting with 1, 3, 4. The "check"
        // command then confirms that the folder is still usable.
        QCOMPARE(restantes.size(), 299);
        QCOMPARE(restantes.mid(0, 3), (QList<int>{1, 3, 4}));
        QCOMPARE(rodar(pasta, {"check"}).codigo, 0);
    }

    // Each row would delete evaluation 2 if the tool accepted it, so the list afterwards shows
    // whether anything changed.
    void argumentosRecusadosNaoExcluem_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::newRow("unknown option") << QStringList{"--evaluation", "2", "--bogus"};
        QTest::newRow("word more") << QStringList{"--evaluation", "2", "3"};
        QTest::newRow("twice") << QStringList{"--evaluation", "2", "--evaluation", "3"};
        QTest::newRow("folder after the command")
            << QStringList{"--evaluation", "2", "--data", "/tmp"};
    }
    void argumentosRecusadosNaoExcluem()
    {
        QFETCH(QStringList, argumentos);
        const QString pasta = liberarPasta();
        const Saida s = rodar(pasta, QStringList{"delete"} + argumentos);
        QCOMPARE(s.codigo, 2);
        QVERIFY(s.linhas.isEmpty());
        QVERIFY2(s.erro.startsWith(QStringLiteral("uso: ventrix-cli [--data PASTA] delete")),
                 qPrintable(s.erro));
        // All three evaluations remain after the refusal.
        QCOMPARE(numeros(rodar(pasta, {"list"}).linhas), (QList<int>{1, 2, 3}));
    }

    void editarComoODialogo()
    {
        const QString pasta = liberarPasta();
        // A fat percentage of 0 is refused with the dialog's message, and the tool exits 2.
        Saida s = rodar(pasta, {"edit", "--evaluation", "1", "--gordura", "0"});
        QCOMPARE(s.codigo, 2);
        QCOMPARE(s.erro, QStringLiteral("O % de Gordura deve ser entre 0 e 100!"));
        // Observations longer than the dialog takes are refused, not cut.
        s = rodar(pasta, {"edit", "--evaluation", "1", "--obs", QString(300, QLatin1Char('x'))});
        QCOMPARE(s.codigo, 2);
        QCOMPARE(s.erro, ObsAcimaDoLimite(300));
        // An unknown evaluation exits 1, as it does for delete.
        s = rodar(pasta, {"edit", "--evaluation", "9", "--peso", "80"});
        QCOMPARE(s.codigo, 1);
        // A weight with a decimal comma is accepted and the evaluator is stored in capitals ("bia"
        // becomes BIA). The single output line is the VO2 max worked out again from the new
        // header.
        s = rodar(pasta, {"edit", "--evaluation", "1", "--peso", "80,04", "--avaliador", "bia"});
        QCOMPARE(s.codigo, 0);
        QCOMPARE(s.linhas.size(), 1);
        const double vo2 = s.linhas.first().toDouble();
        base->dm = std::make_unique<TfrmDM>(pasta);
        const AvMestreLinha l = *base->dm->avaliacao(1);
        QVERIFY(qAbs(l.VO2Maximo - vo2) < 1e-9); // printed with 15 significant digits
        QCOMPARE(l.Peso, 80.0);
        QCOMPARE(l.Avaliador, QStringLiteral("BIA"));
        // The edit reaches only evaluation 1; evaluation 2 keeps its 52,5.
        QCOMPARE(base->dm->avaliacao(2)->VO2Maximo, 52.5);
    }
};

// QTEST_MAIN creates the QApplication that the browser's widgets and modal dialogs need.
QTEST_MAIN(TestCliConsulta)
#include "tst_cli_consulta.moc"
