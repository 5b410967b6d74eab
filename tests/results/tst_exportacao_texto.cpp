// The delimited text export of one evaluation: the file byte for byte, the line rules, the value
// texts, values that hold delimiters, characters without a Windows-1252 form and failed writes.
#include "core/format.h"
#include "fixture_exportacao.h"
#include "results/exportacao_texto.h"
#include "support/limite_gravacao.h"

#include <QDir>
#include <QJsonArray>
#include <QSet>
#include <QTest>

namespace
{
const QString SemBanco; // a test without a database file to keep out of reach

// Returns flags with only the listed field indices set; the value-initialised `{}` leaves every
// other entry false, so flagsDe({1, 22}) exports just fields 1 and 22.
ExportFlags flagsDe(const QList<int> &campos)
{
    ExportFlags f{};
    for (int i : campos)
        f[i] = true;
    return f;
}
} // namespace

// Each slot is a QtTest function; a slot ending in _data supplies named rows, and the slot of the
// same name without the suffix runs once per row, reading the columns through QFETCH.
class TstExportacaoTexto : public QObject
{
    Q_OBJECT
private slots:
    void exemploByteAByte_data();
    void exemploByteAByte();
    void linhasConformeCampos_data();
    void linhasConformeCampos();
    void todosOsCamposSeguemOErgometro_data();
    void todosOsCamposSeguemOErgometro();
    void textosDosValoresDeAmostra_data();
    void textosDosValoresDeAmostra();
    void textosDosValoresDaAvaliacao();
    void valorComDelimitadorNaoQuebraALinha_data();
    void valorComDelimitadorNaoQuebraALinha();
    void textoQueSeriaFormulaGanhaApostrofo_data();
    void textoQueSeriaFormulaGanhaApostrofo();
    void windows1252_data();
    void windows1252();
    void caractereSemWindows1252NaoGravaNada();
    void falhaDeGravacaoNaoDeixaArquivo_data();
    void falhaDeGravacaoNaoDeixaArquivo();
    void progressoVaiDeZeroAoTotal();
    void leitorCsvDevolveOsValoresGravados();
    void loteCabecalhoUnicoENomesDistintos();
    void loteSemAmostras_data();
    void loteSemAmostras();
    void loteParaNoCaractereSemWindows1252();
    void loteTempoEmSegundosETodoNumeroLegivel();
};

// Only the last extension picks the separator, and only a lowercase ".txt" gives a tab: ".TXT", no
// extension and ".csv" all get ';', while "exportacao.csv.txt" gets a tab.
void TstExportacaoTexto::exemploByteAByte_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<char>("separador");
    QTest::newRow(".txt") << "Ventrix60-Avaliação12.txt" << '\t';
    QTest::newRow(".csv") << "Ventrix60-Avaliação12.csv" << ';';
    QTest::newRow(".TXT") << "Ventrix60-Avaliação12.TXT" << ';';
    QTest::newRow("sem extensão") << "Ventrix60-Avaliação12" << ';';
    QTest::newRow("dois pontos") << "exportacao.csv.txt" << '\t';
}

// The example evaluation goes to a fresh temporary directory, and the whole file is compared with
// the expected bytes for the row's separator; an empty error string is the success result.
void TstExportacaoTexto::exemploByteAByte()
{
    QFETCH(QString, nome);
    QFETCH(char, separador);
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(nome);
    const QString erro =
        exportarTexto(linhaExemplo(), amostrasExemplo(), flagsDe(CamposExemplo), arquivo, SemBanco);
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
    QCOMPARE(conteudo(arquivo), arquivoExemplo(separador));
}

