// The spreadsheet export, read back by an independent reader (Python's openpyxl): the sheet's
// name, headings, values with their cell types, the bold, centred and turned ranges, the number
// format of the sample rows and the fitted column widths.
#include "core/settings.h"
#include "fixture_exportacao.h"
#include "results/exportacao_campos.h"
#include "results/exportacao_planilha.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QTest>
#include <QTimeZone>

// Each test here writes a workbook through exportarPlanilha or exportarLotePlanilha and reads it
// back with lerComPython, which returns JSON. The tests read "folhas" (the sheet names), "celulas"
// (cells by address), "larguras" (column widths by letter), "ultimaLinha" and the document
// properties.
class TstExportacaoPlanilha : public QObject
{
    Q_OBJECT
private slots:
    // A QSKIP here skips the whole class, so no test runs without the reader.
    void initTestCase();
    void avaliacaoNasLinhas1a3();
    void amostrasDoErgometro_data();
    void amostrasDoErgometro();
    void larguraDasColunasSegueOConteudo();
    void falhaDeGravacaoNaoDeixaArquivo();
    void loteNumaFolhaComCelulasTipadas();
    void loteAlemDoLimiteDeLinhasRecusado();
    void propriedadesDoLaboratorioEDataDaExportacao_data();
    void propriedadesDoLaboratorioEDataDaExportacao();

private:
    // Writes the row and samples to a new workbook in m_pasta and returns the reader's JSON for
    // it.
    QJsonObject exportarELer(const AvMestreLinha &linha, const QList<TAmostra> &amostras);
    // Interpreter that has openpyxl, or empty when none was found.
    QString m_python;
    QTemporaryDir m_pasta;
    // Grows by one per export, so each test reads its own file (p1.xlsx, p2.xlsx, ...) and not one
    // left by an earlier test.
    int m_n = 0;
};

namespace
{
// An address such as "T2" gives that cell's object. A cell the reader did not report gives an
// empty object, which the tests check with isEmpty() to mean nothing was written there. The tests
// read these keys: "v" is the value, "t" the type ("n", "s" or "d"), "b" bold, "r" rotation, "h"
// horizontal alignment and "f" number format.
QJsonObject celula(const QJsonObject &planilha, const QString &endereco)
{
    return planilha.value("celulas").toObject().value(endereco).toObject();
}

// Bijective base 26 with no zero digit. For 27: n = 28 gives (27 % 26) = 1, which is 'B'; then n =
// 27 / 26 = 1 gives 'A', prepended, so the result is "AB". For 25: n = 26 gives 'Z' and the loop
// ends.
QString letraColuna(int indice) // 0 -> A, 26 -> AA
{
    QString r;
    for (int n = indice + 1; n > 0; n = (n - 1) / 26)
        r.prepend(QChar('A' + (n - 1) % 26));
    return r;
}

// Fills the fields that linhaExemplo may leave empty, so row 3 has content in the columns the
// tests check and the width test has known texts to measure.
AvMestreLinha linhaCompleta(const QString &ergometro)
{
    AvMestreLinha l = linhaExemplo(ergometro);
    l.NomeAval = QStringLiteral("JOÃO DA SILVA");
    l.avaliadoEncontrado = l.grupoEncontrado = true;
    l.NomeGrupo = QStringLiteral("EQUIPE A");
    l.Peso = 72.5;
    l.Altura = 1.78;
    l.Idade = 34;
    l.FCRepouso = 62;
    l.VO2Maximo = 48.25;
    l.Obs = QStringLiteral("Observação longa o bastante para alargar a coluna V");
    return l;
}
} // namespace

void TstExportacaoPlanilha::initTestCase()
{
    m_python = pythonCom(QStringLiteral("openpyxl"));
    if (m_python.isEmpty())
        QSKIP("python3 with openpyxl not found (scripts/install-deps.sh installs "
              "python3-openpyxl)");
}

