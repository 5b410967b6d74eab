// ventrix-cli export: the files it writes are the exports of the windows' code; bad input and a
// full disk end with a message and leave nothing under the chosen name.
#include "fixture_exportacao.h"
#include "results/exportacao_texto.h"
#include "support/destino_especial.h"
#include "support/limite_gravacao.h"

#include <QDir>
#include <QProcess>
#include <QTest>

// Each test runs the ventrix-cli program as a child process against the data folder that
// initTestCase fills once. The tests therefore share the same three evaluations, 12, 13 and 14,
// and each checks the files and messages the tool produces from them.
class TstCliExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void umaAvaliacaoEmTexto_data();
    void umaAvaliacaoEmTexto();
    void umaAvaliacaoEmPlanilha_data();
    void umaAvaliacaoEmPlanilha();
    void todasNumaTabela();
    void todasNumaPlanilha();
    void todasQueAtendemAosCriterios_data();
    void todasQueAtendemAosCriterios();
    void entradaInvalida_data();
    void entradaInvalida();
    void discoCheioNaoDeixaArquivo();
    void bancoNuncaESaida();
    void destinoQueNaoEArquivoComumRecusado();

private:
    int rodar(const QStringList &args, QString *saida = nullptr, rlim_t limite = 0);
    // Fixture holding the temporary folder and the program's data module. arquivo(name) gives the
    // path of a name inside that folder, and pastaDados() is the folder passed to the tool with
    // --data.
    BancoExportacao m_banco;
};

// Prepends --data with the fixture's folder to args, waits up to 120 seconds, and returns the exit
// code, or -1 when the tool has not finished by then. A nonzero limite caps the size of any file
// the child may write, so a large export fails partway.
int TstCliExport::rodar(const QStringList &args, QString *saida, rlim_t limite)
{
    QProcess p;
    if (limite > 0) // a file-size limit in the tool's process stands for a full disk
        p.setChildProcessModifier(LimiteGravacao::noFilho(limite));
    p.start(QStringLiteral(VENTRIX_CLI), QStringList{"--data", m_banco.pastaDados()} + args);
    if (!p.waitForFinished(120000))
        return -1;
    // Standard output comes first, then standard error, joined into one UTF-8 text, so a message
    // is found whichever stream the tool wrote it to.
    if (saida)
        *saida = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode();
}

void TstCliExport::initTestCase()
{
    QVERIFY(m_banco.pasta.isValid());
    QVERIFY(m_banco.dm->TabelasAbertas);
    // The example evaluation with its sample list; the summaries in later tests show it as
    // evaluation 12 with 2 samples.
    QVERIFY(m_banco.gravar(linhaExemplo(), amostrasExemplo()));
    AvMestreLinha esteira = linhaExemplo(QStringLiteral("ESTEIRA"));
    esteira.Avaliacao = 13;
    QList<TAmostra> muitas;
    // 300 samples make evaluation 13 much larger than the other two. With --all they give 2 + 300
    // + 1 = 303 data lines, where the 1 is the line of the evaluation without samples.
    for (int s = 1; s <= 300; ++s)
        muitas << amostraCompleta(s);
    QVERIFY(m_banco.gravar(esteira, muitas));
    AvMestreLinha semAmostras = linhaExemplo();
    semAmostras.Avaliacao = 14;
    // Evaluation 14 has no samples. --all still writes one line for it, with every sample field
    // empty.
    QVERIFY(m_banco.gravar(semAmostras, {}));
    m_banco.dm.reset(); // the program's own lock stays out of the tool's way
}

void TstCliExport::umaAvaliacaoEmTexto_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<char>("separador");
    // Only the lower-case .txt extension gives a tab separator; .csv and the upper-case .TXT both
    // give ';'.
    QTest::newRow(".txt") << "exemplo.txt" << '\t';
    QTest::newRow(".csv") << "exemplo.csv" << ';';
    QTest::newRow(".TXT") << "exemplo.TXT" << ';';
}