// Expected lines follow one layout: evaluation names, evaluation units, evaluation values, a blank
// line, then sample names, sample units and one line per sample. Blocks with no selected field are
// left out, and so is the blank line when either block is missing. The example samples are at 15
// and 30 s with FC 95 and 97, hence "00:15;95" and "00:30;97".
void TstExportacaoTexto::linhasConformeCampos_data()
{
    QTest::addColumn<QList<int>>("campos");
    QTest::addColumn<QString>("ergometro");
    QTest::addColumn<QString>("obs");
    QTest::addColumn<QStringList>("linhas");
    const QString ciclo = QStringLiteral("CICLO");
    const QString esteira = QStringLiteral("ESTEIRA");
    // With field 22 alone the units line is empty: the units line has no cell for Observações.
    QTest::newRow("somente Observações") << QList<int>{22} << ciclo << "Ótimo teste"
                                         << QStringList{"Observações", "", "Ótimo teste"};
    QTest::newRow("Observações vazias: sem linha de valores")
        << QList<int>{22} << ciclo << "" << QStringList{"Observações", ""};
    // The empty values line is dropped, but the blank line that separates the two blocks stays, so
    // two empty strings follow the names.
    QTest::newRow("Observações vazias e amostras: linha vazia antes das amostras")
        << QList<int>{22, 37} << ciclo << ""
        << QStringList{"Observações", "", "", "FC", "(bpm)", "95", "97"};
    // Without the rule the values line would be "12;"; the empty observation takes its separator
    // with it.
    QTest::newRow("Observações vazias depois de outro campo: o separador final sai")
        << QList<int>{1, 22} << ciclo << "" << QStringList{"Avaliação;Observações", "", "12"};
    QTest::newRow("somente amostras: sem linhas de avaliação nem linha vazia")
        << QList<int>{24, 37} << ciclo << "x"
        << QStringList{"Tempo;FC", "(min);(bpm)", "00:15;95", "00:30;97"};
    QTest::newRow("somente avaliação: sem linhas de amostras")
        << QList<int>{1, 11} << ciclo << "x" << QStringList{"Avaliação;Data", ";", "12;05/06/2009"};
    QTest::newRow("um campo de avaliação: linha de unidades vazia")
        << QList<int>{1} << ciclo << "x" << QStringList{"Avaliação", "", "12"};
    // On a cycle, field 26 (kgfm) is kept while 27 and 31 are dropped, so four selected fields
    // give two columns.
    QTest::newRow("ciclo: kgfm sim, esteira não")
        << QList<int>{25, 26, 27, 31} << ciclo << "x"
        << QStringList{"Carga;Carga", "(watts);(kgfm)", "0;0", "0;0"};
    // On a treadmill, 26 drops out and 25 and 27 show km/h and %, so three selected fields give
    // two columns.
    QTest::newRow("esteira: km/h e inclinação, kgfm não")
        << QList<int>{25, 26, 27} << esteira << "x"
        << QStringList{"Carga;Inclinação", "(km/h);(%)", "0;0", "0;0"};
    // Fields 0 and 23 are headings and carry no column, so selecting only them yields no lines at
    // all.
    QTest::newRow("somente os títulos: nada") << QList<int>{0, 23} << ciclo << "x" << QStringList{};
}

// Calls linhasExportacaoTexto with ';' directly, so no file is written; only the ergometer and the
// observation of the example line change per row.
void TstExportacaoTexto::linhasConformeCampos()
{
    QFETCH(QList<int>, campos);
    QFETCH(QString, ergometro);
    QFETCH(QString, obs);
    QFETCH(QStringList, linhas);
    AvMestreLinha l = linhaExemplo(ergometro);
    l.Obs = obs;
    QCOMPARE(linhasExportacaoTexto(l, amostrasExemplo(), flagsDe(campos), QLatin1Char(';')),
             linhas);
}

// The cycle layout has 27 sample columns and the treadmill layout 31; the treadmill loses kgfm but
// gains inclination, the two distances, speed and time per km.
void TstExportacaoTexto::todosOsCamposSeguemOErgometro_data()
{
    QTest::addColumn<QString>("ergometro");
    QTest::addColumn<QString>("inicioNomes");
    QTest::addColumn<QString>("inicioUnidades");
    QTest::addColumn<int>("colunasAmostra");
    QTest::newRow("ciclo") << "CICLO"
                           << "Tempo;Carga;Carga;VE;Dif. Ve;VE Média Minuto;"
                           << "(min);(watts);(kgfm);(l/min);(l/min);;;;(bpm);(bpm);(%);" << 27;
    QTest::newRow("esteira")
        << "ESTEIRA"
        << "Tempo;Carga;Inclinação;Dist. Percorrida na Amostra;Dist. Percorrida na Esteira;"
           "Velocidade;Tempo no Km;VE;"
        << "(min);(km/h);(%);(m);(m);(m/s);(min);(l/min);(l/min);;;;(bpm);" << 31;
}

void TstExportacaoTexto::todosOsCamposSeguemOErgometro()
{
    QFETCH(QString, ergometro);
    QFETCH(QString, inicioNomes);
    QFETCH(QString, inicioUnidades);
    QFETCH(int, colunasAmostra);
    const QStringList linhas = linhasExportacaoTexto(linhaExemplo(ergometro), amostrasExemplo(),
                                                     todosOsCampos(), QLatin1Char(';'));
    // 3 evaluation lines + 1 blank + 2 sample header lines + 2 samples = 8 lines.
    QCOMPARE(linhas.size(), 3 + 1 + 2 + 2);
    // Fields 1 to 22 give 22 evaluation columns, with Observações last.
    QCOMPARE(linhas[0].split(';').size(), 22);
    QVERIFY(linhas[0].endsWith(QStringLiteral("Avaliador;Observações")));
    QCOMPARE(linhas[1], QString(20, QLatin1Char(';'))); // one per field 1..21, less the last
    // The blank line between the evaluation block and the sample block.
    QCOMPARE(linhas[3], QString());
    QVERIFY2(linhas[4].startsWith(inicioNomes), qPrintable(linhas[4]));
    QVERIFY2(linhas[5].startsWith(inicioUnidades), qPrintable(linhas[5]));
    QVERIFY(linhas[4].endsWith(QStringLiteral("% FC Reserva Idade;% FC Limiar")));
    // Names, units and every sample line have the same cell count, so each value sits under its
    // name and unit.
    QCOMPARE(linhas[4].split(';').size(), colunasAmostra);
    QCOMPARE(linhas[5].split(';').size(), colunasAmostra);
    QCOMPARE(linhas[6].split(';').size(), colunasAmostra);
}

