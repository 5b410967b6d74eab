// The sample quantity list: every quantity has a column, a member and a code of its own, the
// codes are the fixed numbers the charts, exports and the journal use, and the sample table it
// generates is the one earlier database files hold, so that they still open and read back. The
// expected columns are written out here by hand, apart from the list they check.
#include "data/amostra_campos.h"
#include "data/carga_avaliacao.h"
#include "data/data_module.h"

#include <QDir>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace
{
// The sample table's columns after Avaliacao as stored: name, SQL type, display mask, code.
struct Esperada {
    const char *nome;
    const char *tipo;
    const char *mascara;
    int codigo;
};

const QList<Esperada> &esperadas()
{
    static const QList<Esperada> e = {
        {"SeqAmostra", "INTEGER", "##0", 0},
        {"TempoTotal", "INTEGER", "", 32},
        {"Carga", "REAL", "##0.0", 1},
        {"CargaKgfm", "REAL", "##0.0", 2},
        {"Inclinacao", "REAL", "##0.00", 3},
        {"DistanciaPerAmostra", "REAL", "##0.00", 4},
        {"DistanciaPerEsteira", "REAL", "##0.00", 5},
        {"Velocidade", "REAL", "##0.00", 6},
        {"TempoKm", "REAL", "##0.00", 7},
        {"VE", "REAL", "##0.0", 8},
        {"DifVE", "REAL", "##0.0", 9},
        {"VEMed", "REAL", "##0.0", 10},
        {"VE4", "REAL", "#0.000", 11},
        {"DifVE4", "REAL", "#0.000", 12},
        {"FC", "INTEGER", "#00", 13},
        {"DifFC", "INTEGER", "#00", 14},
        {"PFCMaxima", "REAL", "#00.0", 15},
        {"VO2RelCarga", "REAL", "##0.0", 16},
        {"PVO2FC", "REAL", "##0.0", 17},
        {"VO2RelFC", "REAL", "##0.0", 18},
        {"VO2Absoluto", "REAL", "##0.00", 19},
        {"GastoEnergetico", "REAL", "##0.00", 20},
        {"VO2MassaMagra", "REAL", "##0.00", 21},
        {"VEVO2", "REAL", "##0.00", 22},
        {"VE4VO2", "REAL", "##0.00", 23},
        {"R", "REAL", "##0.00", 24},
        {"MET", "REAL", "##0.0", 25},
        {"PGlicogenio", "REAL", "##0.00", 26},
        {"PGordura", "REAL", "##0.00", 27},
        {"PFCReservaTeste", "REAL", "##0.0", 28},
        {"PFCMaxIdade", "REAL", "##0.0", 29},
        {"PFCReservaIdade", "REAL", "##0.0", 30},
        {"PFCLimiar", "REAL", "##0.0", 31},
    };
    return e;
}

// The sample table as files written before this list existed create it.
QString sqlCriacaoEsperado()
{
    QStringList colunas = {QStringLiteral("Avaliacao INTEGER NOT NULL")};
    for (const Esperada &e : esperadas())
        colunas << QStringLiteral("%1 %2%3").arg(QLatin1String(e.nome), QLatin1String(e.tipo),
                                                 e.codigo == 0 ? QStringLiteral(" NOT NULL")
                                                               : QString());
    return QStringLiteral("CREATE TABLE avdados (") + colunas.join(QStringLiteral(", ")) +
           QStringLiteral(", PRIMARY KEY (Avaliacao, SeqAmostra)) WITHOUT ROWID");
}

// A value of its own for each code, of the field's kind (integers whole).
double valorDoCodigo(int codigo)
{
    return CampoInteiro(codigo) ? 100 + codigo : codigo + 0.25;
}
} // namespace

