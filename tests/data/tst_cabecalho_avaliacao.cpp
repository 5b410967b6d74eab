// The evaluation header's field list: every field reaches the schema, the row's reading and
// writing and both copies between the row and the evaluation record. The expected columns and
// the record's values are written out here by hand, apart from the list they check.
#include "data/cabecalho_avaliacao.h"
#include "data/data_module.h"

#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <memory>

namespace
{
// The evaluation view's columns in order: SQL type of the stored column ("" for a lookup) and
// the row's value after copying the record of preencher() (invalid: the record has no such
// field).
struct Esperada {
    // Column name, compared by index with the names in CamposCabecalho() and with the columns of
    // AvMestreLinha::tabela(), so the list's order is part of what is checked.
    const char *nome;
    // Empty text marks a lookup column with no stored column; the tests test the first character
    // (`*e.tipo`) rather than the length, and only entries with a type reach the expected CREATE
    // TABLE.
    const char *tipo;
    // An invalid QVariant must match temDados() being false, and then lerDeDados() is expected to
    // leave that member as it was.
    QVariant deDados;
};

// Built once as a function-local static and indexed in step with CamposCabecalho(), so entry i
// describes field i.
const QList<Esperada> &esperadas()
{
    // Storage and record are independent: "Altura" has no stored column yet takes 1.5 from the
    // record, while "Protocolo" is stored as INTEGER but has no record field; each value matches
    // what preencher() sets, e.g. Idade 14.
    static const QList<Esperada> e = {
        {"Avaliacao", "INTEGER", 11},
        {"Avaliado", "INTEGER", 12},
        {"NomeAval", "", {}},
        {"Apelido", "", {}},
        {"Modalidade", "", {}},
        {"Posicao", "", {}},
        {"Grupo", "INTEGER", 13},
        {"NomeGrupo", "", {}},
        {"Temporada", "", {}},
        {"Protocolo", "INTEGER", {}},
        {"TipoTeste", "TEXT", {}},
        {"TipoErgometro", "TEXT", {}},
        {"AquisicaoFC", "TEXT", {}},
        {"Data", "TEXT", QDate(2008, 3, 5)},
        {"Idade", "INTEGER", 14},
        {"Sexo", "TEXT", QStringLiteral("F")},
        {"Peso", "REAL", 15.25},
        {"Altura", "", 1.5},
        {"FCRepouso", "INTEGER", 16},
        {"Gordura", "REAL", 17.25},
        {"Individuo", "TEXT", QStringLiteral("ATLETA")},
        {"FCLimiar", "INTEGER", 18},
        {"FCLimiarAmostra", "INTEGER", 19},
        {"VO2Maximo", "REAL", 20.25},
        {"Avaliador", "TEXT", QStringLiteral("AVALIADOR")},
        {"Obs", "TEXT", QStringLiteral("OBSERVAÇÃO")},
        {"CargaMaxAtingida", "REAL", 21.25},
        {"CargaMaxAmostra", "INTEGER", 22},
        {"CargaMaxTempoMin", "REAL", 23.25},
        {"CargaMaxTempoSeg", "INTEGER", 24},
        {"FCMaxPrevistaCiclo", "INTEGER", 25},
        {"FCMaxPrevistaEsteira", "INTEGER", 26},
        {"FCMaximaIdade", "INTEGER", {}},
        {"FCMaxAtingida", "INTEGER", 27},
        {"FCMaxAmostra", "INTEGER", 28},
        {"FatorFCReservaEsteira", "REAL", 29.0},
        {"FatorFCReservaCiclo", "REAL", 30.0},
        {"FatorFCReservaTeste", "REAL", 31.0},
        {"FatorReservaLV2", "REAL", 32.25},
        {"AmostrasEstagio", "INTEGER", 33},
        {"MediaDifFC3m", "REAL", 34.25},
        {"AmostrasAcrescidas", "INTEGER", 35},
        {"TotalAmostrasProjetadas", "INTEGER", 36},
        {"EstagiosAcrescidos", "INTEGER", 37},
        {"CargaAcrescida", "REAL", 38.25},
        {"CargaMaxProjetada", "REAL", 39.25},
        {"CargaKgfmMaxProjetada", "REAL", 40.25},
        {"TempoAcrescidoSeg", "INTEGER", 41},
        {"TempoTotalProjetadoMin", "REAL", 42.25},
        {"TempoTotalProjetadoSeg", "INTEGER", 43},
        {"UnidCarga", "TEXT", {}},
        {"RPM", "INTEGER", {}},
    };
    return e;
}

// Every header field of the record, each with a value of its own.
void preencher(TDados &d)
{
    // Every field gets a different number (11 to 43 and the texts), so a value copied into a
    // neighbouring member shows up as a mismatch instead of passing by chance.
    d.Avaliacao = 11;
    d.Avaliado = 12;
    d.Grupo = 13;
    // The record holds its date through deData(), while the row is expected to hold QDate(2008, 3,
    // 5) after lerDeDados(), so the conversion is checked both ways.
    d.Data = deData(QDate(2008, 3, 5));
    d.Idade = 14;
    d.Sexo = QLatin1Char('F');
    d.Peso = 15.25;
    d.Altura = 1.5;
    d.FCRepouso = 16;
    d.Gordura = 17.25;
    d.Individuo = QStringLiteral("ATLETA");
    d.FCLimiar = 18;
    d.FCLimiarAmostra = 19;
    d.VO2Maximo = 20.25;
    d.Avaliador = QStringLiteral("AVALIADOR");
    d.Obs = QStringLiteral("OBSERVAÇÃO");
    d.CargaMaxAtingida = 21.25;
    d.CargaMaxAmostra = 22;
    d.CargaMaxTempoMin = 23.25;
    d.CargaMaxTempoSeg = 24;
    d.FCMaxPrevistaCiclo = 25;
    d.FCMaxPrevistaEsteira = 26;
    d.FCMaxAtingida = 27;
    d.FCMaxAmostra = 28;
    // Whole numbers here are expected back in the row as the doubles 29.0, 30.0 and 31.0 listed in
    // esperadas().
    d.FatorFCReservaEsteira = 29;
    d.FatorFCReservaCiclo = 30;
    d.FatorFCReservaTeste = 31;
    d.FatorReservaLV2 = 32.25;
    d.AmostrasEstagio = 33;
    d.MediaDifFC3m = 34.25;
    d.AmostrasAcrescidas = 35;
    d.TotalAmostrasProjetadas = 36;
    d.EstagiosAcrescidos = 37;
    d.CargaAcrescida = 38.25;
    d.CargaMaxProjetada = 39.25;
    d.CargaKgfmMaxProjetada = 40.25;
    d.TempoAcrescidoSeg = 41;
    d.TempoTotalProjetadoMin = 42.25;
    d.TempoTotalProjetadoSeg = 43;
}

// Checks the same members preencher() sets, so a record copied back from the row can be held
// against the filled one.
void compararCabecalho(const TDados &a, const TDados &b)
{
    QCOMPARE(a.Avaliacao, b.Avaliacao);
    QCOMPARE(a.Avaliado, b.Avaliado);
    QCOMPARE(a.Grupo, b.Grupo);
    QCOMPARE(a.Data, b.Data);
    QCOMPARE(a.Idade, b.Idade);
    QCOMPARE(a.Sexo, b.Sexo);
    QCOMPARE(a.Peso, b.Peso);
    QCOMPARE(a.Altura, b.Altura);
    QCOMPARE(a.FCRepouso, b.FCRepouso);
    QCOMPARE(a.Gordura, b.Gordura);
    QCOMPARE(a.Individuo, b.Individuo);
    QCOMPARE(a.FCLimiar, b.FCLimiar);
    QCOMPARE(a.FCLimiarAmostra, b.FCLimiarAmostra);
    QCOMPARE(a.VO2Maximo, b.VO2Maximo);
    QCOMPARE(a.Avaliador, b.Avaliador);
    QCOMPARE(a.Obs, b.Obs);
    QCOMPARE(a.CargaMaxAtingida, b.CargaMaxAtingida);
    QCOMPARE(a.CargaMaxAmostra, b.CargaMaxAmostra);
    QCOMPARE(a.CargaMaxTempoMin, b.CargaMaxTempoMin);
    QCOMPARE(a.CargaMaxTempoSeg, b.CargaMaxTempoSeg);
    QCOMPARE(a.FCMaxPrevistaCiclo, b.FCMaxPrevistaCiclo);
    QCOMPARE(a.FCMaxPrevistaEsteira, b.FCMaxPrevistaEsteira);
    QCOMPARE(a.FCMaxAtingida, b.FCMaxAtingida);
    QCOMPARE(a.FCMaxAmostra, b.FCMaxAmostra);
    QCOMPARE(a.FatorFCReservaEsteira, b.FatorFCReservaEsteira);
    QCOMPARE(a.FatorFCReservaCiclo, b.FatorFCReservaCiclo);
    QCOMPARE(a.FatorFCReservaTeste, b.FatorFCReservaTeste);
    QCOMPARE(a.FatorReservaLV2, b.FatorReservaLV2);
    QCOMPARE(a.AmostrasEstagio, b.AmostrasEstagio);
    QCOMPARE(a.MediaDifFC3m, b.MediaDifFC3m);
    QCOMPARE(a.AmostrasAcrescidas, b.AmostrasAcrescidas);
    QCOMPARE(a.TotalAmostrasProjetadas, b.TotalAmostrasProjetadas);
    QCOMPARE(a.EstagiosAcrescidos, b.EstagiosAcrescidos);
    QCOMPARE(a.CargaAcrescida, b.CargaAcrescida);
    QCOMPARE(a.CargaMaxProjetada, b.CargaMaxProjetada);
    QCOMPARE(a.CargaKgfmMaxProjetada, b.CargaKgfmMaxProjetada);
    QCOMPARE(a.TempoAcrescidoSeg, b.TempoAcrescidoSeg);
    QCOMPARE(a.TempoTotalProjetadoMin, b.TempoTotalProjetadoMin);
    QCOMPARE(a.TempoTotalProjetadoSeg, b.TempoTotalProjetadoSeg);
}

// A value of its own for field i of the list, of the member's type; `passo` makes a second set.
void definir(AvMestreLinha &l, const CampoCabecalho &c, int i, int passo)
{
    // c.linha is a variant of pointers to members of AvMestreLinha; the lambda is instantiated for
    // each alternative, and T is that member's type.
    std::visit(
        [&](auto ptr) {
            auto &v = l.*ptr;
            using T = std::decay_t<decltype(v)>;
            // For i = 3: an int gets 103, or 1103 with passo 1000; a double gets 3.5; a date
            // 2000-01-04; a one-character text 'D', or 'P' since (3 + 1000) % 26 = 15; a longer
            // text "T3". As 1000 % 26 is 12, never 0, a second set always differs from the first
            // in every member.
            if constexpr (std::is_same_v<T, int>)
                v = 100 + i + passo;
            else if constexpr (std::is_same_v<T, double>)
                v = i + passo + 0.5;
            else if constexpr (std::is_same_v<T, QDate>)
                v = QDate(2000, 1, 1).addDays(i + passo);
            else // one letter for a text of one character, else the field's number
                v = c.coluna.tamanho == 1 ? QString(QChar(u'A' + (i + passo) % 26))
                                          : QStringLiteral("T%1").arg(i + passo);
        },
        c.linha);
}

// Wraps the member, whatever its type, so that it can be compared with a deDados value from
// esperadas() or with the same member of another row.
QVariant valorDoMembro(const AvMestreLinha &l, const CampoCabecalho &c)
{
    return std::visit([&](auto ptr) { return QVariant::fromValue(l.*ptr); }, c.linha);
}

// The stored text of a member's value as SQLite gives it back (dates as ISO text).
QString textoGravado(const QVariant &v)
{
    // Example: QDate(2000, 1, 4) gives "2000-01-04"; other values use QVariant::toString, so the
    // double 3.5 gives "3.5".
    return v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
}
} // namespace