QJsonObject TstExportacaoPlanilha::exportarELer(const AvMestreLinha &linha,
                                                const QList<TAmostra> &amostras)
{
    const QString arquivo = m_pasta.filePath(QStringLiteral("p%1.xlsx").arg(++m_n));
    // The last argument is empty here; falhaDeGravacaoNaoDeixaArquivo passes a database path in
    // that place.
    const QString erro = exportarPlanilha(linha, amostras, arquivo, QString());
    // A failed export only warns, so the test goes on and its comparisons on the missing content
    // report the failure.
    if (!erro.isEmpty())
        qWarning("%s", qPrintable(erro));
    return lerComPython(m_python, QStringLiteral(LER_EXPORTACAO_PY), {"xlsx", arquivo});
}

void TstExportacaoPlanilha::avaliacaoNasLinhas1a3()
{
    // The sheet name comes from the evaluation number, 12 in linhaExemplo.
    const QJsonObject p = exportarELer(linhaCompleta("CICLO"), amostrasExemplo());
    QCOMPARE(p.value("folhas").toArray(), QJsonArray{"Avaliação 12"});
    const QStringList titulos = {
        "Avaliação",  "Avaliado",   "Apelido",       "Modalidade",        "Posição",
        "Grupo",      "Temporada",  "Tipo do Teste", "Tipo do Ergômetro", "Aquisição da FC",
        "Data",       "Idade",      "Sexo",          "Peso (Kg)",         "Altura (m)",
        "FC Repouso", "% Gordura",  "Indivíduo",     "FC Limiar",         "VO2 Máximo",
        "Avaliador",  "Observações"};
    // c runs over the 22 headings A..V. So c <= 20 means A..U and c <= 19 means A..T.
    for (int c = 0; c < titulos.size(); ++c) {
        const QJsonObject t = celula(p, letraColuna(c) + "1");
        QCOMPARE(t.value("v").toString(), titulos[c]);
        // A1:T1 bold, centred, turned; U1 bold only; V1 plain.
        QCOMPARE(t.value("b").toBool(), c <= 20);
        QCOMPARE(t.value("r").toInt(), c <= 19 ? 90 : 0);
        QCOMPARE(t.value("h").toString(), c <= 19 ? QString("center") : QString());
    }
    // Row 2 is empty and carries the formats of its ranges.
    QCOMPARE(celula(p, "T2").value("h").toString(), QString("center"));
    QVERIFY(celula(p, "U2").value("b").toBool());
    QVERIFY(celula(p, "U2").value("v").isNull());

    // Helpers that read a row-3 cell's value and type by address.
    auto valor = [&](const char *endereco) { return celula(p, endereco).value("v"); };
    auto tipo = [&](const char *endereco) { return celula(p, endereco).value("t").toString(); };
    QCOMPARE(valor("A3").toDouble(), 12.0);
    QCOMPARE(tipo("A3"), QString("n"));
    QCOMPARE(valor("B3").toString(), QString("JOÃO DA SILVA"));
    QCOMPARE(tipo("B3"), QString("s"));
    QCOMPARE(valor("I3").toString(), QString("CICLO"));
    // A date cell is reported as an ISO date-time with type "d", not as text or a serial number.
    QCOMPARE(valor("K3").toString(), QString("2009-06-05T00:00:00"));
    QCOMPARE(tipo("K3"), QString("d"));
    QCOMPARE(valor("L3").toDouble(), 34.0);
    QCOMPARE(valor("N3").toDouble(), 72.5);
    QCOMPARE(tipo("N3"), QString("n"));
    QCOMPARE(valor("O3").toDouble(), 1.78);
    QCOMPARE(valor("P3").toDouble(), 62.0);
    QCOMPARE(valor("T3").toDouble(), 48.25);
    QCOMPARE(valor("V3").toString(), linhaCompleta("CICLO").Obs);
    QVERIFY(!celula(p, "A3").value("b").toBool());
}