// Times are mm:ss, and minutes grow past 99 (6000 s gives "100:00"). Numbers use a decimal comma,
// no trailing zeros and at most 15 significant digits (1/3 gives "0,333333333333333"). Very large
// or very small values take an exponent with a capital E.
void TstExportacaoTexto::textosDosValoresDeAmostra_data()
{
    QTest::addColumn<int>("campo");
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("texto");
    QTest::newRow("tempo 75 s") << 24 << 75.0 << "01:15";
    QTest::newRow("tempo 6000 s") << 24 << 6000.0 << "100:00";
    QTest::newRow("FC inteira") << 37 << 95.0 << "95";
    QTest::newRow("Dif. FC negativa") << 38 << -3.0 << "-3";
    QTest::newRow("VE com vírgula") << 32 << 12.5 << "12,5";
    QTest::newRow("sem zeros à direita") << 32 << 40.0 << "40";
    QTest::newRow("15 dígitos") << 42 << 1.0 / 3 << "0,333333333333333";
    QTest::newRow("muito grande") << 43 << 1e20 << "1E20";
    QTest::newRow("muito pequeno") << 44 << 1.5e-7 << "1,5E-7";
    QTest::newRow("zero") << 40 << 0.0 << "0";
}

// The value is stored into an empty TAmostra under the code of the field's source column, then
// formatted back by field index, so the field table and the sample codes must agree.
void TstExportacaoTexto::textosDosValoresDeAmostra()
{
    QFETCH(int, campo);
    QFETCH(double, valor);
    QFETCH(QString, texto);
    TAmostra a;
    GravarCampo(a, CodigoCampoAmostra(camposExportacao()[campo].fonte), valor);
    QCOMPARE(textoValorAmostra(campo, a), texto);
}

// Indices 14, 15, 12, 11 and 2 are the weight, height, age, date and person name of the
// evaluation.
void TstExportacaoTexto::textosDosValoresDaAvaliacao()
{
    AvMestreLinha l = linhaExemplo();
    l.Peso = 72.5;
    l.Altura = 1.78;
    l.Idade = 34;
    l.NomeAval = QStringLiteral("JOÃO");
    l.avaliadoEncontrado = true;
    QCOMPARE(textoValorAvaliacao(14, l), QStringLiteral("72,5"));
    QCOMPARE(textoValorAvaliacao(15, l), QStringLiteral("1,78"));
    QCOMPARE(textoValorAvaliacao(12, l), QStringLiteral("34"));
    QCOMPARE(textoValorAvaliacao(11, l), QStringLiteral("05/06/2009"));
    QCOMPARE(textoValorAvaliacao(2, l), QStringLiteral("JOÃO"));
    // A person that does not exist has no height or name (not a height of 0).
    l.avaliadoEncontrado = false;
    QCOMPARE(textoValorAvaliacao(15, l), QString());
    QCOMPARE(textoValorAvaliacao(2, l), QString());
    // An invalid date gives an empty cell.
    l.Data = QDate();
    QCOMPARE(textoValorAvaliacao(11, l), QString());
}

// A value is quoted only when it holds the file's own separator, a line break or a quote, and
// inner quotes are doubled. A ';' in a .txt file stays bare because that file's separator is a
// tab.
void TstExportacaoTexto::valorComDelimitadorNaoQuebraALinha_data()
{
    QTest::addColumn<QString>("extensao");
    QTest::addColumn<QString>("obs");
    QTest::addColumn<QByteArray>("linhaValores");
    QTest::newRow("ponto e vírgula no .csv") << ".csv"
                                             << "a;b" << QByteArray("12;\"a;b\"");
    QTest::newRow("ponto e vírgula no .txt") << ".txt"
                                             << "a;b" << QByteArray("12\ta;b");
    QTest::newRow("tabulação no .txt") << ".txt"
                                       << "a\tb" << QByteArray("12\t\"a\tb\"");
    QTest::newRow("quebra de linha") << ".csv"
                                     << "um\r\ndois" << QByteArray("12;\"um\r\ndois\"");
    QTest::newRow("aspas") << ".csv"
                           << "diz \"oi\"" << QByteArray("12;\"diz \"\"oi\"\"\"");
    QTest::newRow("separador no fim") << ".csv"
                                      << "fim;" << QByteArray("12;\"fim;\"");
}