class TstCabecalhoAvaliacao : public QObject
{
    Q_OBJECT
private slots:
    // Qt's test mode sends the standard writable locations to test folders for every TfrmDM built
    // below.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void listaTemAsColunasEsperadasNoEsquema()
    {
        QStringList nomes, esperados, criacao;
        for (const CampoCabecalho &c : CamposCabecalho())
            nomes << c.coluna.nome;
        for (const Esperada &e : esperadas()) {
            esperados << QString::fromLatin1(e.nome);
            if (*e.tipo)
                criacao << QStringLiteral("%1 %2").arg(QLatin1String(e.nome),
                                                       QLatin1String(e.tipo));
        }
        // Names and order of the field list must equal the hand-written list exactly; the size
        // check below keeps the index loops in range.
        QCOMPARE(nomes, esperados);
        QCOMPARE(CamposCabecalho().size(), esperadas().size());
        for (qsizetype i = 0; i < esperadas().size(); ++i) {
            // A field counts as stored exactly when its expected SQL type is not empty.
            QCOMPARE(CamposCabecalho()[i].coluna.armazenada(), *esperadas()[i].tipo != '\0');
            QCOMPARE(CamposCabecalho()[i].temDados(), esperadas()[i].deDados.isValid());
        }
        // The table lists lookup columns too, so its column count matches all entries, not only
        // the stored ones.
        QCOMPARE(AvMestreLinha::tabela().colunas.size(), esperadas().size());
        for (qsizetype i = 0; i < esperadas().size(); ++i)
            QCOMPARE(AvMestreLinha::tabela().colunas[i].nome, esperados[i]);

        // The table exactly as earlier files hold it, so that they still open.
        criacao.first() += QStringLiteral(" PRIMARY KEY NOT NULL");
        // With the list above this starts "CREATE TABLE avmestre (Avaliacao INTEGER PRIMARY KEY
        // NOT NULL, Avaliado INTEGER, Grupo INTEGER, ...", skipping every lookup column.
        const QString sql =
            QStringLiteral("CREATE TABLE avmestre (") + criacao.join(QStringLiteral(", ")) + ')';
        QCOMPARE(Esquema::sqlCriacao(AvMestreLinha::tabela()), sql);
        // A new database in an empty folder must be created with exactly that text, which SQLite
        // keeps in sqlite_master as it was given.
        QTemporaryDir dir;
        TfrmDM dm(dir.path());
        QVERIFY(dm.TabelasAbertas);
        QSqlQuery q(dm.database().conexao());
        QVERIFY(q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'avmestre'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), sql);
    }

    void registroIdaEVoltaPelaLinha()
    {
        auto d = std::make_unique<TDados>();
        preencher(*d);
        // Lookups are preset so that lerDeDados() can be seen to leave them alone; stored fields
        // keep their defaults until read.
        AvMestreLinha l;
        // Columns the record does not hold keep what they had.
        for (qsizetype i = 0; i < CamposCabecalho().size(); ++i)
            if (!CamposCabecalho()[i].temDados())
                definir(l, CamposCabecalho()[i], int(i), 0);
        // Snapshot used as the expected value for every field the record does not hold.
        const AvMestreLinha antes = l;
        l.lerDeDados(*d);
        for (qsizetype i = 0; i < esperadas().size(); ++i) {
            const Esperada &e = esperadas()[i];
            const CampoCabecalho &c = CamposCabecalho()[i];
            // Fields with a record value must now hold it, and all others the value they had
            // before reading.
            const QVariant esperado = e.deDados.isValid() ? e.deDados : valorDoMembro(antes, c);
            QVERIFY2(valorDoMembro(l, c) == esperado, e.nome);
        }

        auto volta = std::make_unique<TDados>();
        l.copiarParaDados(*volta);
        // The row is copied back into a fresh record, which must match the filled one in every
        // header field.
        compararCabecalho(*volta, *d);
    }

    void conversoesEntreRegistroELinha()
    {
        auto d = std::make_unique<TDados>();
        // A blank sex in the record becomes an empty text in the row, and an empty text goes back
        // as a blank.
        d->Sexo = QLatin1Char(' ');
        // A seconds field of 330.5 in the record is stored as 331 in the row's integer.
        d->CargaMaxTempoSeg = 330.5; // rounded half away from zero
        AvMestreLinha l;
        l.lerDeDados(*d);
        QCOMPARE(l.Sexo, QString());
        QCOMPARE(l.CargaMaxTempoSeg, 331);
        // The record's untouched date reads back as 1899-12-30.
        QCOMPARE(l.Data, QDate(1899, 12, 30));

        // A two-letter text keeps only its first letter, 'M', in the one-character record field.
        l.Sexo = QStringLiteral("MF");
        // Into 16-bit fields 70000 becomes 65535 and -5 becomes 0, instead of wrapping around.
        l.FCLimiar = 70000; // 16-bit fields saturate
        l.FCRepouso = -5;
        // 121.5 rounds to 122, 1e12 stops at the qint32 maximum, and NaN becomes 0.
        l.FatorFCReservaTeste = 121.5;
        l.FatorFCReservaCiclo = 1e12; // stored values may be anything
        l.FatorFCReservaEsteira = std::numeric_limits<double>::quiet_NaN();
        l.copiarParaDados(*d);
        QCOMPARE(d->Sexo, QLatin1Char('M'));
        QCOMPARE(d->FCLimiar, quint16(65535));
        QCOMPARE(d->FCRepouso, quint16(0));
        QCOMPARE(d->FatorFCReservaTeste, 122);
        QCOMPARE(d->FatorFCReservaCiclo, std::numeric_limits<qint32>::max());
        QCOMPARE(d->FatorFCReservaEsteira, 0);
        l.Sexo.clear();
        l.copiarParaDados(*d);
        QCOMPARE(d->Sexo, QLatin1Char(' '));
    }

    // The check that an evaluation is still as read: each stored field changed alone makes the
    // rows differ, a lookup changed alone does not, and a NaN read twice is no change.
    void camposGravadosComparadosUmAUm()
    {
        AvMestreLinha base;
        for (qsizetype i = 0; i < CamposCabecalho().size(); ++i)
            definir(base, CamposCabecalho()[i], int(i), 0);
        // A row compared with itself must match; then each field alone is moved to its second
        // value.
        QVERIFY(MesmosCamposGravados(base, base));
        for (qsizetype i = 0; i < CamposCabecalho().size(); ++i) {
            const CampoCabecalho &c = CamposCabecalho()[i];
            AvMestreLinha outra = base;
            definir(outra, c, int(i), 1000);
            // Changing a stored field must make the rows differ; changing a lookup field must not.
            QVERIFY2(MesmosCamposGravados(base, outra) == !c.coluna.armazenada(),
                     qPrintable(c.coluna.nome));
        }
        AvMestreLinha comNaN = base;
        comNaN.VO2Maximo = std::numeric_limits<double>::quiet_NaN();
        // A NaN compared with itself counts as equal, although NaN == NaN is false for doubles,
        // but NaN against a number still differs.
        QVERIFY(MesmosCamposGravados(comNaN, comNaN));
        QVERIFY(!MesmosCamposGravados(comNaN, base));
    }

    // Every stored column with a value of its own, inserted and then updated: each lands in
    // its own column and is read back into its own member.
    void linhaIdaEVoltaPeloBanco()
    {
        QTemporaryDir dir;
        TfrmDM dm(dir.path());
        QVERIFY(dm.TabelasAbertas);
        auto d = std::make_unique<TDados>();
        // The record is given one sample, numbered 1, before being saved.
        d->NumAmostras = 1;
        d->Amostras[1].SeqAmostra = 1;
        QStringList armazenadas;
        for (const Esperada &e : esperadas())
            if (*e.tipo)
                armazenadas << QString::fromLatin1(e.nome);

        // Order matters: pass 0 inserts evaluation 5 as new, pass 1000 replaces the row read back
        // from the first pass; the ternary dereferences avaliacao(5) only on the second pass.
        for (const int passo : {0, 1000}) {
            const ModoGravacao modo =
                passo == 0 ? ModoGravacao::Nova : ModoGravacao::Substituir(*dm.avaliacao(5));
            AvMestreLinha l;
            for (qsizetype i = 0; i < CamposCabecalho().size(); ++i)
                definir(l, CamposCabecalho()[i], int(i), passo);
            // Overrides the 100 + passo that definir() set, so both passes write the same key.
            l.Avaliacao = 5;
            QCOMPARE(dm.gravarAvaliacao(*d, l, modo), ResultadoGravacao::Gravada);

            QSqlQuery q(dm.database().conexao());
            // Only stored columns, in list order, so q.value(k) belongs to armazenadas[k].
            QVERIFY(q.exec(QStringLiteral("SELECT ") + armazenadas.join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM avmestre")));
            QVERIFY(q.next());
            const std::optional<AvMestreLinha> lida = dm.avaliacao(5);
            QVERIFY(lida);
            for (int k = 0; k < armazenadas.size(); ++k) {
                // indice() finds the column by name in the table; its order equals the field list,
                // as the first test checks.
                const CampoCabecalho &c =
                    CamposCabecalho()[AvMestreLinha::tabela().indice(armazenadas[k])];
                const QVariant gravado = valorDoMembro(l, c);
                // The raw column text shows that each value reached its own column, not just that
                // it came back.
                QVERIFY2(q.value(k).toString() == textoGravado(gravado),
                         qPrintable(armazenadas[k]));
                QVERIFY2(valorDoMembro(*lida, c) == gravado, qPrintable(armazenadas[k]));
            }
            // After the replace the table still holds a single row, so the update did not insert a
            // second one.
            QVERIFY(!q.next());
        }
    }
};

// QTEST_MAIN builds the application object before the tests run.
QTEST_MAIN(TstCabecalhoAvaliacao)
#include "tst_cabecalho_avaliacao.moc"