void TstCliExport::umaAvaliacaoEmTexto()
{
    QFETCH(QString, nome);
    QFETCH(char, separador);
    const QString arquivo = m_banco.arquivo(nome);
    QString saida;
    // Fields 1, 11, 24 and 37 of evaluation 12. The expected bytes come from arquivoExemplo with
    // the row's separator and are compared byte for byte.
    QCOMPARE(
        rodar({"export", "--evaluation", "12", "--out", arquivo, "--fields", "1,11,24,37"}, &saida),
        0);
    QVERIFY2(saida.contains("Avaliação 12: 2 amostras"), qPrintable(saida));
    QCOMPARE(conteudo(arquivo), arquivoExemplo(separador));
}

void TstCliExport::umaAvaliacaoEmPlanilha_data()
{
    QTest::addColumn<QString>("nome");
    QTest::newRow(".xlsx") << "planilha.xlsx";
    // The spreadsheet format is chosen for .XLSX as well as .xlsx, unlike the tab of .txt.
    QTest::newRow(".XLSX") << "PLANILHA.XLSX";
}

void TstCliExport::umaAvaliacaoEmPlanilha()
{
    QFETCH(QString, nome);
    const QString arquivo = m_banco.arquivo(nome);
    QString saida;
    // No --fields here: a spreadsheet of a single evaluation refuses them (row "planilha com
    // campos" of entradaInvalida).
    QCOMPARE(rodar({"export", "--evaluation", "13", "--out", arquivo}, &saida), 0);
    QVERIFY2(saida.contains("300 amostras") && saida.contains("planilha"), qPrintable(saida));
    // Only the zip signature is checked here; the cells are read in todasNumaPlanilha.
    QVERIFY(conteudo(arquivo).startsWith("PK\x03\x04")); // a zip container, as .xlsx is
}

void TstCliExport::todasNumaTabela()
{
    const QString arquivo = m_banco.arquivo(QStringLiteral("todas.csv"));
    QString saida;
    // As the header below shows, field 1 is the evaluation, 9 the ergometer, 24 to 27 the time,
    // both loads and the inclination, and 37 the heart rate.
    QCOMPARE(rodar({"export", "--all", "--out", arquivo, "--fields", "1,9,24,25,26,27,37"}, &saida),
             0);
    // 303 = 2 samples of 12 + 300 of 13 + one line for 14, which has no samples.
    QVERIFY2(saida.contains("3 avaliações, 303 linhas"), qPrintable(saida));
    // Latin-1 and Windows-1252 agree on every character of this file.
    const QStringList linhas = QString::fromLatin1(conteudo(arquivo)).split(QStringLiteral("\r\n"));
    QCOMPARE(linhas.size(), 1 + 303 + 1); // the last line ends with CR LF too
    QCOMPARE(linhas[0], QString::fromUtf8("Avaliação;Tipo do Ergômetro;Tempo (s);"
                                          "Carga (watts / km/h);Carga (kgfm);Inclinação (%);"
                                          "FC (bpm)"));
    QCOMPARE(linhas[1], QStringLiteral("12;CICLO;15;0;0;;95"));
    QCOMPARE(linhas[2], QStringLiteral("12;CICLO;30;0;0;;97"));
    const TAmostra primeira = amostraCompleta(1);
    // The first sample of evaluation 13 is the sample amostraCompleta(1) built in initTestCase.
    // Its fields 25, 27 and 37 are formatted by textoValorAmostra.
    QCOMPARE(linhas[3], QStringLiteral("13;ESTEIRA;10;%1;;%2;%3")
                            .arg(textoValorAmostra(25, primeira), textoValorAmostra(27, primeira),
                                 textoValorAmostra(37, primeira)));
    // The last data line is evaluation 14: its own two fields, then five empty sample fields.
    QCOMPARE(linhas[303], QStringLiteral("14;CICLO;;;;;"));
    for (int i = 0; i < 304; ++i)
        QCOMPARE(linhas[i].count(';'), 6);
}