void TstExportacaoPlanilha::amostrasDoErgometro_data()
{
    QTest::addColumn<QString>("ergometro");
    QTest::addColumn<QStringList>("nomes");
    QTest::addColumn<QStringList>("unidades");
    // Only the first nine headings of row 5 and their units in row 6 are listed per ergometer. The
    // last column is checked on its own below.
    QTest::newRow("ciclo") << "CICLO"
                           << QStringList{"Tempo",           "Carga", "Carga",    "VE", "Dif. VE",
                                          "VE Média Minuto", "VE4",   "Dif. VE4", "FC"}
                           << QStringList{"(min)", "(watts)", "(kgfm)", "(l/min)", "(l/min)",
                                          "",      "",        "",       "(bpm)"};
    QTest::newRow("esteira") << "ESTEIRA"
                             << QStringList{"Tempo",
                                            "Carga",
                                            "Inclinação",
                                            "Dist. Percorrida na Amostra",
                                            "Dist. Percorrida na Esteira",
                                            "Velocidade",
                                            "Tempo no Km",
                                            "VE",
                                            "Dif. VE"}
                             << QStringList{"(min)", "(km/h)", "(%)",     "(m)",    "(m)",
                                            "(m/s)", "(min)",  "(l/min)", "(l/min)"};
}

void TstExportacaoPlanilha::amostrasDoErgometro()
{
    QFETCH(QString, ergometro);
    QFETCH(QStringList, nomes);
    QFETCH(QStringList, unidades);
    const bool ciclo = ergometro == "CICLO";
    // Two samples, so the data takes rows 8 and 9.
    const QList<TAmostra> amostras = {amostraCompleta(1), amostraCompleta(2)};
    const QJsonObject p = exportarELer(linhaCompleta(ergometro), amostras);
    for (int c = 0; c < nomes.size(); ++c) {
        QCOMPARE(celula(p, letraColuna(c) + "5").value("v").toString(), nomes[c]);
        QCOMPARE(celula(p, letraColuna(c) + "6").value("v").toString(), unidades[c]);
    }
    // For a cycle the last column is index 26, which is "AA". For a treadmill it is index 30,
    // which is "AE". Both end with "% FC Limiar".
    const int colunas = ciclo ? 27 : 31;
    QCOMPARE(celula(p, letraColuna(colunas - 1) + "5").value("v").toString(),
             QString("% FC Limiar"));
    QCOMPARE(celula(p, letraColuna(colunas - 1) + "6").value("v").toString(), QString("(%)"));
    // A5:AE6 bold and centred, row 5 turned, also past the last heading of a cycle.
    for (const char *e : {"A5", "AA5", "AE5"}) {
        QVERIFY(celula(p, e).value("b").toBool());
        QCOMPARE(celula(p, e).value("r").toInt(), 90);
        QCOMPARE(celula(p, e).value("h").toString(), QString("center"));
    }
    QCOMPARE(celula(p, "AE6").value("h").toString(), QString("center"));
    QCOMPARE(celula(p, "AE6").value("r").toInt(), 0);
    // AF5 is empty because the formats stop at AE.
    QVERIFY(celula(p, "AF5").isEmpty());

    // From row 8: the time as text, every other field a number in its column; C..AU formatted.
    QList<int> campos;
    // These are the fields after TituloDados that this ergometer uses, in field order. campos[k]
    // is the field shown in column k, which is why its size must equal the column count.
    for (int i = TituloDados + 1; i < NumCamposExportacao; ++i)
        if (campoDoErgometro(i, ciclo))
            campos << i;
    QCOMPARE(campos.size(), colunas);
    for (int s = 0; s < amostras.size(); ++s) {
        const QString linha = QString::number(8 + s);
        const QJsonObject tempo = celula(p, "A" + linha);
        QCOMPARE(tempo.value("t").toString(), QString("s"));
        // Column A holds field 24's text form, not a number. That is why the loop below starts at
        // k = 1.
        QCOMPARE(tempo.value("v").toString(), textoValorAmostra(24, amostras[s]));
        for (int k = 1; k < colunas; ++k) {
            const QJsonObject c = celula(p, letraColuna(k) + linha);
            QCOMPARE(c.value("t").toString(), QString("n"));
            QCOMPARE(c.value("v").toDouble(), valorAmostra(campos[k], amostras[s]));
            // Columns C onward of a sample row use two decimals with grouping. Column B keeps
            // "General".
            QCOMPARE(c.value("f").toString(), k >= 2 ? QString("#,##0.00") : QString("General"));
        }
        // The number format reaches AU even past a treadmill's AE, while AV stays untouched.
        QCOMPARE(celula(p, "AU" + linha).value("f").toString(), QString("#,##0.00"));
        QVERIFY(celula(p, "AV" + linha).isEmpty());
    }
    // The samples start at row 8, so n samples end at row 7 + n.
    QCOMPARE(p.value("ultimaLinha").toInt(), 7 + int(amostras.size()));
}

