// The record filter of the evaluation view and its criteria list.
#include "data/data_module.h"
#include "data/record_filter.h"
#include "support/messages_recorder.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace
{
// Base row that each criterion case compares against. Both lookups are marked as found, and the
// values are picked so that texts and numbers order differently, for example FCLimiar 165 and
// Idade 34.
AvMestreLinha linhaBase()
{
    AvMestreLinha l;
    l.Avaliacao = 12;
    l.Avaliado = 1;
    l.NomeAval = QStringLiteral("João da Silva");
    l.avaliadoEncontrado = true;
    l.Altura = 1.75;
    l.Grupo = 0;
    l.NomeGrupo = QStringLiteral("INDIVIDUAL");
    l.grupoEncontrado = true;
    l.Data = QDate(2008, 3, 5);
    l.Idade = 34;
    l.Sexo = QStringLiteral("M");
    l.Peso = 72.5;
    l.FCRepouso = 7;
    l.FCLimiar = 165;
    l.VO2Maximo = 48.2;
    return l;
}

// Sets the one field a case varies.
void definir(AvMestreLinha &l, const QString &campo, const QVariant &v)
{
    // With an empty field name and an invalid QVariant nothing changes. A field that has no branch
    // here but comes with a valid value fails the test, so a new variant field can't be ignored
    // silently.
    if (campo == QLatin1String("Idade"))
        l.Idade = v.toInt();
    else if (campo == QLatin1String("FCLimiar"))
        l.FCLimiar = v.toInt();
    else if (campo == QLatin1String("Data"))
        l.Data = v.toDate();
    else if (campo == QLatin1String("Peso"))
        l.Peso = v.toDouble();
    else if (campo == QLatin1String("NomeAval"))
        l.NomeAval = v.toString();
    else if (campo == QLatin1String("avaliadoEncontrado"))
        l.avaliadoEncontrado = v.toBool();
    else if (v.isValid())
        QFAIL(qPrintable(QStringLiteral("campo sem setter no teste: ") + campo));
}
} // namespace

// Tests the row filter both on single criteria and through the data module's evaluation list.
class TstRecordFilter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void criterio_data();
    void criterio();
    void listaVaziaMostraTudo();
    void operandoInvalidoRemovidoSoQuandoVisitado();
    void conjuncaoContinuaVisitandoDepoisDeFalso();
    void valorDoCriterioEmMaiusculasSemBrancos();
    void listaPorNomeSemDiferencaDeCaixa();
    void visaoDoModuloAplicaOFiltro();
};

