// The browser's logic without its windows: the grids' columns, titles and texts, the criteria as
// the criterion dialog changes them, filtering the rows read once, CarregarAmostras with the
// charted-evaluation marker, and deleting an evaluation in one transaction. Every case runs on
// both engines (an SQLite file, a database of a private PostgreSQL cluster).
#include "data/cargas.h"
#include "fixture_consulta.h"
#include "results/consulta.h"

#include <QSqlError>
#include <QTest>

namespace
{
// Every deletion of an evaluation row fails with "disco cheio".
QStringList sqlExclusaoFalha(Motor motor)
{
    // PostgreSQL triggers call a function, so the raising body goes into a plpgsql function
    // created first. SQLite puts RAISE(ABORT) directly in the trigger body. Either way the delete
    // of an avmestre row aborts with the text "disco cheio", which the test later looks for in the
    // error.
    if (motor == Motor::PostgreSQL)
        return {QStringLiteral("CREATE FUNCTION falha() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$ BEGIN RAISE EXCEPTION 'disco cheio'; END $$"),
                QStringLiteral("CREATE TRIGGER falha BEFORE DELETE ON avmestre FOR EACH ROW "
                               "EXECUTE FUNCTION falha()")};
    return {QStringLiteral("CREATE TRIGGER falha BEFORE DELETE ON avmestre BEGIN "
                           "SELECT RAISE(ABORT, 'disco cheio'); END")};
}
} // namespace

// Each test runs once per engine, as listed by initTestCase_data. init gives it a fresh TDados
// record; the base fixture is set up by ABRIR_BASE inside the test and dropped in cleanup.
class TestConsulta : public QObject
{
    Q_OBJECT

    BancosDeTeste m_bancos;
    // Fixture with the database of the current engine. It is reset after each test so the next one
    // starts from a new base.
    std::unique_ptr<FixtureConsulta> base;
    // The record Consulta loads samples into. It is recreated before each test, so a
    // loaded-evaluation marker never carries over.
    std::unique_ptr<TDados> dados;

    // Evaluation numbers in grid order, after any filtering by criteria.
    QList<int> numeros(Consulta &c)
    {
        QList<int> r;
        for (int i = 0; i < c.avaliacoes().rowCount(); ++i)
            r << c.avaliacoes().avaliacao(i)->Avaliacao;
        return r;
    }

private slots:
    // One PostgreSQL server for the whole run, stopped in cleanupTestCase.
    void initTestCase() { m_bancos.iniciarServidor(); }
    void initTestCase_data() { MotoresTeste::linhas(); }
    void cleanupTestCase() { m_bancos.parar(); }
    void init() { dados = std::make_unique<TDados>(); }
    void cleanup() { base.reset(); }