// The expected file is the names line and an empty units line, both in Windows-1252 with CRLF
// endings, then the values line; a CRLF inside a quoted value is written as it stands.
void TstExportacaoTexto::valorComDelimitadorNaoQuebraALinha()
{
    QFETCH(QString, extensao);
    QFETCH(QString, obs);
    QFETCH(QByteArray, linhaValores);
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("obs") + extensao);
    AvMestreLinha l = linhaExemplo();
    l.Obs = obs;
    QVERIFY(exportarTexto(l, amostrasExemplo(), flagsDe({1, 22}), arquivo, SemBanco).isEmpty());
    const QByteArray bytes = conteudo(arquivo);
    const QByteArray cabecalho = extensao == QStringLiteral(".txt")
                                     ? QByteArray("Avalia\xE7\xE3o\tObserva\xE7\xF5"
                                                  "es\r\n\r\n")
                                     : QByteArray("Avalia\xE7\xE3o;Observa\xE7\xF5"
                                                  "es\r\n\r\n");
    QCOMPARE(bytes, cabecalho + linhaValores + "\r\n");
}

// Text that a spreadsheet would read as a formula gets a leading apostrophe: a first character of
// =, +, -, @, tab or CR. A sign further in, or after a leading space, is left alone. When the
// prefixed text also holds the separator or a CR, the apostrophe goes inside the quotes.
void TstExportacaoTexto::textoQueSeriaFormulaGanhaApostrofo_data()
{
    QTest::addColumn<QString>("avaliador");
    QTest::addColumn<QByteArray>("celula");
    QTest::newRow("=") << "=1+1" << QByteArray("'=1+1");
    QTest::newRow("+") << "+55 11 5555" << QByteArray("'+55 11 5555");
    QTest::newRow("-") << "-2+3" << QByteArray("'-2+3");
    QTest::newRow("@, com o separador") << "@SOMA(1;2)" << QByteArray("\"'@SOMA(1;2)\"");
    QTest::newRow("tabulação") << "\t=1" << QByteArray("'\t=1");
    QTest::newRow("CR") << "\r=1" << QByteArray("\"'\r=1\"");
    QTest::newRow("sinal no meio") << "A=1+1" << QByteArray("A=1+1");
    QTest::newRow("espaço antes") << " =1" << QByteArray(" =1");
}

// The evaluation is written to a database and read back, then exported both alone and in a batch,
// so both writers must apply the same rule. Numbers are not prefixed, so the sample's -3 stays
// "-3".
void TstExportacaoTexto::textoQueSeriaFormulaGanhaApostrofo()
{
    QFETCH(QString, avaliador);
    QFETCH(QByteArray, celula);
    BancoExportacao banco;
    AvMestreLinha l = linhaExemplo();
    l.Avaliador = avaliador;
    // A negative number stays a number.
    const QList<TAmostra> amostras = {
        amostraExportacao(1, 15, {{CodigoCampoAmostra(QStringLiteral("DifFC")), -3}})};
    QVERIFY(banco.gravar(l, amostras));
    // Field 21 (Avaliador) is the text under test, and field 38 carries the negative sample
    // number.
    const ExportFlags campos = flagsDe({21, 38});

    const QString uma = banco.arquivo(QStringLiteral("uma.csv"));
    QVERIFY(exportarTexto(*banco.dm->avaliacao(12), banco.dm->amostras(12), campos, uma,
                          banco.dm->arquivoBanco())
                .isEmpty());
    // Splitting on '\n' leaves each line's '\r' at its end. Index 2 is the evaluation values line,
    // and index 6 is the first sample line, after the blank line and the two sample header lines.
    const QList<QByteArray> linhas = conteudo(uma).split('\n');
    QCOMPARE(linhas.value(2), celula + "\r");
    QCOMPARE(linhas.value(6), QByteArray("-3\r"));

    const QString lote = banco.arquivo(QStringLiteral("lote.csv"));
    const ResultadoLote r = exportarLote(*banco.dm, banco.dm->avaliacoes(), campos, lote);
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    // The batch file has one row per sample, so its last row holds the evaluator cell and then -3.
    QVERIFY2(conteudo(lote).endsWith("\r\n" + celula + ";-3\r\n"), conteudo(lote).constData());
}