void TstExportacaoPlanilha::larguraDasColunasSegueOConteudo()
{
    // A treadmill row with one sample fills all 31 columns A..AE.
    const QJsonObject p = exportarELer(linhaCompleta("ESTEIRA"), {amostraCompleta(1)});
    const QJsonObject larguras = p.value("larguras").toObject();
    // Every column of A..AE that holds something is fitted, none past AE; a column is at least
    // as wide as its longest text that is not turned.
    QCOMPARE(larguras.keys().size(), 31);
    QVERIFY(!larguras.contains("AF"));
    auto largura = [&](const char *coluna) { return larguras.value(coluna).toDouble(); };
    QVERIFY(largura("V") >= linhaCompleta("ESTEIRA").Obs.size()); // the observation in V3
    QVERIFY(largura("B") >= QString("JOÃO DA SILVA").size());     // B3
    QVERIFY(largura("U") >= QString("(ml.kgmm.min-1)").size());   // U6, wider than "Avaliador"
    // A turned heading is one line high: "Avaliação" does not widen column A beyond its values.
    QVERIFY2(largura("A") < QString("Avaliação").size(), qPrintable(QString::number(largura("A"))));
}

void TstExportacaoPlanilha::falhaDeGravacaoNaoDeixaArquivo()
{
    QTemporaryDir pasta;
    const QString banco = pasta.filePath(QStringLiteral("ventrix.db"));
    QFile f(banco);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("SQLite") == 6);
    f.close();
    // The first target's folder does not exist. The second target is the database file itself,
    // which is also given as the export's database path.
    for (const QString &nome :
         {QStringLiteral("nao-existe/p.xlsx"), QStringLiteral("ventrix.db")}) {
        const QString arquivo = pasta.filePath(nome);
        const QString erro = exportarPlanilha(linhaCompleta("CICLO"), {}, arquivo, banco);
        QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível gravar o arquivo \"%1\": ")
                                     .arg(QDir::toNativeSeparators(arquivo))),
                 qPrintable(erro));
    }
    // Neither attempt leaves a workbook or a temporary file behind, and the database bytes are
    // unchanged.
    QCOMPARE(QDir(pasta.path()).entryList(QDir::Files), QStringList{"ventrix.db"});
    QCOMPARE(conteudo(banco), QByteArray("SQLite"));
}