void TstRecordFilter::criterio_data()
{
    QTest::addColumn<QString>("campo");    // field of the view
    // The first character is the operator digit (0 =, 1 starts with, 2 contains, 3 >=, 4 <=),
    // following the order of legendasOperadores. The rest is the operand.
    QTest::addColumn<QString>("valor");    // stored criterion value
    QTest::addColumn<QString>("variante"); // field changed in the base row (or empty)
    QTest::addColumn<QVariant>("conteudo");
    QTest::addColumn<bool>("mostrada");
    // When an operand does not convert, the criterion is dropped from the list and the row is
    // shown.
    QTest::addColumn<bool>("permanece"); // the criterion is still in the list afterwards

    // The age compares display texts.
    QTest::newRow("Idade >= 30, age 4") << "Idade"
                                        << "330"
                                        << "Idade" << QVariant(4) << true << true;
    // As texts, "100" sorts before "30", so age 100 fails >= 30. Age 4 passes only because "4"
    // sorts after "3".
    QTest::newRow("Idade >= 30, age 100") << "Idade"
                                          << "330"
                                          << "Idade" << QVariant(100) << false << true;
    QTest::newRow("Idade >= 30, age 30") << "Idade"
                                         << "330"
                                         << "Idade" << QVariant(30) << true << true;
    // "100" <= "30" holds as text.
    QTest::newRow("Idade <= 30, age 100") << "Idade"
                                          << "430"
                                          << "Idade" << QVariant(100) << true << true;
    QTest::newRow("Idade = 34") << "Idade"
                                << "034"
                                << "" << QVariant() << true << true;

    // Integers: the value for =, >=, <=; the display text for starts with and contains.
    QTest::newRow("FCLimiar = ABC removed, row shown") << "FCLimiar"
                                                       << "0ABC"
                                                       << "" << QVariant() << true << false;
    QTest::newRow("FCLimiar = 165") << "FCLimiar"
                                    << "0165"
                                    << "" << QVariant() << true << true;
    QTest::newRow("FCLimiar = 165 on 166") << "FCLimiar"
                                           << "0165"
                                           << "FCLimiar" << QVariant(166) << false << true;
    QTest::newRow("FCLimiar >= 170") << "FCLimiar"
                                     << "3170"
                                     << "" << QVariant() << false << true;
    QTest::newRow("FCLimiar <= 170") << "FCLimiar"
                                     << "4170"
                                     << "" << QVariant() << true << true;
    // 165 >= 99 holds as a number. As text, "165" would sort before "99" and fail.
    QTest::newRow("FCLimiar >= 99 (value, not text)") << "FCLimiar"
                                                      << "399"
                                                      << "" << QVariant() << true << true;
    QTest::newRow("FCLimiar starts 16") << "FCLimiar"
                                        << "116"
                                        << "" << QVariant() << true << true;
    // The display text "65" does not start with "16".
    QTest::newRow("FCLimiar starts 16 on 65") << "FCLimiar"
                                              << "116"
                                              << "FCLimiar" << QVariant(65) << false << true;
    QTest::newRow("FCLimiar contains 6") << "FCLimiar"
                                         << "26"
                                         << "" << QVariant() << true << true;
    // FCRepouso 7 is displayed as "07" under the mask, so the display text starts with "0".
    QTest::newRow("FCRepouso starts 0 (mask #00)") << "FCRepouso"
                                                   << "10"
                                                   << "" << QVariant() << true << true;
    // Even contains, which works on text, removes a non-numeric operand for an integer field.
    QTest::newRow("Avaliacao contains X removed") << "Avaliacao"
                                                  << "2X"
                                                  << "" << QVariant() << true << false;

    // Floating values.
    QTest::newRow("Peso = 72,5") << "Peso"
                                 << "072,5"
                                 << "" << QVariant() << true << true;
    // 72 is not equal to 72.5, so the row is hidden and the criterion stays.
    QTest::newRow("Peso = 72") << "Peso"
                               << "072"
                               << "" << QVariant() << false << true;
    // The display text "72,5" contains "2,5".
    QTest::newRow("Peso contains 2,5") << "Peso"
                                       << "22,5"
                                       << "" << QVariant() << true << true;
    QTest::newRow("Peso >= 80") << "Peso"
                                << "380"
                                << "" << QVariant() << false << true;
    QTest::newRow("Peso = ABC removed") << "Peso"
                                        << "0ABC"
                                        << "" << QVariant() << true << false;

    // Dates.
    QTest::newRow("Data = 05/03/2008") << "Data"
                                       << "005/03/2008"
                                       << "" << QVariant() << true << true;
    QTest::newRow("Data = 05/03/2008 on the 6th")
        << "Data"
        << "005/03/2008"
        << "Data" << QVariant(QDate(2008, 3, 6)) << false << true;
    QTest::newRow("Data >= 01/03/2008") << "Data"
                                        << "301/03/2008"
                                        << "" << QVariant() << true << true;
    QTest::newRow("Data <= 01/03/2008") << "Data"
                                        << "401/03/2008"
                                        << "" << QVariant() << false << true;
    // February 31 is not a valid date, so the criterion is dropped.
    QTest::newRow("Data = 31/02/2008 removed") << "Data"
                                               << "031/02/2008"
                                               << "" << QVariant() << true << false;
    // Contains matches the display text, so a partial date such as "/03/" works without being
    // parsed.
    QTest::newRow("Data contains /03/ (no date needed)") << "Data"
                                                         << "2/03/"
                                                         << "" << QVariant() << true << true;

    // Texts and lookups.
    QTest::newRow("NomeAval contains SILVA (mixed case name)") << "NomeAval"
                                                               << "2SILVA"
                                                               << "" << QVariant() << true << true;
    QTest::newRow("NomeAval contains SILVA on SOUZA")
        << "NomeAval"
        << "2SILVA"
        << "NomeAval" << QVariant("Pedro Souza") << false << true;
    QTest::newRow("NomeAval = ignoring case") << "NomeAval"
                                              << "0JOÃO DA SILVA"
                                              << "" << QVariant() << true << true;
    QTest::newRow("NomeAval starts JOÃO") << "NomeAval"
                                          << "1JOÃO"
                                          << "" << QVariant() << true << true;
    // The name is unchanged, but the person is marked as not found, so the name criterion does not
    // match and the row is hidden.
    QTest::newRow("NomeAval of a missing person")
        << "NomeAval"
        << "2SILVA"
        << "avaliadoEncontrado" << QVariant(false) << false << true;
    // Height 1.75 is displayed as "1,75", which starts with "1,7".
    QTest::newRow("Altura starts 1,7 (shown 1,75)") << "Altura"
                                                    << "11,7"
                                                    << "" << QVariant() << true << true;
    // "INDIVIDUAL" sorts before "M", so >= fails and <= holds.
    QTest::newRow("NomeGrupo >= M") << "NomeGrupo"
                                    << "3M"
                                    << "" << QVariant() << false << true;
    QTest::newRow("NomeGrupo <= M") << "NomeGrupo"
                                    << "4M"
                                    << "" << QVariant() << true << true;
    QTest::newRow("Sexo = M") << "Sexo"
                              << "0M"
                              << "" << QVariant() << true << true;
    QTest::newRow("Sexo = F") << "Sexo"
                              << "0F"
                              << "" << QVariant() << false << true;

    // An unknown operator digit is treated like an operand that does not convert: the criterion is
    // removed and the row is shown.
    QTest::newRow("operator digit 9 removed") << "Sexo"
                                              << "9M"
                                              << "" << QVariant() << true << false;
}