    void gradeDeAvaliacoesMostraTitulosETextos()
    {
        ABRIR_BASE();
        // tresAvaliacoes writes evaluations 1, 2 and 3. The counts below show 21 samples each (63
        // - 21 = 42 remain after one deletion).
        base->tresAvaliacoes();
        Consulta c(*base->dm, *dados);
        QVERIFY(c.abrir());
        // The 22 column titles, in column order.
        const QStringList titulos = {"Avaliação",
                                     "Avaliado",
                                     "Apelido",
                                     "Modalidade",
                                     "Posição",
                                     "Grupo",
                                     "Temporada",
                                     "Tipo do Teste",
                                     "Tipo do Ergômetro",
                                     "Aquisição da FC",
                                     "Data",
                                     "Idade",
                                     "Sexo",
                                     "Peso",
                                     "Altura",
                                     "FC Repouso",
                                     "% Gordura",
                                     "Indivíduo",
                                     "FC Limiar",
                                     "VO2 Máximo",
                                     "Avaliador",
                                     "Observações"};
        QStringList vistos;
        for (int col = 0; col < c.avaliacoes().columnCount(); ++col)
            vistos << c.avaliacoes().headerData(col, Qt::Horizontal).toString();
        QCOMPARE(vistos, titulos);

        // texto reads a cell's display text by field name, so the checks do not depend on column
        // positions.
        const auto texto = [&](int linha, const char *campo) {
            return c.avaliacoes()
                .index(linha, ModeloAvaliacoes::colunaDoCampo(QLatin1String(campo)))
                .data()
                .toString();
        };
        // The rows come in evaluation-number order.
        QCOMPARE(numeros(c), (QList<int>{1, 2, 3}));
        QCOMPARE(texto(1, "NomeAval"), QStringLiteral("JOÃO SOUZA"));
        QCOMPARE(texto(1, "NomeGrupo"), QStringLiteral("EQUIPE"));
        QCOMPARE(texto(1, "Temporada"), QStringLiteral("2008"));
        QCOMPARE(texto(0, "NomeGrupo"), QStringLiteral("INDIVIDUAL"));
        // The display uses dd/mm/yyyy and a decimal comma: one decimal for weight and VO2, two for
        // height.
        QCOMPARE(texto(1, "Data"), QStringLiteral("10/10/2009"));
        QCOMPARE(texto(1, "Peso"), QStringLiteral("70,0"));
        QCOMPARE(texto(1, "Altura"), QStringLiteral("1,80"));
        QCOMPARE(texto(2, "VO2Maximo"), QStringLiteral("31,3"));
        QCOMPARE(texto(1, "TipoErgometro"), QStringLiteral("ESTEIRA"));
        const QModelIndex data = c.avaliacoes().index(0, ModeloAvaliacoes::colunaDoCampo("Data"));
        // The date column is centered.
        QCOMPARE(data.data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::Alignment(Qt::AlignCenter));
    }

    void gradeDeAmostrasSegueOErgometro_data()
    {
        QTest::addColumn<bool>("ciclo");
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("titulo1");
        QTest::addColumn<QString>("titulo2");
        QTest::addColumn<bool>("visivel");
        // Columns per row: ergometer, column, first and second title line, and whether the column
        // shows for that ergometer. Column 0, the sequence, is hidden.
        QTest::newRow("seq hidden") << true << 0 << "Seq."
                                    << "" << false;
        QTest::newRow("time") << true << 1 << "Tempo"
                              << "(min)" << true;
        QTest::newRow("load cycle") << true << 2 << "Carga"
                                    << "(W)" << true;
        // The load unit follows the ergometer: W on the cycle, Km/h on the treadmill.
        QTest::newRow("load treadmill") << false << 2 << "Carga"
                                        << "(Km/h)" << true;
        QTest::newRow("kgfm cycle") << true << 3 << "Carga"
                                    << "(kgfm)" << true;
        // The kgfm load and the pace show only on the cycle and the treadmill respectively, and
        // the inclination only on the treadmill.
        QTest::newRow("kgfm treadmill") << false << 3 << "Carga"
                                        << "(kgfm)" << false;
        QTest::newRow("incline cycle") << true << 4 << "Inclinação"
                                       << "(%)" << false;
        QTest::newRow("incline treadmill") << false << 4 << "Inclinação"
                                           << "(%)" << true;
        QTest::newRow("pace treadmill") << false << 8 << "Tempo no Km"
                                        << "(min)" << true;
        QTest::newRow("pace cycle") << true << 8 << "Tempo no Km"
                                    << "(min)" << false;
        // Titles are compared exactly, including the leading blank and the doubled blank.
        QTest::newRow("FC leading blank") << true << 14 << " FC"
                                          << "(bpm)" << true;
        QTest::newRow("two blanks") << false << 29 << "%  FC Reserva"
                                    << "Teste (%)" << true;
        QTest::newRow("threshold") << true << 32 << "% FC Limiar"
                                   << "(%)" << true;
    }
    void gradeDeAmostrasSegueOErgometro()
    {
        QFETCH(bool, ciclo);
        QFETCH(int, coluna);
        QFETCH(QString, titulo1);
        QFETCH(QString, titulo2);
        QFETCH(bool, visivel);
        ModeloAmostras m;
        // An empty sample list, so the titles and visibility depend only on the ergometer flag.
        m.definirAmostras({}, ciclo);
        QCOMPARE(m.headerData(coluna, Qt::Horizontal).toString(), titulo1);
        // PapelTitulo2 gives the header's second line, such as the unit.
        QCOMPARE(m.headerData(coluna, Qt::Horizontal, ModeloAmostras::PapelTitulo2).toString(),
                 titulo2);
        QCOMPARE(ModeloAmostras::colunaVisivel(coluna, ciclo), visivel);
    }

