// The spreadsheet export, read back by an independent reader (Python's openpyxl): the sheet's
// name, headings, values with their cell types, the bold, centred and turned ranges, the number
// format of the sample rows and the fitted column widths.
#include "fixture_exportacao.h"
#include "results/exportacao_campos.h"
#include "results/exportacao_planilha.h"

#include <QDir>
#include <QJsonArray>
#include <QTest>

class TstExportacaoPlanilha : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void avaliacaoNasLinhas1a3();
    void amostrasDoErgometro_data();
    void amostrasDoErgometro();
    void larguraDasColunasSegueOConteudo();
    void falhaDeGravacaoNaoDeixaArquivo();

private:
    QJsonObject exportarELer(const AvMestreLinha &linha, const QList<TAmostra> &amostras);
    QString m_python;
    QTemporaryDir m_pasta;
    int m_n = 0;
};

namespace
{
QJsonObject celula(const QJsonObject &planilha, const QString &endereco)
{
    return planilha.value("celulas").toObject().value(endereco).toObject();
}

QString letraColuna(int indice) // 0 -> A, 26 -> AA
{
    QString r;
    for (int n = indice + 1; n > 0; n = (n - 1) / 26)
        r.prepend(QChar('A' + (n - 1) % 26));
    return r;
}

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
    const QString erro = exportarPlanilha(linha, amostras, arquivo, QString());
    if (!erro.isEmpty())
        qWarning("%s", qPrintable(erro));
    return lerComPython(m_python, QStringLiteral(LER_EXPORTACAO_PY), {"xlsx", arquivo});
}

void TstExportacaoPlanilha::avaliacaoNasLinhas1a3()
{
    const QJsonObject p = exportarELer(linhaCompleta("CICLO"), amostrasExemplo());
    QCOMPARE(p.value("folhas").toArray(), QJsonArray{"Avaliação 12"});
    const QStringList titulos = {
        "Avaliação",  "Avaliado",   "Apelido",       "Modalidade",        "Posição",
        "Grupo",      "Temporada",  "Tipo do Teste", "Tipo do Ergômetro", "Aquisição da FC",
        "Data",       "Idade",      "Sexo",          "Peso (Kg)",         "Altura (m)",
        "FC Repouso", "% Gordura",  "Indivíduo",     "FC Limiar",         "VO2 Máximo",
        "Avaliador",  "Observações"};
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

    auto valor = [&](const char *endereco) { return celula(p, endereco).value("v"); };
    auto tipo = [&](const char *endereco) { return celula(p, endereco).value("t").toString(); };
    QCOMPARE(valor("A3").toDouble(), 12.0);
    QCOMPARE(tipo("A3"), QString("n"));
    QCOMPARE(valor("B3").toString(), QString("JOÃO DA SILVA"));
    QCOMPARE(tipo("B3"), QString("s"));
    QCOMPARE(valor("I3").toString(), QString("CICLO"));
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
    const QList<TAmostra> amostras = {amostraCompleta(1), amostraCompleta(2)};
    const QJsonObject p = exportarELer(linhaCompleta(ergometro), amostras);
    for (int c = 0; c < nomes.size(); ++c) {
        QCOMPARE(celula(p, letraColuna(c) + "5").value("v").toString(), nomes[c]);
        QCOMPARE(celula(p, letraColuna(c) + "6").value("v").toString(), unidades[c]);
    }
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
    QVERIFY(celula(p, "AF5").isEmpty());

    // From row 8: the time as text, every other field a number in its column; C..AU formatted.
    QList<int> campos;
    for (int i = TituloDados + 1; i < NumCamposExportacao; ++i)
        if (campoDoErgometro(i, ciclo))
            campos << i;
    QCOMPARE(campos.size(), colunas);
    for (int s = 0; s < amostras.size(); ++s) {
        const QString linha = QString::number(8 + s);
        const QJsonObject tempo = celula(p, "A" + linha);
        QCOMPARE(tempo.value("t").toString(), QString("s"));
        QCOMPARE(tempo.value("v").toString(), textoValorAmostra(24, amostras[s]));
        for (int k = 1; k < colunas; ++k) {
            const QJsonObject c = celula(p, letraColuna(k) + linha);
            QCOMPARE(c.value("t").toString(), QString("n"));
            QCOMPARE(c.value("v").toDouble(), valorAmostra(campos[k], amostras[s]));
            QCOMPARE(c.value("f").toString(), k >= 2 ? QString("#,##0.00") : QString("General"));
        }
        QCOMPARE(celula(p, "AU" + linha).value("f").toString(), QString("#,##0.00"));
        QVERIFY(celula(p, "AV" + linha).isEmpty());
    }
    QCOMPARE(p.value("ultimaLinha").toInt(), 7 + int(amostras.size()));
}

void TstExportacaoPlanilha::larguraDasColunasSegueOConteudo()
{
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
    for (const QString &nome :
         {QStringLiteral("nao-existe/p.xlsx"), QStringLiteral("ventrix.db")}) {
        const QString arquivo = pasta.filePath(nome);
        const QString erro = exportarPlanilha(linhaCompleta("CICLO"), {}, arquivo, banco);
        QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível gravar o arquivo \"%1\": ")
                                     .arg(QDir::toNativeSeparators(arquivo))),
                 qPrintable(erro));
    }
    QCOMPARE(QDir(pasta.path()).entryList(QDir::Files), QStringList{"ventrix.db"});
    QCOMPARE(conteudo(banco), QByteArray("SQLite"));
}

QTEST_GUILESS_MAIN(TstExportacaoPlanilha)
#include "tst_exportacao_planilha.moc"