void TstCliExport::todasNumaPlanilha()
{
    // An empty path means no interpreter could import openpyxl, so the test is skipped instead of
    // failing.
    const QString python = pythonCom(QStringLiteral("openpyxl"));
    if (python.isEmpty())
        QSKIP("python3 with openpyxl not found (scripts/install-deps.sh installs "
              "python3-openpyxl)");
    const QString arquivo = m_banco.arquivo(QStringLiteral("todas.xlsx"));
    QString saida;
    // With --all a spreadsheet accepts --fields; only a single evaluation with .xlsx refuses them.
    QCOMPARE(rodar({"export", "--all", "--out", arquivo, "--fields", "1,2,9,24,37"}, &saida), 0);
    QVERIFY2(saida.contains("3 avaliações, 303 linhas") && saida.contains("planilha"),
             qPrintable(saida));
    // The script returns a JSON object with the last row (ultimaLinha), the frozen cell
    // (congelado), and each cell by reference (celulas) with its value v and openpyxl type t.
    const QJsonObject p =
        lerComPython(python, QStringLiteral(LER_EXPORTACAO_PY), {"xlsx", arquivo});
    const QJsonObject celulas = p.value("celulas").toObject();
    // v and t look a cell up by reference. A cell absent from the JSON gives an undefined value,
    // which the last check relies on.
    auto v = [&](const char *c) { return celulas.value(c).toObject().value("v"); };
    auto t = [&](const char *c) { return celulas.value(c).toObject().value("t").toString(); };
    // Row 1 is the header; rows 2 to 304 are the 303 data lines.
    QCOMPARE(p.value("ultimaLinha").toInt(), 1 + 303);
    // Freezing at A2 keeps row 1, the header, fixed above the data.
    QCOMPARE(p.value("congelado").toString(), QString("A2"));
    QCOMPARE(v("A1").toString(), QString::fromUtf8("Avaliação"));
    QCOMPARE(v("D1").toString(), QString("Tempo (s)"));
    QCOMPARE(v("E1").toString(), QString("FC (bpm)"));
    // Typed cells: numbers, texts, the time in seconds.
    QCOMPARE(t("A2"), QString("n"));
    QCOMPARE(v("A2").toDouble(), 12.0);
    QCOMPARE(t("B2"), QString("s"));
    QCOMPARE(v("B2").toString(), QString::fromUtf8("JOÃO DA SILVA"));
    QCOMPARE(v("C2").toString(), QString("CICLO"));
    QCOMPARE(t("D2"), QString("n"));
    // The time is a number cell holding seconds: 15 and 30 for evaluation 12's samples, 10 for the
    // first of 13.
    QCOMPARE(v("D2").toDouble(), 15.0);
    QCOMPARE(v("E2").toDouble(), 95.0);
    QCOMPARE(v("D3").toDouble(), 30.0);
    QCOMPARE(v("D4").toDouble(), 10.0); // evaluation 13's first sample
    QCOMPARE(v("A304").toDouble(), 14.0);
    QVERIFY(v("D304").isUndefined()); // without samples: empty sample cells
}

void TstCliExport::todasQueAtendemAosCriterios_data()
{
    QTest::addColumn<QStringList>("criterios");
    QTest::addColumn<QStringList>("linhas");
    QTest::addColumn<QString>("aviso");
    // A criterion is CAMPO=TEXTO, where the text is an operator digit followed by the value. The
    // lower-case "esteira" still selects the ESTEIRA evaluation.
    QTest::newRow("esteira") << QStringList{"--criterio", "TipoErgometro=0esteira"}
                             << QStringList{"13;ESTEIRA"} << "";
    // Both criteria must hold. 12 and 14 are CICLO, and the Avaliacao criterion leaves 14 alone.
    QTest::newRow("dois critérios")
        << QStringList{"--criterio", "TipoErgometro=0CICLO", "--criterio", "Avaliacao=3013"}
        << QStringList{"14;CICLO"} << "";
    // A value the field cannot compare drops that criterion with a warning, so nothing is filtered
    // and all three evaluations come out.
    QTest::newRow("critério que não serve ao campo: descartado")
        << QStringList{"--criterio", "FCLimiar=0ABC"}
        << QStringList{"12;CICLO", "13;ESTEIRA", "14;CICLO"} << "foi descartado";
}

void TstCliExport::todasQueAtendemAosCriterios()
{
    QFETCH(QStringList, criterios);
    QFETCH(QStringList, linhas);
    QFETCH(QString, aviso);
    const QString arquivo = m_banco.arquivo(QStringLiteral("criterios.csv"));
    QString saida;
    // Only fields 1 and 9, so every sample line of one evaluation is the same text.
    QCOMPARE(rodar(QStringList{"export", "--all", "--out", arquivo, "--fields", "1,9"} + criterios,
                   &saida),
             0);
    // The first two rows have an empty aviso, and contains("") is always true, so only the third
    // row checks a message.
    QVERIFY2(saida.contains(aviso), qPrintable(saida));
    // The evaluations in key order (each line once per sample).
    QStringList distintas;
    // mid(1) drops the header line.
    const QStringList lidas = QString::fromLatin1(conteudo(arquivo)).split("\r\n").mid(1);
    // The empty text after the final CR LF and repeated lines are skipped. The order of first
    // appearance is kept, so the comparison also checks the evaluations' order.
    for (const QString &l : lidas)
        if (!l.isEmpty() && !distintas.contains(l))
            distintas << l;
    QCOMPARE(distintas, linhas);
}