// An invalido of 0 means the text converts. Otherwise it is the code point of the first character
// without a Windows-1252 byte, and no bytes are expected.
void TstExportacaoTexto::windows1252_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<uint>("invalido");
    QTest::newRow("acentos") << "Avaliação" << QByteArray("Avalia\xE7\xE3o") << 0u;
    QTest::newRow("faixa 0x80-0x9F") << "€Œ™‰" << QByteArray("\x80\x8C\x99\x89") << 0u;
    // U+0081 keeps byte 0x81. U+0080 has no byte, because 0x80 is taken by "€" in the row above.
    QTest::newRow("byte sem caractere próprio") << QString(QChar(0x81)) << QByteArray("\x81") << 0u;
    QTest::newRow("Latin-1 alto") << "ÿ" << QByteArray("\xFF") << 0u;
    QTest::newRow("húngaro") << "Erdős" << QByteArray() << 0x151u;
    // A character outside the basic plane is reported by its full code point, not by one half of
    // its surrogate pair.
    QTest::newRow("fora do plano básico") << "ok 😀" << QByteArray() << 0x1F600u;
    QTest::newRow("controle C1 sem byte") << QString(QChar(0x80)) << QByteArray() << 0x80u;
}

void TstExportacaoTexto::windows1252()
{
    QFETCH(QString, texto);
    QFETCH(QByteArray, bytes);
    QFETCH(uint, invalido);
    char32_t c = 0;
    // On failure paraWindows1252 returns no value and writes the offending code point through c.
    const std::optional<QByteArray> r = paraWindows1252(texto, &c);
    QCOMPARE(r.has_value(), invalido == 0);
    if (r)
        QCOMPARE(*r, bytes);
    else
        QCOMPARE(uint(c), invalido);
}

// The error names the field, the evaluation and the character with its U+ code. The whole text is
// checked before anything is written, so no file appears.
void TstExportacaoTexto::caractereSemWindows1252NaoGravaNada()
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("avaliacao.txt"));
    AvMestreLinha l = linhaExemplo();
    l.Obs = QStringLiteral("Erdős");
    const QString erro = exportarTexto(l, amostrasExemplo(), todosOsCampos(), arquivo, SemBanco);
    QVERIFY2(erro.contains(QStringLiteral("\"Observações\" da avaliação 12")) &&
                 erro.contains(QStringLiteral("\"ő\" (U+0151)")),
             qPrintable(erro));
    QVERIFY(!QFile::exists(arquivo));

    // An earlier file of that name stays as it was; a field that is not exported does not count.
    QFile antigo(arquivo);
    QVERIFY(antigo.open(QIODevice::WriteOnly) && antigo.write("antigo") == 6);
    antigo.close();
    QVERIFY(!exportarTexto(l, amostrasExemplo(), todosOsCampos(), arquivo, SemBanco).isEmpty());
    QCOMPARE(conteudo(arquivo), QByteArray("antigo"));
    // With field 22 not selected the "ő" is never converted, so the same line exports and replaces
    // the old file.
    QVERIFY(exportarTexto(l, amostrasExemplo(), flagsDe({1, 37}), arquivo, SemBanco).isEmpty());
    // Field 1 is the only evaluation field, so the names line is just that header followed by
    // CRLF.
    QVERIFY(conteudo(arquivo).startsWith("Avalia\xE7\xE3o\r\n"));
}

// Empty motivo rows only check the fixed prefix of the message. The two database rows expect a
// refusal that names the reason.
void TstExportacaoTexto::falhaDeGravacaoNaoDeixaArquivo_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("limite"); // bytes a file may grow to; 0 for no limit
    QTest::addColumn<QString>("motivo");
    QTest::newRow("pasta que não existe") << "nao-existe/avaliacao.txt" << 0 << "";
    QTest::newRow("disco cheio no meio") << "cheio.txt" << 100 << "";
    QTest::newRow("o banco de dados")
        << "ventrix.db" << 0 << "o arquivo faz parte do banco de dados";
    QTest::newRow("o diário do banco")
        << "ventrix.db-journal" << 0 << "o arquivo faz parte do banco de dados";
}

// A file named ventrix.db with known content is passed as the database path. This lets the rows
// that target it, or its journal, check that the file is refused and left untouched.
void TstExportacaoTexto::falhaDeGravacaoNaoDeixaArquivo()
{
    QFETCH(QString, nome);
    QFETCH(int, limite);
    QFETCH(QString, motivo);
    QTemporaryDir pasta;
    const QString banco = pasta.filePath(QStringLiteral("ventrix.db"));
    QFile f(banco);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("SQLite") == 6);
    f.close();
    const QStringList antes = QDir(pasta.path()).entryList(QDir::Files);
    const QString arquivo = pasta.filePath(nome);
    QString erro;
    {
        // The optional lives inside the braces, so any write limit ends before the directory and
        // the database are checked below.
        std::optional<LimiteGravacao> cheio;
        if (limite > 0)
            QVERIFY(cheio.emplace(rlim_t(limite)).ativo());
        erro = exportarTexto(linhaExemplo(), amostrasExemplo(), todosOsCampos(), arquivo, banco);
    }
    // The message shows the path with native separators, followed by the reason.
    QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(arquivo), motivo)),
             qPrintable(erro));
    // Nothing new under the name, no temporary file left, the database as it was.
    QCOMPARE(QDir(pasta.path()).entryList(QDir::Files), antes);
    QCOMPARE(conteudo(banco), QByteArray("SQLite"));
}