    void amostrasDaAvaliacaoAtual()
    {
        ABRIR_BASE();
        base->tresAvaliacoes();
        Consulta c(*base->dm, *dados);
        QVERIFY(c.abrir());
        // Evaluation 1, current after abrir, is a cycle test with 21 samples.
        QVERIFY(c.ciclo());
        QCOMPARE(c.amostras().rowCount(), 21);
        // Selecting row 1 makes evaluation 2 current; it is a treadmill test and its samples
        // replace the grid's.
        QVERIFY(c.selecionarLinha(1));
        QVERIFY(!c.ciclo());
        // Times show as mm:ss: the first sample at 10 s, the 21st at 210 s, which is 03:30.
        QCOMPARE(c.amostras().index(0, ModeloAmostras::ColunaTempo).data().toString(),
                 QStringLiteral("00:10"));
        QCOMPARE(c.amostras().index(20, ModeloAmostras::ColunaTempo).data().toString(),
                 QStringLiteral("03:30"));
        QCOMPARE(c.amostras().index(20, ModeloAmostras::ColunaCarga).data().toString(),
                 QStringLiteral("12,0"));
        QCOMPARE(ModeloAmostras::campo(ModeloAmostras::ColunaTempo), QStringLiteral("TempoTotal"));
        QCOMPARE(ModeloAmostras::campo(14), QStringLiteral("FC"));
        // variavelDaColuna is the column minus one for the value columns: 14 → 13, 2 → 1, 32 → 31.
        // The sequence and time columns, 0 and 1, have no variable.
        QCOMPARE(Consulta::variavelDaColuna(14), std::optional<int>(13));
        QCOMPARE(Consulta::variavelDaColuna(2), std::optional<int>(1));
        QCOMPARE(Consulta::variavelDaColuna(32), std::optional<int>(31));
        QVERIFY(!Consulta::variavelDaColuna(1));
        QVERIFY(!Consulta::variavelDaColuna(0));
    }

    void respostaDoDialogoDeCriterio_data()
    {
        QTest::addColumn<QString>("antes"); // the field's stored criterion, "" for none
        QTest::addColumn<int>("resposta");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("depois"); // "" for none
        // The response kinds are passed through the table as int.
        const int confirmar = int(RespostaCriterio::Confirmar);
        const int cancelar = int(RespostaCriterio::Cancelar);
        const int remover = int(RespostaCriterio::Remover);
        // The criterion is stored as the type digit followed by the trimmed, upper-cased value:
        // type 2 with " silva " gives "2SILVA".
        QTest::newRow("blanks trimmed, upper case") << "" << confirmar << 2 << " silva "
                                                    << "2SILVA";
        QTest::newRow("confirm replaces") << "2SILVA" << confirmar << 1 << "so"
                                          << "1SO";
        QTest::newRow("cancel keeps") << "2SILVA" << cancelar << 0 << "souza"
                                      << "2SILVA";
        QTest::newRow("remove") << "2SILVA" << remover << 2 << "SILVA"
                                << "";
        // Cancel with a blank value removes the criterion instead of keeping it.
        QTest::newRow("blank value and cancel removes") << "2SILVA" << cancelar << 2 << "  "
                                                        << "";
        QTest::newRow("blank value and confirm removes") << "2SILVA" << confirmar << 2 << ""
                                                         << "";
    }
    void respostaDoDialogoDeCriterio()
    {
        QFETCH(QString, antes);
        QFETCH(int, resposta);
        QFETCH(int, tipo);
        QFETCH(QString, valor);
        QFETCH(QString, depois);
        ListaCriterios c;
        // A criterion of another field, which no response may change.
        c.setValue(nomeCriterio("Idade"), "330");
        if (!antes.isEmpty())
            c.setValue(nomeCriterio("NomeAval"), antes);
        // Edits c in place for the NomeAval field.
        AplicarRespostaCriterio(c, "NomeAval", RespostaCriterio(resposta), tipo, valor);
        QCOMPARE(c.value(nomeCriterio("NomeAval")), depois);
        // A removed criterion is absent as a key, not stored as an empty value.
        QCOMPARE(c.contains(nomeCriterio("NomeAval")), !depois.isEmpty());
        QCOMPARE(c.value(nomeCriterio("Idade")), QStringLiteral("330")); // others untouched
        if (!depois.isEmpty()) {
            // CriterioDoCampo splits the stored text into the first character as type and the rest
            // as value: "1SO" gives 1 and "SO".
            const std::optional<CriterioCampo> mostrado = CriterioDoCampo(c, "NomeAval");
            QVERIFY(mostrado);
            QCOMPARE(mostrado->tipo, depois.left(1).toInt());
            QCOMPARE(mostrado->valor, depois.mid(1));
        }
    }