void TstCliExport::entradaInvalida_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("mensagem");
    const QString uso = QStringLiteral("uso: ventrix-cli");
    // Bad or missing arguments exit with 2 and the usage text; a well-formed request for an absent
    // evaluation exits with 1.
    QTest::newRow("sem --out") << QStringList{"--evaluation", "12"} << 2 << uso;
    QTest::newRow("nem uma nem todas") << QStringList{"--out", "x.txt"} << 2 << uso;
    QTest::newRow("uma e todas") << QStringList{"--evaluation", "12", "--all", "--out", "x.txt"}
                                 << 2 << uso;
    // Field 23 is refused.
    QTest::newRow("título como campo")
        << QStringList{"--evaluation", "12", "--out", "x.txt", "--fields", "1,23"} << 2
        << "Campo \"23\" inválido";
    QTest::newRow("campo fora da lista")
        << QStringList{"--evaluation", "12", "--out", "x.txt", "--fields", "56"} << 2
        << "Campo \"56\" inválido";
    // "1,,2" holds an empty entry, reported as Campo "".
    QTest::newRow("campo sem número")
        << QStringList{"--evaluation", "12", "--out", "x.txt", "--fields", "1,,2"} << 2
        << "Campo \"\" inválido";
    QTest::newRow("avaliação inexistente") << QStringList{"--evaluation", "99", "--out", "x.txt"}
                                           << 1 << "Avaliação 99 não encontrada.";
    // A single-evaluation spreadsheet always carries every field, so any --fields is refused.
    QTest::newRow("planilha com campos")
        << QStringList{"--evaluation", "12", "--out", "x.xlsx", "--fields", "1"} << 2
        << "a planilha tem sempre todos os campos";
    QTest::newRow("critério sem '='")
        << QStringList{"--all", "--out", "x.csv", "--criterio", "Peso"} << 2 << "sem '='";
    // --criterio as the last argument has no CAMPO=TEXTO after it.
    QTest::newRow("critério sem texto") << QStringList{"--all", "--out", "x.csv", "--criterio"} << 2
                                        << "--criterio: informe CAMPO=TEXTO.";
    // Criteria are accepted only together with --all.
    QTest::newRow("critério numa só avaliação")
        << QStringList{"--evaluation", "12", "--out", "x.csv", "--criterio", "Peso=070"} << 2
        << "só com --all";
}

void TstCliExport::entradaInvalida()
{
    QFETCH(QStringList, args);
    QFETCH(int, codigo);
    QFETCH(QString, mensagem);
    // Names starting with "x." become paths in the fixture's folder, so the existence check at the
    // end looks where the tool would have written.
    for (QString &a : args)
        if (a.startsWith(QStringLiteral("x.")))
            a = m_banco.arquivo(a);
    QString saida;
    QCOMPARE(rodar(QStringList{"export"} + args, &saida), codigo);
    QVERIFY2(saida.contains(mensagem), qPrintable(saida));
    // No failing run leaves any of the three possible outputs behind.
    for (const char *nome : {"x.txt", "x.xlsx", "x.csv"})
        QVERIFY(!QFile::exists(m_banco.arquivo(QString::fromLatin1(nome))));
}