class TstAmostraCampos : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void cadaGrandezaTemColunaCodigoEMembroProprios()
    {
        QSet<QString> colunas;
        QSet<int> codigos;
        for (const CampoAmostra &c : CamposAmostra) {
            QVERIFY(c.coluna && *c.coluna);
            QVERIFY2(!colunas.contains(c.nome()), c.coluna);
            QVERIFY2(!codigos.contains(c.codigo), c.coluna);
            colunas << c.nome();
            codigos << c.codigo;
            QCOMPARE(CampoDoCodigo(c.codigo), &c);
            QCOMPARE(CodigoCampoAmostra(c.nome()), int(c.codigo));
            QCOMPARE(NomeCampoAmostra(c.codigo), c.nome());
            // The grid and the report show every stored value through its own mask or text.
            QVERIFY2(c.minutosSegundos || *c.mascara, c.coluna);
            QVERIFY2(c.grade.titulo1 && *c.grade.titulo1, c.coluna);
        }
        // The codes are 0 .. the highest, each once: the journal writes them in that order.
        QCOMPARE(codigos.size(), NumCamposAmostra);
        QCOMPARE(CodigoUltimoCampo, NumCamposAmostra - 1);
        QCOMPARE(CamposAmostra.front().codigo, Amostra::SeqAmostra);
        QCOMPARE(CampoDoCodigo(-1), nullptr);
        QCOMPARE(CampoDoCodigo(CodigoUltimoCampo + 1), nullptr);

        // No two entries share a member: each code's value lands in a field of its own.
        TAmostra a;
        for (const CampoAmostra &c : CamposAmostra)
            GravarCampo(a, c.codigo, valorDoCodigo(c.codigo));
        for (const CampoAmostra &c : CamposAmostra)
            QCOMPARE(ValorCampo(a, c.codigo), valorDoCodigo(c.codigo));
    }

    void codigosSaoOsDosGraficosEExportacoes()
    {
        QCOMPARE(esperadas().size(), qsizetype(NumCamposAmostra));
        for (qsizetype i = 0; i < esperadas().size(); ++i) {
            const Esperada &e = esperadas()[i];
            const CampoAmostra &c = CamposAmostra[size_t(i)];
            QCOMPARE(c.nome(), QString::fromLatin1(e.nome));
            QCOMPARE(int(c.codigo), e.codigo);
            QCOMPARE(PosicaoCampoAmostra(e.codigo), int(i));
            QCOMPARE(c.inteiro(), QByteArray(e.tipo) == "INTEGER");
            // Charted and exported: every quantity but the sequence number; the time is the
            // charts' axis, not a curve.
            QCOMPARE(c.noGrafico(), e.codigo >= 1 && e.codigo <= 31);
            QCOMPARE(c.exportado(), e.codigo != 0);
        }
        QCOMPARE(NumCamposAmostraExportados, 32);
        // Only the load's texts follow the ergometer.
        for (const CampoAmostra &c : CamposAmostra) {
            const bool carga = c.codigo == Amostra::Carga;
            QCOMPARE(c.grade.titulo2.variaComErgometro(), carga);
            QCOMPARE(c.grafico.unidade.variaComErgometro(), carga);
            QCOMPARE(c.exportacao.unidade.variaComErgometro(), carga);
        }
    }

    void esquemaGeradoEhOdosArquivosGravados()
    {
        const Esquema::Tabela &t = Esquema::tabela(QStringLiteral("avdados"));
        QStringList nomes = {QStringLiteral("Avaliacao")};
        for (const Esperada &e : esperadas())
            nomes << QString::fromLatin1(e.nome);
        QCOMPARE(t.colunasArmazenadas(), nomes);
        QCOMPARE(t.chave, QStringList({QStringLiteral("Avaliacao"), QStringLiteral("SeqAmostra")}));
        for (const Esperada &e : esperadas()) {
            const Esquema::Coluna &c = t.coluna(QString::fromLatin1(e.nome));
            QCOMPARE(c.formato, QString::fromLatin1(e.mascara));
            QCOMPARE(c.exibicao != nullptr, e.codigo == Amostra::TempoTotal);
        }
        QCOMPARE(t.coluna(QStringLiteral("Inclinacao")).rotulo, QStringLiteral("Inclinação"));
        QCOMPARE(Esquema::sqlCriacao(t), sqlCriacaoEsperado());

        QTemporaryDir dir;
        TfrmDM dm(dir.path());
        QVERIFY(dm.TabelasAbertas);
        QSqlQuery q(dm.database().conexao());
        QVERIFY(q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'avdados'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), sqlCriacaoEsperado());
    }

    // A file whose sample table was created and filled by hand, as earlier versions did, opens
    // and every column reads back into the member of its code.
    void arquivoAnteriorAbreELeCadaColuna()
    {
        QTemporaryDir dir;
        {
            TfrmDM dm(dir.path());
            QVERIFY(dm.TabelasAbertas);
        }
        const QString conexao = QStringLiteral("tst_amostra_campos");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexao);
            db.setDatabaseName(QDir(dir.path()).filePath(QStringLiteral("ventrix.db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("DROP TABLE avdados")));
            QVERIFY2(q.exec(sqlCriacaoEsperado()), qPrintable(q.lastError().text()));
            QStringList nomes, valores;
            for (const Esperada &e : esperadas()) {
                nomes << QString::fromLatin1(e.nome);
                valores << QString::number(valorDoCodigo(e.codigo));
            }
            QVERIFY2(q.exec(QStringLiteral("INSERT INTO avdados (Avaliacao, %1) VALUES (5, %2)")
                                .arg(nomes.join(QStringLiteral(", ")),
                                     valores.join(QStringLiteral(", ")))),
                     qPrintable(q.lastError().text()));
            db.close();
        }
        QSqlDatabase::removeDatabase(conexao);

        TfrmDM dm(dir.path());
        QVERIFY(dm.TabelasAbertas);
        const QList<TAmostra> lidas = dm.amostras(5);
        QVERIFY2(dm.ultimoErro().isEmpty(), qPrintable(dm.ultimoErro()));
        QCOMPARE(lidas.size(), 1);
        for (const Esperada &e : esperadas())
            QVERIFY2(ValorCampo(lidas.first(), e.codigo) == valorDoCodigo(e.codigo), e.nome);
        QCOMPARE(lidas.first().TempoTotal, 132);
        QCOMPARE(lidas.first().VE, 8.25);
        QCOMPARE(lidas.first().FC, quint16(113));
    }

    // Saved through the list's binding and read back: every member of the entry round-trips.
    void gravacaoELeituraPelaLista()
    {
        QTemporaryDir dir;
        TfrmDM dm(dir.path());
        QVERIFY(dm.TabelasAbertas);
        auto d = std::make_unique<TDados>();
        d->NumAmostras = 2;
        for (int i = 1; i <= 2; ++i) {
            for (const CampoAmostra &c : CamposAmostra)
                GravarCampo(d->Amostras[i], c.codigo, valorDoCodigo(c.codigo) + i);
            d->Amostras[i].SeqAmostra = i;
        }
        AvMestreLinha linha;
        linha.lerDeDados(*d);
        linha.Avaliacao = 1;
        const Gravacao g = dm.gravarAvaliacao(*d, linha, ModoGravacao::Nova);
        QVERIFY2(g == ResultadoGravacao::Gravada, qPrintable(dm.ultimoErro()));
        auto lido = std::make_unique<TDados>();
        QVERIFY(CarregarAmostrasAvaliacao(dm, g.avaliacao, *lido).ok());
        QCOMPARE(lido->NumAmostras, 2);
        for (int i = 1; i <= 2; ++i)
            for (const CampoAmostra &c : CamposAmostra)
                QVERIFY2(ValorCampo(lido->Amostras[i], c.codigo) ==
                             ValorCampo(d->Amostras[i], c.codigo),
                         c.coluna);
        QSqlQuery q(dm.database().conexao());
        QVERIFY(q.exec(QStringLiteral("SELECT VE, FC, TempoTotal FROM avdados WHERE "
                                      "SeqAmostra = 2")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 10.25);
        QCOMPARE(q.value(1).toInt(), 115);
        QCOMPARE(q.value(2).toInt(), 134);
    }
};

QTEST_MAIN(TstAmostraCampos)
#include "tst_amostra_campos.moc"