void TstExportacaoTexto::progressoVaiDeZeroAoTotal()
{
    QTemporaryDir pasta;
    QList<int> posicoes;
    QVERIFY(exportarTexto(linhaExemplo(), amostrasExemplo(), flagsDe({1, 37}),
                          pasta.filePath(QStringLiteral("p.txt")), SemBanco,
                          [&posicoes](int p) { posicoes << p; })
                .isEmpty());
    // With fields {1, 37} and two samples the callback sees these steps in order and ends at
    // totalProgresso(2).
    QCOMPARE(posicoes, (QList<int>{5, 10, 20, 21, 22, totalProgresso(2)}));
    posicoes.clear();
    QVERIFY(exportarTexto(linhaExemplo(), amostrasExemplo(), flagsDe({1}),
                          pasta.filePath(QStringLiteral("q.txt")), SemBanco,
                          [&posicoes](int p) { posicoes << p; })
                .isEmpty());
    // Even with no sample field selected, progress still finishes at the total for two samples.
    QCOMPARE(posicoes.last(), totalProgresso(2));
}

// Runs only where a python3 with the csv module is found. The file is read by that independent csv
// reader, and its rows come back as JSON.
void TstExportacaoTexto::leitorCsvDevolveOsValoresGravados()
{
    const QString python = pythonCom(QStringLiteral("csv"));
    if (python.isEmpty())
        QSKIP("python3 not found");
    // A treadmill evaluation stored and read back through the data module, with every field and
    // an observation that holds the separator, a line break and quotes.
    BancoExportacao banco;
    AvMestreLinha l = linhaExemplo(QStringLiteral("ESTEIRA"));
    l.Peso = 72.5;
    l.Gordura = 12.25;
    l.VO2Maximo = 1.0 / 3;
    l.FCRepouso = 62;
    l.FCLimiar = 171;
    l.Idade = 34;
    l.Sexo = QStringLiteral("M");
    l.Avaliador = QStringLiteral("Dra. Inês");
    l.Individuo = QStringLiteral("ATLETA");
    l.Obs = QStringLiteral("ritmo \"forte\";\tfim\r\nsegunda linha");
    const QList<TAmostra> gravadas = {amostraCompleta(1), amostraCompleta(2), amostraCompleta(3)};
    QVERIFY(banco.gravar(l, gravadas));
    const AvMestreLinha lida = *banco.dm->avaliacao(12);
    const QList<TAmostra> amostras = banco.dm->amostras(12);
    QCOMPARE(amostras.size(), 3);
    const QString arquivo = banco.arquivo(QStringLiteral("esteira.txt"));
    QVERIFY(exportarTexto(lida, amostras, todosOsCampos(), arquivo, banco.dm->arquivoBanco())
                .isEmpty());

    const QJsonObject json =
        lerComPython(python, QStringLiteral(LER_EXPORTACAO_PY), {"csv", arquivo, "\t"});
    const QJsonArray linhas = json.value("linhas").toArray();
    // 3 evaluation lines + 1 blank + 2 sample header lines + 3 samples = 9 rows.
    QCOMPARE(linhas.size(), 3 + 1 + 2 + 3);
    auto celula = [&](int linha, int coluna) { return linhas[linha].toArray()[coluna].toString(); };
    const QJsonArray valores = linhas[2].toArray();
    QCOMPARE(valores.size(), 22);
    QCOMPARE(celula(2, 0), QStringLiteral("12"));
    QCOMPARE(celula(2, 1), QStringLiteral("JOÃO DA SILVA"));
    QCOMPARE(celula(2, 8), QStringLiteral("ESTEIRA"));
    QCOMPARE(celula(2, 10), QStringLiteral("05/06/2009"));
    // Numbers are parsed back with Formato::lerNumero rather than compared as text, so any
    // accepted spelling of 72.5 passes.
    QCOMPARE(Formato::lerNumero(celula(2, 13)), std::optional<double>(72.5));
    QCOMPARE(Formato::lerNumero(celula(2, 14)), std::optional<double>(1.78));
    QCOMPARE(celula(2, 19), QStringLiteral("0,333333333333333"));
    QCOMPARE(celula(2, 20), QStringLiteral("Dra. Inês"));
    // The observation, with quotes, ';', a tab and CRLF, comes back unchanged through quoting.
    QCOMPARE(celula(2, 21), l.Obs);
    // The blank separator line reads as a row with no cells.
    QCOMPARE(linhas[3].toArray().size(), 0);

    // Sample columns: the treadmill's 31 fields; each cell gives back the stored value.
    QList<int> campos;
    // Passing false to campoDoErgometro selects the treadmill columns, in table order after the
    // samples heading.
    for (int i = TituloDados + 1; i < NumCamposExportacao; ++i)
        if (campoDoErgometro(i, false))
            campos << i;
    QCOMPARE(linhas[4].toArray().size(), campos.size());
    for (int s = 0; s < amostras.size(); ++s) {
        const QJsonArray linha = linhas[6 + s].toArray();
        QCOMPARE(linha.size(), campos.size());
        for (int k = 0; k < campos.size(); ++k) {
            const QString texto = linha[k].toString();
            const double gravado = valorAmostra(campos[k], gravadas[s]);
            // The time column is written as mm:ss text, so it is compared as text, not parsed as a
            // number.
            if (campos[k] == 24) {
                QCOMPARE(texto, Formato::minutosSegundos(int(gravado)));
                continue;
            }
            const std::optional<double> lido = Formato::lerNumero(texto);
            // Every other sample value must read back exactly, not merely closely.
            QVERIFY2(lido && *lido == gravado,
                     qPrintable(QStringLiteral("amostra %1, %2: %3")
                                    .arg(s + 1)
                                    .arg(camposExportacao()[campos[k]].fonte, texto)));
        }
    }
}