void TstCliExport::discoCheioNaoDeixaArquivo()
{
    // A subfolder of its own, so the listing at the end holds only this test's files.
    QDir pasta(m_banco.arquivo(QStringLiteral("cheio")));
    QVERIFY(pasta.mkpath("."));
    const QString novo = pasta.filePath(QStringLiteral("novo.txt"));
    const QString antigo = pasta.filePath(QStringLiteral("antigo.csv"));
    QFile f(antigo);
    // antigo.csv exists before the runs (8 bytes) and is the target of the second run, which would
    // overwrite it.
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("antigo\r\n") == 8);
    f.close();
    // Four runs: a new text file, the existing csv with --all, and a new spreadsheet of one
    // evaluation and of all of them.
    for (const QStringList &args :
         {QStringList{"--evaluation", "13", "--out", novo}, QStringList{"--all", "--out", antigo},
          QStringList{"--evaluation", "13", "--out", pasta.filePath("novo.xlsx")},
          QStringList{"--all", "--out", pasta.filePath("todas.xlsx")}}) {
        QString saida;
        // A 2048-byte cap on written files. Each of these exports is larger, so each write fails
        // partway and the tool must exit with 1.
        const int codigo = rodar(QStringList{"export"} + args, &saida, 2048);
        // On failure the message shows both the output and the files then in the folder.
        QVERIFY2(codigo == 1, qPrintable(saida + pasta.entryList(QDir::Files).join(" ")));
        QVERIFY2(saida.contains(QStringLiteral("Não foi possível gravar o arquivo")),
                 qPrintable(saida));
    }
    // Nothing new, no temporary file left, the earlier file as it was.
    QCOMPARE(pasta.entryList(QDir::Files | QDir::Hidden), QStringList{"antigo.csv"});
    QCOMPARE(conteudo(antigo), QByteArray("antigo\r\n"));
}

void TstCliExport::bancoNuncaESaida()
{
    // The database file inside the data folder the tool is given.
    const QString banco = QDir(m_banco.pastaDados()).filePath(BancoDados::NomeArquivo);
    const QByteArray antes = conteudo(banco);
    // Non-empty, so the byte comparison at the end has something to compare.
    QVERIFY(!antes.isEmpty());
    // The database file itself and the names beside it ending in -journal and .lock are each
    // refused with exit code 1.
    for (const QStringList &args : {QStringList{"--evaluation", "12", "--out", banco},
                                    QStringList{"--evaluation", "12", "--out", banco + "-journal"},
                                    QStringList{"--all", "--out", banco + ".lock"}}) {
        QString saida;
        QCOMPARE(rodar(QStringList{"export"} + args, &saida), 1);
        QVERIFY2(saida.contains(QStringLiteral("faz parte do banco de dados")), qPrintable(saida));
    }
    // The database is unchanged byte for byte, and the attempts created no journal file.
    QCOMPARE(conteudo(banco), antes);
    QVERIFY(!QFile::exists(banco + "-journal"));
}

// A name linked to a FIFO (as to a device) is refused in every format and left as it was.
void TstCliExport::destinoQueNaoEArquivoComumRecusado()
{
    // A subfolder of its own, so the count of 4 at the end covers only this test's entries.
    QDir pasta(m_banco.arquivo(QStringLiteral("especiais")));
    QVERIFY(pasta.mkpath("."));
    const QString fila = pasta.filePath(QStringLiteral("fila"));
    // Creates a FIFO at fila; the output names below are links to it.
    QVERIFY(DestinoEspecial::criarFila(fila));
    for (const QString &nome :
         {QStringLiteral("saida.csv"), QStringLiteral("saida.txt"), QStringLiteral("saida.xlsx")}) {
        const QString ligacao = pasta.filePath(nome);
        // Each output name is a symbolic link to the FIFO.
        QVERIFY(QFile::link(fila, ligacao));
        // Both a single evaluation and --all are tried, for each of the three formats.
        for (const QStringList &args : {QStringList{"--evaluation", "12", "--out", ligacao},
                                        QStringList{"--all", "--out", ligacao}}) {
            QString saida;
            QCOMPARE(rodar(QStringList{"export"} + args, &saida), 1);
            QVERIFY2(saida.contains(QStringLiteral("não é um arquivo comum")), qPrintable(saida));
        }
        // After the refusals the name is still a symbolic link: it was neither replaced by a
        // regular file nor removed.
        QCOMPARE(DestinoEspecial::tipo(ligacao), mode_t(S_IFLNK));
    }
    // The FIFO itself is still a FIFO.
    QVERIFY(DestinoEspecial::eFila(fila));
    // QDir::System is needed to list the FIFO. 4 = the FIFO and the three links, so no other file
    // was written.
    QCOMPARE(pasta.entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 4);
}

QTEST_GUILESS_MAIN(TstCliExport)
#include "tst_cli_export.moc"