void TstExportacaoPlanilha::loteNumaFolhaComCelulasTipadas()
{
    // A cycle evaluation, a treadmill one whose observations hold a character that a text file
    // cannot, and one without samples.
    BancoExportacao banco;
    AvMestreLinha ciclo = linhaExemplo();
    ciclo.Peso = 72.5;
    // Evaluation 12 has two samples, 13 has two and 14 has none. That gives 2 + 2 + 1 = 5 rows: an
    // evaluation without samples still takes one row.
    QVERIFY(banco.gravar(ciclo, {amostraCompleta(1), amostraCompleta(7)}));
    AvMestreLinha esteira = linhaExemplo(QStringLiteral("ESTEIRA"));
    esteira.Avaliacao = 13;
    esteira.Obs = QStringLiteral("Erdős");
    QVERIFY(banco.gravar(esteira, {amostraCompleta(2), amostraCompleta(3)}));
    AvMestreLinha vazia = linhaExemplo();
    vazia.Avaliacao = 14;
    QVERIFY(banco.gravar(vazia, {}));
    const QString arquivo = banco.arquivo(QStringLiteral("todas.xlsx"));
    const ResultadoLote r =
        exportarLotePlanilha(*banco.dm, banco.dm->avaliacoes(), todosOsCampos(), arquivo);
    QVERIFY2(r.ok, qPrintable(r.mensagem));
    QCOMPARE(r.avaliacoes, 3);
    QCOMPARE(r.linhas, 5);

    const QJsonObject p =
        lerComPython(m_python, QStringLiteral(LER_EXPORTACAO_PY), {"xlsx", arquivo});
    QCOMPARE(p.value("folhas").toArray(), QJsonArray{"Avaliações"});
    // "congelado" is the sheet's frozen-pane cell. A2 keeps row 1 fixed while scrolling.
    QCOMPARE(p.value("congelado").toString(), QString("A2")); // the header row stays in view
    QCOMPARE(p.value("ultimaLinha").toInt(), 1 + 5);
    // The header: the batch table's names, bold, and every column as wide as its contents.
    const QStringList cabecalho = cabecalhoLote(todosOsCampos());
    const QJsonObject larguras = p.value("larguras").toObject();
    for (int c = 0; c < cabecalho.size(); ++c) {
        const QJsonObject t = celula(p, letraColuna(c) + "1");
        QCOMPARE(t.value("v").toString(), cabecalho[c]);
        QVERIFY(t.value("b").toBool());
        QVERIFY2(larguras.value(letraColuna(c)).toDouble() >= cabecalho[c].size(),
                 qPrintable(cabecalho[c]));
    }
    // The time column is found by its heading and must not be column A, which holds the evaluation
    // number.
    const int tempo = int(cabecalho.indexOf(QStringLiteral("Tempo (s)")));
    QVERIFY(tempo > 0);
    // These are the non-title fields in field order. A field's index in campos is the column it
    // occupies in the batch sheet.
    QList<int> campos;
    for (int i = 1; i < NumCamposExportacao; ++i)
        if (camposExportacao()[i].nivel != NivelCampo::Titulo)
            campos << i;

    // Every row by its evaluation number: each value in a cell of its own type.
    QHash<int, int> vistas;
    const QList<TAmostra> amostras[] = {{amostraCompleta(1), amostraCompleta(7)},
                                        {amostraCompleta(2), amostraCompleta(3)}};
    for (int linha = 2; linha <= 6; ++linha) {
        auto em = [&](int c) { return celula(p, letraColuna(c) + QString::number(linha)); };
        QCOMPARE(em(0).value("t").toString(), QString("n"));
        const int avaliacao = em(0).value("v").toInt();
        const AvMestreLinha gravada = *banco.dm->avaliacao(avaliacao);
        const bool ehCiclo = avaliacaoCiclo(gravada);
        QCOMPARE(em(1).value("v").toString(), QString("JOÃO DA SILVA"));
        QCOMPARE(em(1).value("t").toString(), QString("s"));
        QCOMPARE(em(10).value("v").toString(), QString("2009-06-05T00:00:00"));
        QCOMPARE(em(10).value("t").toString(), QString("d"));
        QCOMPARE(em(int(campos.indexOf(CampoObs))).value("v").toString(),
                 avaliacao == 13 ? QStringLiteral("Erdős") : QString());
        // Evaluation 14 has no samples, so every sample column of its row is empty.
        if (avaliacao == 14) {
            for (int k = int(campos.indexOf(TituloDados + 1)); k < campos.size(); ++k)
                QVERIFY(em(k).isEmpty());
            continue;
        }
        // Evaluation 12 maps to amostras[0] and 13 maps to amostras[1].
        const TAmostra &a = amostras[avaliacao - 12][vistas[avaliacao]++];
        QCOMPARE(em(tempo).value("t").toString(), QString("n"));
        QCOMPARE(em(tempo).value("v").toDouble(), double(a.TempoTotal));
        for (int k = int(campos.indexOf(TituloDados + 1)); k < campos.size(); ++k) {
            // A sample field of the other ergometer is left empty, not written as zero.
            if (!campoDoErgometro(campos[k], ehCiclo)) {
                QVERIFY(em(k).isEmpty());
                continue;
            }
            QCOMPARE(em(k).value("t").toString(), QString("n"));
            QCOMPARE(em(k).value("v").toDouble(), valorAmostra(campos[k], a));
        }
    }
}