// A batch file has one header row, so each sample name carries its unit in parentheses. This keeps
// the evaluation's "% Gordura" apart from the sample's "% Gordura (%)".
void TstExportacaoTexto::loteCabecalhoUnicoENomesDistintos()
{
    // Every field: 22 + 32 columns, each name once, so a statistics package can address them.
    const QStringList cabecalho = cabecalhoLote(todosOsCampos());
    QCOMPARE(cabecalho.size(), 54);
    QCOMPARE(QSet<QString>(cabecalho.begin(), cabecalho.end()).size(), 54);
    QVERIFY(cabecalho.contains(QStringLiteral("% Gordura")));     // the evaluation's
    QVERIFY(cabecalho.contains(QStringLiteral("% Gordura (%)"))); // the sample's
    // Load has one column for both ergometers, so its unit names both; kgfm follows it at 24.
    QCOMPARE(cabecalho.indexOf(QStringLiteral("Carga (watts / km/h)")), 23);
    QCOMPARE(cabecalho.indexOf(QStringLiteral("Carga (kgfm)")), 24);
}

// A batch has one row per sample. An evaluation with no samples still gets one row when an
// evaluation field is selected, with empty sample cells; with only sample fields it gets none. The
// batch time header is in seconds.
void TstExportacaoTexto::loteSemAmostras_data()
{
    QTest::addColumn<QList<int>>("campos");
    QTest::addColumn<QByteArray>("arquivo");
    QTest::newRow("campos de avaliação: uma linha de células vazias")
        << QList<int>{1, 37} << QByteArray("Avalia\xE7\xE3o;FC (bpm)\r\n12;\r\n");
    QTest::newRow("só campos de amostra: nenhuma linha")
        << QList<int>{24, 37} << QByteArray("Tempo (s);FC (bpm)\r\n");
}

void TstExportacaoTexto::loteSemAmostras()
{
    QFETCH(QList<int>, campos);
    QFETCH(QByteArray, arquivo);
    BancoExportacao banco;
    QVERIFY(banco.gravar(linhaExemplo(), {}));
    const QString nome = banco.arquivo(QStringLiteral("lote.csv"));
    const ResultadoLote r = exportarLote(*banco.dm, banco.dm->avaliacoes(), flagsDe(campos), nome);
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    // The evaluation is counted even when it adds no row.
    QCOMPARE(r.avaliacoes, 1);
    QCOMPARE(conteudo(nome), arquivo);
}

// Evaluation 13's observation has no Windows-1252 byte, so the whole batch fails and no file is
// left, including the rows of evaluation 12.
void TstExportacaoTexto::loteParaNoCaractereSemWindows1252()
{
    BancoExportacao banco;
    QVERIFY(banco.gravar(linhaExemplo(), amostrasExemplo()));
    AvMestreLinha estranha = linhaExemplo();
    estranha.Avaliacao = 13;
    estranha.Obs = QStringLiteral("Erdős");
    QVERIFY(banco.gravar(estranha, amostrasExemplo()));
    const QString nome = banco.arquivo(QStringLiteral("lote.txt"));
    ResultadoLote r = exportarLote(*banco.dm, banco.dm->avaliacoes(), todosOsCampos(), nome);
    QVERIFY(!r.ok);
    QVERIFY2(r.mensagem.contains(QStringLiteral("\"Observações\" da avaliação 13")),
             qPrintable(r.mensagem));
    QVERIFY(!QFile::exists(nome));
    // Without the observations the same evaluations export.
    ExportFlags semObs = todosOsCampos();
    semObs[CampoObs] = false;
    r = exportarLote(*banco.dm, banco.dm->avaliacoes(), semObs, nome);
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    // Two evaluations with two example samples each give 4 rows.
    QCOMPARE(r.linhas, 4);
}