void TstRecordFilter::criterio()
{
    QFETCH(QString, campo);
    QFETCH(QString, valor);
    QFETCH(QString, variante);
    QFETCH(QVariant, conteudo);
    QFETCH(bool, mostrada);
    QFETCH(bool, permanece);

    // Starts from the base row, changes at most one field, and registers a single criterion under
    // the view's prefixed field name. It then checks both the filter result and whether the filter
    // removed the criterion.
    AvMestreLinha l = linhaBase();
    definir(l, variante, conteudo);
    ListaCriterios criterios;
    criterios.setValue(nomeCriterio(campo), valor);
    QCOMPARE(avMestreFilterRecord(l, criterios), mostrada);
    QCOMPARE(criterios.contains(nomeCriterio(campo)), permanece);
}

void TstRecordFilter::listaVaziaMostraTudo()
{
    ListaCriterios criterios;
    // With an empty list, even a default-built row passes.
    QVERIFY(avMestreFilterRecord(AvMestreLinha{}, criterios));
}

void TstRecordFilter::operandoInvalidoRemovidoSoQuandoVisitado()
{
    // The evaluation ends at the first field whose operand does not convert: FCLimiar (before
    // VO2Maximo in field order) is removed on the first row, VO2Maximo on the next.
    ListaCriterios criterios;
    criterios.setValue(QStringLiteral("avMestreVO2Maximo"), QStringLiteral("0Y"));
    criterios.setValue(QStringLiteral("avMestreFCLimiar"), QStringLiteral("0X"));
    QVERIFY(avMestreFilterRecord(linhaBase(), criterios));
    QCOMPARE(criterios.count(), 1);
    QVERIFY(criterios.contains(QStringLiteral("avMestreVO2Maximo")));
    // The second pass reaches VO2Maximo, drops it as well and still shows the row.
    QVERIFY(avMestreFilterRecord(linhaBase(), criterios));
    QVERIFY(criterios.isEmpty());
}

void TstRecordFilter::conjuncaoContinuaVisitandoDepoisDeFalso()
{
    ListaCriterios criterios;
    criterios.setValue(QStringLiteral("avMestreSexo"), QStringLiteral("0F")); // false
    criterios.setValue(QStringLiteral("avMestreIdade"), QStringLiteral("034"));
    criterios.setValue(QStringLiteral("avMestreFCLimiar"), QStringLiteral("0X"));
    // Idade (before Sexo in field order) holds, Sexo fails, FCLimiar is still visited and
    // removed; the result stays false.
    QVERIFY(!avMestreFilterRecord(linhaBase(), criterios));
    // Idade and Sexo remain. The failing Sexo criterion is valid, so it is kept.
    QCOMPARE(criterios.count(), 2);
    QVERIFY(!criterios.contains(QStringLiteral("avMestreFCLimiar")));

    // Replacing Sexo's value under the same key makes all remaining criteria hold.
    criterios.setValue(QStringLiteral("avMestreSexo"), QStringLiteral("0M"));
    QVERIFY(avMestreFilterRecord(linhaBase(), criterios));
}