void TstExportacaoPlanilha::loteAlemDoLimiteDeLinhasRecusado()
{
    // 729 evaluations of 1440 samples pass the 1 048 575 data rows a sheet holds: refused before
    // anything is written. The rows are counted before they are read, so the list may repeat
    // one evaluation.
    BancoExportacao banco;
    QList<TAmostra> amostras;
    for (int i = 1; i <= MaxAmostras; ++i)
        amostras << amostraExportacao(i, 15 * i);
    QVERIFY(banco.gravar(linhaExemplo(), amostras));
    const QList<AvMestreLinha> lista(729, *banco.dm->avaliacao(12));
    const QString arquivo = banco.arquivo(QStringLiteral("grande.xlsx"));
    // Only field 24 is selected. The refusal depends on the number of rows, not on the number of
    // columns.
    ExportFlags campos{};
    campos[24] = true;
    const ResultadoLote r = exportarLotePlanilha(*banco.dm, lista, campos, arquivo);
    QVERIFY(!r.ok);
    QVERIFY2(r.mensagem.contains(QStringLiteral("1048575 linhas")), qPrintable(r.mensagem));
    // The refusal happens before the file is created.
    QVERIFY(!QFile::exists(arquivo));
}

void TstExportacaoPlanilha::propriedadesDoLaboratorioEDataDaExportacao_data()
{
    QTest::addColumn<bool>("lote");
    QTest::newRow("uma avaliação") << false;
    QTest::newRow("todas numa tabela") << true;
}

void TstExportacaoPlanilha::propriedadesDoLaboratorioEDataDaExportacao()
{
    QFETCH(bool, lote);
    // The saved laboratory name must come back as the workbook's author, for a single evaluation
    // and for the batch alike.
    Settings::gravarLaboratorio(QStringLiteral("LABORATÓRIO DE FISIOLOGIA"));
    BancoExportacao banco;
    QVERIFY(banco.gravar(linhaExemplo(), amostrasExemplo()));
    const QString arquivo = banco.arquivo(QStringLiteral("props.xlsx"));
    // antes and depois widen the run by 2 s on each side to allow for clock reading and
    // whole-second times.
    const QDateTime antes = QDateTime::currentDateTimeUtc().addSecs(-2);
    if (lote)
        QVERIFY(
            exportarLotePlanilha(*banco.dm, banco.dm->avaliacoes(), todosOsCampos(), arquivo).ok);
    else
        QVERIFY(exportarPlanilha(*banco.dm->avaliacao(12), amostrasExemplo(), arquivo, QString())
                    .isEmpty());
    const QDateTime depois = QDateTime::currentDateTimeUtc().addSecs(2);
    const QJsonObject p =
        lerComPython(m_python, QStringLiteral(LER_EXPORTACAO_PY), {"xlsx", arquivo});
    QCOMPARE(p.value("autor").toString(), QStringLiteral("LABORATÓRIO DE FISIOLOGIA"));
    QVERIFY(p.value("titulo").toString().startsWith(QStringLiteral("Ventrix - ")));
    // openpyxl gives the creation time in UTC, without a zone.
    QDateTime criado = QDateTime::fromString(p.value("criado").toString(), Qt::ISODate);
    criado.setTimeZone(QTimeZone::utc());
    QVERIFY2(criado >= antes && criado <= depois, qPrintable(p.value("criado").toString()));
    // Every part of the container carries the local time of the export (zip dates have no zone
    // and count in steps of two seconds).
    const QJsonArray datas = p.value("datasZip").toArray();
    QCOMPARE(datas.size(), 1);
    const QDateTime parte = QDateTime::fromString(datas[0].toString(), Qt::ISODate);
    // antes is already 2 s early. Another 2 s allows for a zip time rounded down to an even
    // second. Both bounds are turned to local time because zip dates carry no zone.
    QVERIFY2(parte >= antes.toLocalTime().addSecs(-2) && parte <= depois.toLocalTime(),
             qPrintable(datas[0].toString()));
}

// No window is shown, so a non-GUI application object is enough.
QTEST_GUILESS_MAIN(TstExportacaoPlanilha)
#include "tst_exportacao_planilha.moc"