void TstExportacaoTexto::loteTempoEmSegundosETodoNumeroLegivel()
{
    const QString python = pythonCom(QStringLiteral("csv"));
    if (python.isEmpty())
        QSKIP("python3 not found");
    // A cycle and a treadmill evaluation, every field: read back by an independent reader, the
    // time is a whole number of seconds and every number field reads as the stored number.
    BancoExportacao banco;
    AvMestreLinha ciclo = linhaExemplo();
    ciclo.Peso = 72.5;
    ciclo.VO2Maximo = 1.0 / 3;
    ciclo.FCLimiar = 171;
    const QList<TAmostra> gravadas = {amostraCompleta(1), amostraCompleta(7), amostraCompleta(80)};
    QVERIFY(banco.gravar(ciclo, gravadas));
    AvMestreLinha esteira = linhaExemplo(QStringLiteral("ESTEIRA"));
    esteira.Avaliacao = 13;
    QVERIFY(banco.gravar(esteira, gravadas));
    const AvMestreLinha lidaCiclo = *banco.dm->avaliacao(12);
    const AvMestreLinha lidaEsteira = *banco.dm->avaliacao(13);
    const QString arquivo = banco.arquivo(QStringLiteral("lote.csv"));
    const ResultadoLote r =
        exportarLote(*banco.dm, banco.dm->avaliacoes(), todosOsCampos(), arquivo);
    QVERIFY2(r.ok, qPrintable(r.mensagem));

    const QJsonArray linhas =
        lerComPython(python, QStringLiteral(LER_EXPORTACAO_PY), {"csv", arquivo, ";"})
            .value("linhas")
            .toArray();
    // A header row + 3 samples for each of the 2 evaluations.
    QCOMPARE(linhas.size(), 1 + 6);
    QList<int> campos;
    // Every field from 1 except headings: the batch writes each column for every ergometer.
    for (int i = 1; i < NumCamposExportacao; ++i)
        if (camposExportacao()[i].nivel != NivelCampo::Titulo)
            campos << i;
    const QJsonArray cabecalho = linhas[0].toArray();
    QCOMPARE(cabecalho.size(), campos.size());
    QCOMPARE(cabecalho[campos.indexOf(24)].toString(), QStringLiteral("Tempo (s)"));
    for (int l = 1; l < linhas.size(); ++l) {
        const QJsonArray linha = linhas[l].toArray();
        QCOMPARE(linha.size(), campos.size());
        // The first cell is the evaluation number, and 12 is the cycle evaluation.
        const bool ehCiclo = linha[0].toString() == QStringLiteral("12");
        // Rows go by evaluation, then sample, so the row index modulo 3 picks the stored sample.
        const TAmostra &a = gravadas[(l - 1) % 3]; // each evaluation's samples in order
        for (int k = 0; k < campos.size(); ++k) {
            const int i = campos[k];
            const QString texto = linha[k].toString();
            const CampoExportacao &c = camposExportacao()[i];
            // Sample columns that do not apply to the row's ergometer stay empty.
            if (c.nivel == NivelCampo::Amostra && !campoDoErgometro(i, ehCiclo)) {
                QVERIFY(texto.isEmpty());
                continue;
            }
            if (i == 24) {
                // In a batch the time is the whole number of seconds in TempoTotal, not mm:ss.
                QCOMPARE(texto, QString::number(a.TempoTotal));
                continue;
            }
            // Only integer and number fields are read back; text and date fields are skipped.
            if (c.tipo != TipoValor::Inteiro && c.tipo != TipoValor::Numero)
                continue;
            const std::optional<double> lido = Formato::lerNumero(texto);
            const double esperado =
                c.nivel == NivelCampo::Amostra
                    ? valorAmostra(i, a)
                    : (ehCiclo ? lidaCiclo : lidaEsteira).valor(c.fonte).toDouble();
            // Adding 1 to both sides lets qFuzzyCompare handle zero values, which it cannot
            // compare with each other directly.
            QVERIFY2(lido && qFuzzyCompare(1 + *lido, 1 + esperado),
                     qPrintable(QStringLiteral("linha %1, %2: %3").arg(l).arg(c.coluna, texto)));
        }
    }
}

QTEST_GUILESS_MAIN(TstExportacaoTexto)
#include "tst_exportacao_texto.moc"