void TstRecordFilter::valorDoCriterioEmMaiusculasSemBrancos()
{
    // The operand is trimmed and upper-cased, and the operator digit is put in front of it.
    QCOMPARE(valorCriterio(OperadorCriterio::Contem, QStringLiteral("  silva ")),
             QStringLiteral("2SILVA"));
    QCOMPARE(valorCriterio(OperadorCriterio::MenorOuIgual, QStringLiteral("30")),
             QStringLiteral("430"));
    QCOMPARE(legendasOperadores(), (QStringList{"Igual a", "Inicia com", "Contem",
                                                "Maior ou Igual que", "Menor ou Igual que"}));
    // Field names get the avMestre prefix.
    QCOMPARE(nomeCriterio(QStringLiteral("NomeAval")), QStringLiteral("avMestreNomeAval"));
}

void TstRecordFilter::listaPorNomeSemDiferencaDeCaixa()
{
    ListaCriterios c;
    c.setValue(QStringLiteral("avMestreIdade"), QStringLiteral("030"));
    c.setValue(QStringLiteral("avMestreNomeAval"), QStringLiteral("2SILVA"));
    // Keys are matched without regard to case. This call replaces the value but keeps the first
    // spelling and position of the key, so the count stays at 2.
    c.setValue(QStringLiteral("AVMESTREIDADE"), QStringLiteral("340"));
    QCOMPARE(c.count(), 2);
    QCOMPARE(c.value(QStringLiteral("avMestreIdade")), QStringLiteral("340"));
    QCOMPARE(c.itens().first().first, QStringLiteral("avMestreIdade"));
    // Removal also ignores case, and a missing key gives an empty value.
    c.remove(QStringLiteral("avmestrenomeaval"));
    QCOMPARE(c.count(), 1);
    QVERIFY(c.value(QStringLiteral("avMestreNomeAval")).isEmpty());
}

void TstRecordFilter::visaoDoModuloAplicaOFiltro()
{
    QTemporaryDir dir;
    MessagesRecorder rec;
    TfrmDM dm(dir.path());
    QVERIFY(dm.TabelasAbertas);
    // Ages 4, 100 and 30 go to evaluations 1, 2 and 3.
    const int idades[] = {4, 100, 30};
    for (int i = 0; i < 3; ++i) {
        auto d = std::make_unique<TDados>();
        d->Avaliacao = i + 1;
        d->Idade = idades[i];
        AvMestreLinha l;
        // The view row is filled from the data record before both are saved as a new evaluation.
        l.lerDeDados(*d);
        QCOMPARE(dm.gravarAvaliacao(*d, l, ModoGravacao::Nova), ResultadoGravacao::Gravada);
    }
    // Stores ">= 30" for Idade, which compares display texts. Age 4 ("4") and age 30 pass, and age
    // 100 ("100" sorts before "30") is hidden.
    dm.SelectionCriteria.setValue(nomeCriterio(QStringLiteral("Idade")),
                                  valorCriterio(OperadorCriterio::MaiorOuIgual, "30"));
    QList<int> mostradas;
    for (const AvMestreLinha &l : dm.avaliacoes())
        mostradas << l.Avaliacao;
    QCOMPARE(mostradas, (QList<int>{1, 3}));
    // todasAvaliacoes returns every row whatever the criteria.
    QCOMPARE(dm.todasAvaliacoes().size(), 3);
    dm.SelectionCriteria.clear();
    // The list reflects the current criteria on each call, so clearing them brings back all three
    // rows.
    QCOMPARE(dm.avaliacoes().size(), 3);
}

QTEST_GUILESS_MAIN(TstRecordFilter)
#include "tst_record_filter.moc"