    void valorQueNaoSeComparaEhRecusado_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("problema"); // empty: stored
        // As the row names show, 0 is =, 1 starts with, 2 contains, 3 is >= and 4 is <=. =, >= and
        // <= on an integer, number or date field need a value of that kind.
        QTest::newRow("Idade >= abc") << "Idade" << 3 << "abc"
                                      << "O critério de Idade compara números inteiros: \"ABC\" "
                                         "não é um número inteiro.";
        QTest::newRow("Idade = 30,5") << "Idade" << 0 << "30,5"
                                      << "O critério de Idade compara números inteiros: "
                                         "\"30,5\" não é um número inteiro.";
        QTest::newRow("Peso <= X") << "Peso" << 4 << " x "
                                   << "O critério de Peso compara números: \"X\" não é um "
                                      "número.";
        QTest::newRow("Altura >= 1,7m") << "Altura" << 3 << "1,7m"
                                        << "O critério de Altura compara números: \"1,7M\" não "
                                           "é um número.";
        // 31/02 is no calendar date, so it is refused even in dd/mm/yyyy form.
        QTest::newRow("Data = 31/02/2008") << "Data" << 0 << "31/02/2008"
                                           << "O critério de Data compara datas: \"31/02/2008\" "
                                              "não é uma data (dd/mm/aaaa).";
        QTest::newRow("Idade >= 30") << "Idade" << 3 << "30"
                                     << "";
        QTest::newRow("Peso = 72,5") << "Peso" << 0 << "72,5"
                                     << "";
        // Contains and starts-with take any text, even on numeric fields.
        QTest::newRow("Idade contains abc: any text") << "Idade" << 2 << "abc"
                                                      << "";
        QTest::newRow("Peso starts x: any text") << "Peso" << 1 << "x"
                                                 << "";
        // A text field takes any value for >=.
        QTest::newRow("NomeAval >= abc: a text field") << "NomeAval" << 3 << "abc"
                                                       << "";
        QTest::newRow("Data >= 01/03/2008") << "Data" << 3 << "01/03/2008"
                                            << "";
    }
    void valorQueNaoSeComparaEhRecusado()
    {
        QFETCH(QString, campo);
        QFETCH(int, tipo);
        QFETCH(QString, valor);
        QFETCH(QString, problema);
        // ProblemaValorCriterio gives the message or nothing; value_or turns nothing into "",
        // which the table uses for a stored value.
        QCOMPARE(ProblemaValorCriterio(campo, tipo, valor).value_or(QString()), problema);
        ListaCriterios c;
        c.setValue(nomeCriterio(campo), "2Z"); // an earlier criterion of the field
        // When refused, the earlier "2Z" stays and the message is returned. When accepted, it is
        // replaced by valorCriterio's digit-plus-value text.
        const std::optional<QString> r =
            AplicarRespostaCriterio(c, campo, RespostaCriterio::Confirmar, tipo, valor);
        QCOMPARE(r.value_or(QString()), problema);
        QCOMPARE(c.value(nomeCriterio(campo)), problema.isEmpty()
                                                   ? valorCriterio(OperadorCriterio(tipo), valor)
                                                   : QStringLiteral("2Z"));
    }

    void criteriosFiltramAsLinhasLidasUmaVez()
    {
        ABRIR_BASE();
        base->tresAvaliacoes();
        Consulta c(*base->dm, *dados);
        QVERIFY(c.abrir());
        // Evaluation 3 becomes current before filtering.
        QVERIFY(c.selecionarLinha(2));
        // A row written behind the browser's back is not seen: the rows were read once.
        base->avaliacao({.numero = 9, .avaliado = 1});
        const int nome = ModeloAvaliacoes::colunaDoCampo("NomeAval");
        // NomeAval contains SILVA keeps 1 and 3, and the new row 9 is not among them.
        QVERIFY(c.responderCriterio(nome, RespostaCriterio::Confirmar, 2, " silva "));
        QCOMPARE(numeros(c), (QList<int>{1, 3}));
        QCOMPARE(c.avaliacaoAtual()->Avaliacao, 3); // still shown: it stays current
        const QModelIndex primeira = c.avaliacoes().index(0, 0);
        const QModelIndex outra = c.avaliacoes().index(0, ModeloAvaliacoes::colunaDoCampo("Peso"));
        // The light yellow (255, 255, 206) marks column 0 and each filtered column while a
        // criterion is active; other cells have no background.
        QCOMPARE(primeira.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 206));
        QCOMPARE(c.avaliacoes().index(0, nome).data(Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(255, 255, 206));
        QVERIFY(!outra.data(Qt::BackgroundRole).isValid());

        // The age compares display texts: "4" is not <= "30".
        QVERIFY(c.responderCriterio(ModeloAvaliacoes::colunaDoCampo("Idade"),
                                    RespostaCriterio::Confirmar, 4, "30"));
        QCOMPARE(numeros(c), (QList<int>{1}));
        QCOMPARE(c.avaliacaoAtual()->Avaliacao, 1); // 3 went: the first row is current
        QVERIFY(c.responderCriterio(nome, RespostaCriterio::Remover, 2, "SILVA"));
        QCOMPARE(numeros(c), (QList<int>{1})); // the age's criterion alone: "40" > "30"
        // The age criterion is still active, so column 0 stays marked.
        QCOMPARE(c.avaliacoes().index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(255, 255, 206));
        // fechar drops every criterion along with the marking.
        c.fechar();
        QVERIFY(c.criterios().isEmpty());
        QVERIFY(!c.avaliacoes().index(0, 0).data(Qt::BackgroundRole).isValid());
    }

    void carregarAmostrasMarcaAAvaliacao()
    {
        ABRIR_BASE();
        base->tresAvaliacoes();
        Consulta c(*base->dm, *dados);
        QVERIFY(c.abrir());
        // 0 means no evaluation is loaded in the record yet.
        QCOMPARE(c.avaliacaoCarregada(), 0);
        QVERIFY(!c.amostrasDaAtualCarregadas());
        dados->Avaliacao = 77; // the header is not touched
        // CarregarAmostras copies the current evaluation's samples into dados and records which
        // evaluation the record holds.
        const Consulta::Carga carga = c.CarregarAmostras();
        QVERIFY(carga.ok);
        QCOMPARE(carga.amostras, 21);
        QCOMPARE(dados->NumAmostras, 21);
        QCOMPARE(dados->Avaliacao, 77);
        // The samples are indexed from 1, so [21] is the last one, at 210 s.
        QCOMPARE(dados->Amostras[21].TempoTotal, 210);
        QCOMPARE(c.avaliacaoCarregada(), 1);
        QVERIFY(c.amostrasDaAtualCarregadas());
        // After selecting another row, the record no longer holds the current evaluation's
        // samples.
        QVERIFY(c.selecionarLinha(1));
        QVERIFY(!c.amostrasDaAtualCarregadas());
    }

    void excessoDeAmostrasNaoMarcaNenhumaAvaliacao()
    {
        ABRIR_BASE();
        base->tresAvaliacoes();
        // 1441 sample rows for evaluation 1 (one more than the record holds).
        QSqlQuery q(base->dm->database().conexao());
        QVERIFY(q.exec("DELETE FROM avdados WHERE Avaliacao = 1"));
        // The recursive CTE yields i = 1 to 1441 on both engines, each row with SeqAmostra i and
        // TempoTotal 5 × i.
        QVERIFY(q.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                       "i < 1441) INSERT INTO avdados (Avaliacao, SeqAmostra, TempoTotal) "
                       "SELECT 1, i, 5 * i FROM n"));
        Consulta c(*base->dm, *dados);
        QVERIFY(c.abrir());
        QVERIFY(c.selecionarLinha(1));
        // Evaluation 2 is loaded first, so the failing load below overwrites a loaded record.
        QVERIFY(c.CarregarAmostras().ok);
        QCOMPARE(c.avaliacaoCarregada(), 2);
        QVERIFY(c.selecionarLinha(0));
        const Consulta::Carga carga = c.CarregarAmostras();
        QVERIFY(!carga.ok);
        // The load stops at MaxAmostras samples and reports LimiteSobreposicao.
        QCOMPARE(carga.erro, MsgCarga::LimiteSobreposicao);
        QCOMPARE(dados->NumAmostras, MaxAmostras);
        // Neither evaluation 1 (cut) nor 2 (overwritten) is in the record now.
        QCOMPARE(c.avaliacaoCarregada(), 0);
    }

    void cargaFeitaForaMoveOMarcador_data()
    {
        QTest::addColumn<bool>("registroAlterado");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<int>("marcador");
        // A successful load moves the marker to 3. A failure that changed the record clears it. A
        // failure that left the record alone keeps 2.
        QTest::newRow("carregada") << true << QString() << 3;
        QTest::newRow("excesso de amostras") << true << MsgCarga::LimiteSobreposicao << 0;
        QTest::newRow("leitura das amostras falhou") << true << QStringLiteral("falha") << 0;
        QTest::newRow("avaliação não lida, registro intacto")
            << false << MsgCarga::NaoEncontrada(3) << 2;
    }
    void cargaFeitaForaMoveOMarcador()
    {
        // The print command loads the evaluation itself; the browser keeps its marker from
        // what that load did to the record.
        QFETCH(bool, registroAlterado);
        QFETCH(QString, erro);
        QFETCH(int, marcador);
        ABRIR_BASE();
        base->tresAvaliacoes();
        Consulta c(*base->dm, *dados);
        QVERIFY(c.abrir());
        QVERIFY(c.selecionarLinha(1));
        QVERIFY(c.CarregarAmostras().ok);
        QCOMPARE(c.avaliacaoCarregada(), 2);
        // CargaAvaliacao tells whether the record changed and the error, which is empty on
        // success.
        CargaAvaliacao carga;
        carga.registroAlterado = registroAlterado;
        carga.erro = erro;
        // Reports a load of evaluation 3 made outside the browser.
        c.registrarCarga(3, carga);
        QCOMPARE(c.avaliacaoCarregada(), marcador);
    }

    void excluirAvaliacaoComSuasAmostras()
    {
        ABRIR_BASE();
        base->tresAvaliacoes();
        Consulta c(*base->dm, *dados);
        QVERIFY(c.abrir());
        QVERIFY(c.selecionarLinha(1));
        QVERIFY(c.CarregarAmostras().ok);
        QCOMPARE(MsgConsulta::PerguntaExcluir(2),
                 QStringLiteral("Deseja realmente Excluir a Avaliação 2?"));
        // Removes evaluation 2 with its samples. The current row moves to 0, and the marker clears
        // because the loaded evaluation is gone.
        QVERIFY(c.excluirAtual());
        QCOMPARE(numeros(c), (QList<int>{1, 3}));
        QCOMPARE(c.linhaAtual(), 0);
        QCOMPARE(c.avaliacaoCarregada(), 0);
        QCOMPARE(base->contar("SELECT COUNT(*) FROM avdados WHERE Avaliacao = 2"), 0);
        QCOMPARE(base->contar("SELECT COUNT(*) FROM avmestre WHERE Avaliacao = 2"), 0);
        // 42 = the 21 samples of evaluation 1 and the 21 of evaluation 3.
        QCOMPARE(base->contar("SELECT COUNT(*) FROM avdados"), 42);

        // Two more deletions empty the list.
        QVERIFY(c.excluirAtual());
        QVERIFY(c.excluirAtual());
        QVERIFY(c.listaVazia());
        QVERIFY(c.excluirAtual()); // nothing to delete on an empty list
        // With no rows left, the current row is -1.
        QCOMPARE(c.linhaAtual(), -1);
    }

    void exclusaoSemCompactarContinuaExcluida()
    {
        ABRIR_BASE();
        if (MotoresTeste::daLinha() != Motor::SQLite)
            QSKIP("the server compacts by itself: nothing to fail");
        base->tresAvaliacoes();
        Consulta c(*base->dm, *dados);
        QVERIFY(c.abrir());
        QVERIFY(c.selecionarLinha(1));
        // A read still in progress on the same connection: SQLite refuses to compact then.
        QSqlQuery leitura(base->dm->database().conexao());
        // After next() the query still has rows, so the read stays open while the deletion runs.
        leitura.setForwardOnly(true);
        QVERIFY(leitura.exec(QStringLiteral("SELECT Avaliacao FROM avmestre")) && leitura.next());
        // The deletion itself succeeds and stays committed even though compacting fails.
        QVERIFY2(c.excluirAtual(), qPrintable(c.erro()));
        // Ends the read so the next deletion can compact.
        leitura.finish();
        // The warning begins with ExcluidaSemCompactar's text for evaluation 2 and carries the
        // compaction error.
        QVERIFY2(c.avisoExclusao().startsWith(MsgConsulta::ExcluidaSemCompactar(2, QString())),
                 qPrintable(c.avisoExclusao()));
        QVERIFY2(c.avisoExclusao().contains(QStringLiteral("Erro ao compactar")),
                 qPrintable(c.avisoExclusao()));
        QCOMPARE(numeros(c), (QList<int>{1, 3}));
        QCOMPARE(base->contar("SELECT COUNT(*) FROM avmestre WHERE Avaliacao = 2"), 0);
        QCOMPARE(base->contar("SELECT COUNT(*) FROM avdados WHERE Avaliacao = 2"), 0);
        // The next deletion compacts and warns of nothing.
        QVERIFY(c.excluirAtual());
        QVERIFY(c.avisoExclusao().isEmpty());
    }

    void exclusaoInterrompidaDeixaAAvaliacaoInteira()
    {
        ABRIR_BASE();
        base->tresAvaliacoes();
        // The row's deletion fails after the samples' deletion has run.
        QSqlQuery q(base->dm->database().conexao());
        // Installs the failing trigger for the current engine.
        for (const QString &sql : sqlExclusaoFalha(MotoresTeste::daLinha()))
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        Consulta c(*base->dm, *dados);
        QVERIFY(c.abrir());
        // The delete of the avmestre row fails after the samples' delete ran. The counts below
        // show the samples restored and the grid unchanged, so both deletes form one transaction.
        QVERIFY(!c.excluirAtual());
        QVERIFY(c.erro().contains("disco cheio"));
        QCOMPARE(base->contar("SELECT COUNT(*) FROM avdados WHERE Avaliacao = 1"), 21);
        QCOMPARE(base->contar("SELECT COUNT(*) FROM avmestre WHERE Avaliacao = 1"), 1);
        QCOMPARE(numeros(c), (QList<int>{1, 2, 3}));
    }

    void edicaoAtualizaSoALinhaDaAvaliacao()
    {
        ABRIR_BASE();
        base->tresAvaliacoes();
        Consulta c(*base->dm, *dados);
        QVERIFY(c.abrir());
        QVERIFY(c.selecionarLinha(2));
        QSqlQuery q(base->dm->database().conexao());
        // Changes evaluations 1 and 3 directly in the database, without going through the browser.
        QVERIFY(q.exec("UPDATE avmestre SET VO2Maximo = 44.44 WHERE Avaliacao IN (1, 3)"));
        // atualizarAvaliacao reads only evaluation 3's row again.
        QVERIFY(c.atualizarAvaliacao(3));
        QCOMPARE(c.avaliacoes().avaliacao(2)->VO2Maximo, 44.44);
        QCOMPARE(c.avaliacoes().avaliacao(0)->VO2Maximo, 40.0); // not read again
        // The current evaluation stays 3 after the refresh.
        QCOMPARE(c.avaliacaoAtual()->Avaliacao, 3);
    }
};

QTEST_MAIN(TestConsulta)
#include "tst_consulta.moc"
