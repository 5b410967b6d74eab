// The data module's row operations and the evaluation save, the same cases on both engines: the
// SQLite file of a temporary folder and a database of a private PostgreSQL cluster (one for the
// whole program; each case gets a new empty database). Without the PostgreSQL programs the server
// rows skip and say why.
#include "avaliacao_teste.h"
#include "data/cabecalho_avaliacao.h"
#include "data/carga_avaliacao.h"
#include "data/data_module.h"
#include "data/motor.h"
#include "support/messages_recorder.h"
#include "support/motores_teste.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>
#include <thread>

// Opens an empty database of the row's engine as `dm`, or skips the row.
#define ABRIR_BANCO(dm)                                                                            \
    const std::optional<LocalBanco> local_##dm = MotoresTeste::novoBanco(m_bancos);                \
    if (!local_##dm)                                                                               \
        QSKIP(qPrintable(m_bancos.motivo()));                                                      \
    const std::unique_ptr<TfrmDM> banco_##dm = local_##dm->abrir();                                \
    QVERIFY2(banco_##dm->TabelasAbertas, qPrintable(banco_##dm->ultimoErro()));                    \
    TfrmDM &dm = *banco_##dm

class TstMotores : public QObject
{
    Q_OBJECT

    BancosDeTeste m_bancos;

    // A second station on the database `local`. On SQLite the folder's lock refuses it, which is
    // checked (when `conferirRecusa`); nothing is returned then.
    static std::unique_ptr<TfrmDM> outraEstacao(const LocalBanco &local, bool conferirRecusa = true)
    {
        // A server database accepts any number of sessions, so the second TfrmDM is a real second
        // station. If it fails to open, the failure is recorded, but the object is still returned,
        // so callers never mistake the server for SQLite.
        if (local.servidor) {
            auto outra = local.abrir();
            if (!outra->TabelasAbertas)
                QTest::qFail(qPrintable(outra->ultimoErro()), __FILE__, __LINE__);
            return outra;
        }
        // With conferirRecusa false the second open is not even tried. Callers then get nullptr
        // and run their statements on the first station's connection instead.
        if (conferirRecusa) {
            MessagesRecorder rec;
            const std::unique_ptr<TfrmDM> outra = local.abrir();
            // The refusal has to be the specific EmUso failure. A second open that fails for any
            // other reason counts as a failure of the case.
            if (outra->TabelasAbertas || outra->database().falha() != BancoDados::Falha::EmUso)
                QTest::qFail("a second station opened the SQLite file", __FILE__, __LINE__);
        }
        return nullptr;
    }

    // Waits (10 s at most) until a session of the server waits for a lock another holds.
    static bool esperarBloqueio(const TfrmDM &observador)
    {
        // The query runs on the observer's own connection, so it can see other sessions' waits
        // without holding or waiting for any lock itself.
        QSqlQuery q(observador.database().conexao());
        QDeadlineTimer prazo(10000);
        while (!prazo.hasExpired()) {
            // In pg_locks, rows whose granted is false are lock requests still waiting. One such
            // row means some session is blocked behind another's lock.
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted")) &&
                q.next() && q.value(0).toInt() > 0)
                return true;
            // The query is polled every 5 ms until the 10000 ms deadline expires. After that the
            // function gives up and returns false.
            QThread::msleep(5);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        // Test mode points QStandardPaths at test-only locations, so no case touches the user's
        // real folders.
        QStandardPaths::setTestModeEnabled(true);
        // The server is started once for the whole run and stopped in cleanupTestCase. Each case
        // still gets its own database through MotoresTeste::novoBanco.
        m_bancos.iniciarServidor();
    }
    // These global rows make every test function run once per engine. Cases read the current
    // engine with QFETCH_GLOBAL(Motor, motor).
    void initTestCase_data() { MotoresTeste::linhas(); }
    void cleanupTestCase() { m_bancos.parar(); }

    void bancoVazioRecebeAsSeisTabelasEOGrupoZero();
    void bancoAlheioRecusadoSemMudanca();
    void servidorInacessivelDizPorque();

    void avaliacaoGravadaVoltaIgual();
    void chaveDuplicadaPedeRepeticaoERecuperacaoResolve();
    void gravacaoRecusadaLiberaSeusComandos();
    void novaAvaliacaoRecebeNumeroLivreSemApagar();
    void duasEstacoesComONumeroProposto();
    void duasEstacoesAoMesmoTempo_data();
    void duasEstacoesAoMesmoTempo();
    void alteradaEmOutraEstacaoRecusada_data();
    void alteradaEmOutraEstacaoRecusada();
    void reanaliseSubstituiAmostrasELinha();
    void reanaliseDeAvaliacaoInexistenteNaoGrava();
    void recuperarAvaliacaoRemoveSoAmostrasSemAvaliacao();
    void carregarAmostrasParaEm1440();
    void textosCortadosNoTamanhoDaColuna();
    void proximosCodigos();
    void textoErroEmPortugues_data();
    void textoErroEmPortugues();
    void proximoCodigoIlegivelEErro_data();
    void proximoCodigoIlegivelEErro();
    void exclusoesRecusadasQuandoHaAvaliacoes();
};

void TstMotores::avaliacaoGravadaVoltaIgual()
{
    ABRIR_BANCO(dm);
    AvaliadoLinha p;
    p.Avaliado = 1;
    p.NomeAval = QStringLiteral("JOÃO DA SILVA");
    p.Altura = 1.75;
    QVERIFY(dm.inserirAvaliado(p));

    // Evaluation 7 gets 30 samples from avaliacaoCom. The progress callback keeps only the last
    // index it receives.
    const auto d = avaliacaoCom(7, 30);
    int ultimoProgresso = 0;
    QCOMPARE(dm.gravarAvaliacao(*d, linhaDe(*d), ModoGravacao::Nova,
                                [&](int i) { ultimoProgresso = i; }),
             ResultadoGravacao::Gravada);
    // The last progress call carries 30, which is the number of samples in the evaluation.
    QCOMPARE(ultimoProgresso, 30);

    auto lido = std::make_unique<TDados>();
    // Slot 31 lies one past the 30 samples that will be loaded. The 99 it holds must read back as
    // 0, showing the load resets slots it does not fill.
    lido->Amostras[31].VE = 99; // stale entry beyond the loaded samples is cleared
    const CargaAvaliacao c = CarregarAmostrasAvaliacao(dm, 7, *lido);
    QVERIFY(c.ok());
    QCOMPARE(c.amostras, 30);
    QCOMPARE(lido->NumAmostras, 30);
    QCOMPARE(lido->Amostras[31].VE, 0.0);
    // Samples are indexed from 1, so 1..30 covers all of them. Every field index below
    // NumCamposAmostra is compared through ValorCampo.
    for (int i = 1; i <= 30; ++i)
        for (int campo = 0; campo < NumCamposAmostra; ++campo)
            QCOMPARE(ValorCampo(lido->Amostras[i], campo), ValorCampo(d->Amostras[i], campo));
    QCOMPARE(dm.amostras(7).size(), 30);

    // avaliacao returns an optional row holding both the stored fields and the names looked up in
    // the person and group tables.
    const auto l = dm.avaliacao(7);
    QVERIFY(l);
    QCOMPARE(l->Data, QDate(2008, 3, 5));
    QCOMPARE(l->TipoTeste, QStringLiteral("MÁXIMO"));
    QCOMPARE(l->AquisicaoFC, QStringLiteral("AUTOMÁTICA"));
    QCOMPARE(l->Peso, 72.5);
    QCOMPARE(l->FCLimiar, 165);
    QCOMPARE(l->RPM, 60);
    // Lookups of the view.
    QVERIFY(l->avaliadoEncontrado && l->grupoEncontrado);
    QCOMPARE(l->NomeAval, QStringLiteral("JOÃO DA SILVA"));
    QCOMPARE(l->NomeGrupo, QStringLiteral("INDIVIDUAL"));
    // The display text formats 1.75 with a comma as the decimal separator.
    QCOMPARE(l->textoExibicao(QStringLiteral("Altura")), QStringLiteral("1,75"));

    // copiarParaDados fills a TDados header from the row. The date comes back in the form deData
    // gives, and Altura comes from the person row inserted above.
    TDados cabecalho;
    l->copiarParaDados(cabecalho);
    QCOMPARE(cabecalho.Sexo, QLatin1Char('M'));
    QCOMPARE(cabecalho.Data, deData(QDate(2008, 3, 5)));
    QCOMPARE(cabecalho.Avaliador, d->Avaliador);
    QCOMPARE(cabecalho.Altura, 1.75);
}

void TstMotores::chaveDuplicadaPedeRepeticaoERecuperacaoResolve()
{
    ABRIR_BANCO(dm);
    // Evaluation 1 is stored with 4 samples. It must come through the recovery and the later save
    // untouched.
    QVERIFY(gravar(dm, 1, 4));
    // A sample row left without its evaluation (as an interrupted older save leaves them).
    QSqlQuery q(dm.database().conexao());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO avdados (Avaliacao, SeqAmostra) VALUES (2, 3)")));
    // finish releases the query's result before the data module uses the same connection.
    q.finish();

    // The proposal only looks at stored evaluations, so the orphan sample does not raise it. With
    // evaluation 1 stored, the proposal is 2, as the next check confirms.
    const auto d = avaliacaoCom(dm.proximaAvaliacao().value_or(0), 6);
    QCOMPARE(d->Avaliacao, 2);
    // The new samples of evaluation 2 collide with the orphan's key. A count of 1 afterwards shows
    // the save's own rows were rolled back and only the orphan remains.
    QCOMPARE(dm.gravarAvaliacao(*d, linhaDe(*d), ModoGravacao::Nova),
             ResultadoGravacao::ViolacaoChave);
    const QSqlDatabase db = dm.database().conexao();
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM avdados WHERE Avaliacao = 2")), 1);
    QVERIFY(!dm.avaliacao(2));

    // After the recovery removes the orphan, the same data saves cleanly with its 6 samples.
    QVERIFY(dm.RecuperarAvaliacao(2));
    QCOMPARE(dm.gravarAvaliacao(*d, linhaDe(*d), ModoGravacao::Nova), ResultadoGravacao::Gravada);
    QCOMPARE(dm.amostras(2).size(), 6);
    QCOMPARE(dm.amostras(1).size(), 4);
}

// A save that a duplicate key stops inside its transaction frees what it prepared on the server
// once the transaction is rolled back: no prepared statement is left on the session and the
// driver has nothing to warn about. The same for a protocol whose stage rows fail.
void TstMotores::gravacaoRecusadaLiberaSeusComandos()
{
    // Any driver warning about freeing a statement fails this case, even if every comparison
    // passes.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Unable to free statement")));
    ABRIR_BANCO(dm);
    // Only the server has pg_prepared_statements. On SQLite the count is a constant 0, so the
    // comparisons with antes hold trivially.
    const bool servidor = dm.database().motor() == Motor::PostgreSQL;
    const QSqlDatabase db = dm.database().conexao();
    const auto preparados = [&] {
        return servidor ? contar(db, QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements"))
                        : 0;
    };
    QVERIFY(gravar(dm, 1, 4));
    {
        QSqlQuery q(db);
        QVERIFY(
            q.exec(QStringLiteral("INSERT INTO avdados (Avaliacao, SeqAmostra) VALUES (2, 3)")));
    }
    // The baseline is taken after the helper's save, so statements the session already keeps do
    // not count as leaks.
    const qint64 antes = preparados();
    const auto d = avaliacaoCom(2, 6);
    QCOMPARE(dm.gravarAvaliacao(*d, linhaDe(*d), ModoGravacao::Nova),
             ResultadoGravacao::ViolacaoChave);
    QCOMPARE(preparados(), antes);

    // A second stage row that an index of one stage per protocol refuses.
    {
        QSqlQuery q(db);
        // This unique index allows one stage row per protocol. A protocol with NumEstagios 2 must
        // therefore fail on its second stage row.
        QVERIFY(q.exec(QStringLiteral("CREATE UNIQUE INDEX umestagio ON protocolostabs "
                                      "(Protocolo)")));
    }
    TProtocolo p;
    p.Protocolo = 9;
    p.Nome = QStringLiteral("DOIS ESTÁGIOS");
    p.NumEstagios = 2;
    // The failed save reports an error and leaves no protocol 9, so the header row was rolled back
    // with the stages.
    QVERIFY(!dm.gravarProtocolo(p));
    QVERIFY(!dm.ultimoErro().isEmpty());
    QVERIFY(!dm.protocolo(9));
    QCOMPARE(preparados(), antes);
    // The session still works.
    QVERIFY(gravar(dm, 3, 2));
}

void TstMotores::novaAvaliacaoRecebeNumeroLivreSemApagar()
{
    ABRIR_BANCO(dm);
    QVERIFY(gravar(dm, 1, 4));
    // Evaluation 2 has no samples, but its master row still makes the number taken.
    QVERIFY(gravar(dm, 2, 0)); // an evaluation stored without samples
    QVERIFY(gravar(dm, 3, 4));
    // Proposed numbers that were stored meanwhile, then one still free.
    for (const auto &[proposto, gravado] : {std::pair{1, 4}, std::pair{2, 5}, std::pair{9, 9}}) {
        const auto e = avaliacaoCom(proposto, 5);
        auto linha = linhaDe(*e);
        // A VO2Maximo of 1 marks the new rows. It lets the check on evaluation 1 show that the
        // stored 55.25 was not overwritten.
        linha.VO2Maximo = 1;
        const Gravacao g = dm.gravarAvaliacao(*e, linha, ModoGravacao::Nova);
        QCOMPARE(g.resultado, ResultadoGravacao::Gravada);
        QCOMPARE(g.avaliacao, gravado);
        QCOMPARE(dm.amostras(gravado).size(), 5);
        QCOMPARE(dm.avaliacao(gravado)->VO2Maximo, 1.0);
    }
    QCOMPARE(dm.amostras(1).size(), 4);
    QCOMPARE(dm.amostras(2).size(), 0);
    QCOMPARE(dm.amostras(3).size(), 4);
    QCOMPARE(dm.avaliacao(1)->VO2Maximo, 55.25);
    QCOMPARE(dm.todasAvaliacoes().size(), 6);
}

void TstMotores::duasEstacoesComONumeroProposto()
{
    ABRIR_BANCO(dm);
    // On SQLite the helper returns nullptr and the case ends after checking the refusal. On a
    // server it is a second open session.
    const std::unique_ptr<TfrmDM> outra = outraEstacao(*local_dm);
    if (!outra)
        return; // SQLite: one station per file, checked by outraEstacao
    QVERIFY(gravar(dm, 1, 3));
    const int proposto = dm.proximaAvaliacao().value_or(0);
    // Both stations propose the same number before either saves.
    QCOMPARE(outra->proximaAvaliacao().value_or(0), proposto);

    const auto a = avaliacaoCom(proposto, 30);
    const auto b = avaliacaoCom(proposto, 20);
    b->VO2Maximo = 40;
    const Gravacao ga = dm.gravarAvaliacao(*a, linhaDe(*a), ModoGravacao::Nova);
    // The second station's save finds the proposed number taken by the first and moves to proposto
    // + 1. Each station then reads the other's rows.
    const Gravacao gb = outra->gravarAvaliacao(*b, linhaDe(*b), ModoGravacao::Nova);
    QCOMPARE(ga.resultado, ResultadoGravacao::Gravada);
    QCOMPARE(gb.resultado, ResultadoGravacao::Gravada);
    QCOMPARE(ga.avaliacao, proposto);
    QCOMPARE(gb.avaliacao, proposto + 1);
    QCOMPARE(outra->amostras(ga.avaliacao).size(), 30);
    QCOMPARE(dm.amostras(gb.avaliacao).size(), 20);
    QCOMPARE(dm.avaliacao(gb.avaliacao)->VO2Maximo, 40.0);
    QCOMPARE(dm.avaliacao(ga.avaliacao)->VO2Maximo, 55.25);
    QCOMPARE(dm.amostras(1).size(), 3);
}

// Station B acts while station A's save of evaluation 2 is open (after A's first sample): B
// waits for A's locks, and when A has committed B stores under the next number (a new
// evaluation) or refuses to overwrite or delete what A just changed.
void TstMotores::duasEstacoesAoMesmoTempo_data()
{
    QTest::addColumn<QString>("segunda");
    QTest::newRow("both new, same number") << "nova";
    QTest::newRow("re-analysis during a re-analysis") << "substituir";
    QTest::newRow("deletion during a re-analysis") << "excluir";
}

void TstMotores::duasEstacoesAoMesmoTempo()
{
    QFETCH(QString, segunda);
    ABRIR_BANCO(dm);
    // The returned station is discarded at once. It only tells the server apart from SQLite;
    // station B is opened later on its own thread.
    if (!outraEstacao(*local_dm))
        return; // SQLite: one station per file, checked by outraEstacao
    const bool novas = segunda == QStringLiteral("nova");
    QVERIFY(gravar(dm, 1, 3));
    // A re-analysis or a deletion needs an existing evaluation 2 to act on, here with 8 samples.
    // For two new evaluations, number 2 must still be free.
    if (!novas)
        QVERIFY(gravar(dm, 2, 8));
    // Both stations act on this one snapshot. B's Substituir and excluirAvaliacao compare against
    // it after A has changed the row.
    const std::optional<AvMestreLinha> lida = dm.avaliacao(2); // both stations read it
    // The observer is a third connection. It is used only by esperarBloqueio to watch for the
    // blocked lock.
    const TfrmDM observador(*local_dm->servidor);

    const auto a = avaliacaoCom(2, 30);
    auto linhaA = linhaDe(*a);
    linhaA.VO2Maximo = 30;
    const auto b = avaliacaoCom(2, 20);
    auto linhaB = linhaDe(*b);
    linhaB.VO2Maximo = 40;
    std::thread estacaoB;
    std::optional<Gravacao> gb;
    std::optional<ResultadoExclusao> eb;
    QString erroB;
    bool bEsperou = false;
    // A's save calls this with each sample's index. At index 1, A's transaction already holds its
    // locks, so B, started now with its own TfrmDM, has to wait inside A's save.
    const auto aoGravarA = [&](int i) {
        if (i != 1)
            return;
        // The thread captures locals by reference. It is joined after A's save returns, while
        // every captured variable is still alive.
        estacaoB = std::thread([&] {
            TfrmDM dmB(*local_dm->servidor);
            if (segunda == QStringLiteral("excluir"))
                eb = dmB.excluirAvaliacao(*lida);
            else
                gb = dmB.gravarAvaliacao(
                    *b, linhaB, novas ? ModoGravacao::Nova : ModoGravacao::Substituir(*lida), {});
            erroB = dmB.ultimoErro();
        });
        // This runs on A's thread while A's save is paused in the callback. B's lock wait is seen
        // before A commits; if it never appears within 10 s, bEsperou stays false and the case
        // fails.
        bEsperou = esperarBloqueio(observador);
    };
    const Gravacao ga = dm.gravarAvaliacao(
        *a, linhaA, novas ? ModoGravacao::Nova : ModoGravacao::Substituir(*lida), aoGravarA);
    // B finishes only after A has committed and released its locks.
    estacaoB.join();
    QVERIFY(bEsperou);
    QCOMPARE(ga.resultado, ResultadoGravacao::Gravada);
    QCOMPARE(ga.avaliacao, 2);
    QCOMPARE(dm.amostras(2).size(), 30);
    QVERIFY(dm.avaliacao(2));
    QCOMPARE(dm.avaliacao(2)->VO2Maximo, 30.0);
    QCOMPARE(dm.amostras(1).size(), 3);
    if (novas) {
        QCOMPARE(gb->resultado, ResultadoGravacao::Gravada);
        // A's commit made 2 taken, so B's new evaluation lands on 3 with its own 20 samples and
        // VO2 of 40.
        QCOMPARE(gb->avaliacao, 3);
        QCOMPARE(dm.amostras(3).size(), 20);
        QCOMPARE(dm.avaliacao(3)->VO2Maximo, 40.0);
    } else {
        // A changed evaluation 2 after B read it. B's deletion therefore returns Alterado and B's
        // re-analysis returns Alterada, and B's error names evaluation 2 and whether it was a
        // deletion. Only evaluations 1 and 2 remain.
        QVERIFY(eb ? *eb == ResultadoExclusao::Alterado : gb == ResultadoGravacao::Alterada);
        QCOMPARE(erroB, MsgAlteradaEmOutraEstacao(2, bool(eb)));
        QCOMPARE(dm.todasAvaliacoes().size(), 2);
    }
}

// Evaluation 2 read here, then changed (or not) by another station before this one deletes it or
// saves its re-analysis: refused with nothing changed when a stored field differs or the row is
// gone; a lookup of another table (the person's name) is no change of the evaluation.
void TstMotores::alteradaEmOutraEstacaoRecusada_data()
{
    QTest::addColumn<bool>("exclusao");
    QTest::addColumn<QStringList>("mudanca"); // statements of the other station
    QTest::addColumn<bool>("recusada");
    const QStringList nada;
    const QStringList excluida = {QStringLiteral("DELETE FROM avdados WHERE Avaliacao = 2"),
                                  QStringLiteral("DELETE FROM avmestre WHERE Avaliacao = 2")};
    const QStringList renomeada = {
        QStringLiteral("UPDATE avaliados SET NomeAval = 'OUTRO NOME' WHERE Avaliado = 1")};
    // Builds one UPDATE of evaluation 2's master row with the given assignment.
    const auto mudar = [](const char *atribuicao) {
        return QStringList{QStringLiteral("UPDATE avmestre SET %1 WHERE Avaliacao = 2")
                               .arg(QLatin1String(atribuicao))};
    };
    // Each of the four rows is added once for deletion and once for re-analysis. The three rows
    // after the loop are checked on re-analysis only, giving 11 rows in all.
    for (const bool exclusao : {true, false}) {
        const char *op = exclusao ? "delete" : "re-analysis";
        QTest::addRow("%s, unchanged", op) << exclusao << nada << false;
        // Renaming the person changes only a looked-up name, so the operation must still go
        // through.
        QTest::addRow("%s, person renamed", op) << exclusao << renomeada << false;
        QTest::addRow("%s, VO2 changed", op) << exclusao << mudar("VO2Maximo = 61.5") << true;
        QTest::addRow("%s, deleted", op) << exclusao << excluida << true;
    }
    QTest::newRow("re-analysis, threshold changed") << false << mudar("FCLimiar = 150") << true;
    QTest::newRow("re-analysis, notes changed") << false << mudar("Obs = 'NOVA'") << true;
    QTest::newRow("re-analysis, date changed") << false << mudar("Data = '2009-01-02'") << true;
}

void TstMotores::alteradaEmOutraEstacaoRecusada()
{
    QFETCH(bool, exclusao);
    QFETCH(QStringList, mudanca);
    QFETCH(bool, recusada);
    ABRIR_BANCO(dm);
    AvaliadoLinha p;
    p.Avaliado = 1;
    p.NomeAval = QStringLiteral("JOÃO");
    QVERIFY(dm.inserirAvaliado(p));
    QVERIFY(gravar(dm, 1, 3));
    // Numbers that a text form would not give back exactly.
    const auto d = avaliacaoCom(2, 6);
    d->Peso = 72.123456789012345;
    d->VO2Maximo = 1.0 / 3;
    d->Gordura = 0.1 + 0.2;
    QCOMPARE(dm.gravarAvaliacao(*d, linhaDe(*d), ModoGravacao::Nova).resultado,
             ResultadoGravacao::Gravada);
    // Evaluations 1 and 3 surround evaluation 2. At the end they must still hold 3 samples each,
    // whatever happened to 2.
    QVERIFY(gravar(dm, 3, 3));
    const AvMestreLinha lida = *dm.avaliacao(2);

    {
        // On a server, another session applies the change. On SQLite no second station is opened
        // and the statements run on dm's own connection, still after the snapshot was taken. The
        // block closes the other station before dm acts.
        const std::unique_ptr<TfrmDM> outra = outraEstacao(*local_dm, false);
        QSqlQuery q(outra ? outra->database().conexao() : dm.database().conexao());
        for (const QString &sql : mudanca)
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    // The state is taken after the other station's change, so a refusal can be checked to leave
    // that state exactly as it is.
    const std::optional<AvMestreLinha> antes = dm.avaliacao(2);
    const qsizetype amostrasAntes = dm.amostras(2).size();

    const auto novos = avaliacaoCom(2, 4);
    auto linhaNova = linhaDe(*novos);
    linhaNova.VO2Maximo = 2;
    const bool feita =
        exclusao ? dm.excluirAvaliacao(lida) == ResultadoExclusao::Excluido
                 : dm.gravarAvaliacao(*novos, linhaNova, ModoGravacao::Substituir(lida)) ==
                       ResultadoGravacao::Gravada;
    // A refused operation returns false and an accepted one true. Deletion succeeds on Excluido
    // and re-analysis on Gravada.
    QCOMPARE(feita, !recusada);
    if (recusada) {
        QCOMPARE(dm.ultimoErro(), MsgAlteradaEmOutraEstacao(2, exclusao));
        const std::optional<AvMestreLinha> depois = dm.avaliacao(2);
        QCOMPARE(bool(depois), bool(antes));
        // When the row was deleted elsewhere, both before and after are absent and there are no
        // fields to compare.
        QVERIFY(!depois || MesmosCamposGravados(*depois, *antes));
        QCOMPARE(dm.amostras(2).size(), amostrasAntes);
    } else if (exclusao) {
        QVERIFY(!dm.avaliacao(2));
        QVERIFY(dm.amostras(2).isEmpty());
    } else {
        QCOMPARE(dm.amostras(2).size(), 4);
        QCOMPARE(dm.avaliacao(2)->VO2Maximo, 2.0);
    }
    QCOMPARE(dm.amostras(1).size(), 3);
    QCOMPARE(dm.amostras(3).size(), 3);
}

void TstMotores::reanaliseSubstituiAmostrasELinha()
{
    ABRIR_BANCO(dm);
    QVERIFY(gravar(dm, 1, 8));
    QVERIFY(gravar(dm, 2, 10));
    QVERIFY(gravar(dm, 3, 8));

    const auto d = avaliacaoCom(2, 5);
    // The first sample is marked with a VE of 42.5. The check below finds it first in the re-read
    // list.
    d->Amostras[1].VE = 42.5;
    auto linha = linhaDe(*d);
    linha.TipoTeste = QStringLiteral("SUBMÁXIMO");
    // The snapshot of evaluation 2 is read just before the save, so nothing differs and the 10
    // samples are replaced by 5.
    QCOMPARE(dm.gravarAvaliacao(*d, linha, ModoGravacao::Substituir(*dm.avaliacao(2))),
             ResultadoGravacao::Gravada);

    const QList<TAmostra> amostras = dm.amostras(2);
    QCOMPARE(amostras.size(), 5);
    QCOMPARE(amostras.first().VE, 42.5);
    QCOMPARE(dm.avaliacao(2)->TipoTeste, QStringLiteral("SUBMÁXIMO"));
    QCOMPARE(dm.amostras(1).size(), 8);
    QCOMPARE(dm.amostras(3).size(), 8);
    QCOMPARE(dm.todasAvaliacoes().size(), 3);
}

void TstMotores::reanaliseDeAvaliacaoInexistenteNaoGrava()
{
    ABRIR_BANCO(dm);
    // As if it had been read before another station deleted it.
    QVERIFY(!gravar(dm, 5, 3, ModoGravacao::Substituir(linhaDe(*avaliacaoCom(5, 3)))));
    QVERIFY(!dm.ultimoErro().isEmpty());
    QCOMPARE(contar(dm.database().conexao(), QStringLiteral("SELECT COUNT(*) FROM avdados")), 0);
}

void TstMotores::recuperarAvaliacaoRemoveSoAmostrasSemAvaliacao()
{
    ABRIR_BANCO(dm);
    // Evaluations 1 through 14 are stored with 3 samples each.
    for (int n = 1; n <= 14; ++n)
        QVERIFY(gravar(dm, n, 3));
    // Sample rows without their evaluation row, above and below the first number repaired.
    QSqlQuery q(dm.database().conexao());
    for (const char *sql : {"INSERT INTO avdados (Avaliacao, SeqAmostra) VALUES (15, 1)",
                            "INSERT INTO avdados (Avaliacao, SeqAmostra) VALUES (20, 2)",
                            "INSERT INTO avdados (Avaliacao, SeqAmostra) VALUES (0, 1)"})
        QVERIFY(q.exec(QLatin1String(sql)));
    q.finish();

    // Recovery from 12 removes the orphans at 15 and 20 and keeps every stored evaluation's
    // samples. The orphan with Avaliacao 0 is expected to survive.
    QVERIFY(dm.RecuperarAvaliacao(12));
    const QList<AvMestreLinha> restantes = dm.todasAvaliacoes();
    QCOMPARE(restantes.size(), 14);
    for (int n = 1; n <= 14; ++n)
        QCOMPARE(dm.amostras(n).size(), 3);
    const QSqlDatabase db = dm.database().conexao();
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM avdados WHERE Avaliacao > 14")), 0);
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM avdados WHERE Avaliacao = 0")), 1);
    // With the orphans gone, the next number is 15, one past the highest stored evaluation, 14.
    QCOMPARE(dm.proximaAvaliacao().value_or(0), 15);
}

void TstMotores::carregarAmostrasParaEm1440()
{
    ABRIR_BANCO(dm);
    // The evaluation is filled with MaxAmostras samples. The inserted row at sequence 1441 then
    // lies beyond that full set.
    QVERIFY(gravar(dm, 1, MaxAmostras));
    QSqlQuery q(dm.database().conexao());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO avdados (Avaliacao, SeqAmostra, VE) "
                                  "VALUES (1, 1441, 7)")));
    q.finish();
    auto d = std::make_unique<TDados>();
    const CargaAvaliacao c = CarregarAmostrasAvaliacao(dm, 1, *d);
    // The load reports LimiteSobreposicao and stops at MaxAmostras. It keeps every in-range
    // sample, the last one in slot MaxAmostras with its own sequence number.
    QCOMPARE(c.erro, MsgCarga::LimiteSobreposicao);
    QCOMPARE(c.amostras, MaxAmostras);
    QCOMPARE(d->NumAmostras, MaxAmostras);
    QCOMPARE(d->Amostras[MaxAmostras].SeqAmostra, MaxAmostras);
}

void TstMotores::textosCortadosNoTamanhoDaColuna()
{
    ABRIR_BANCO(dm);
    AvaliadoLinha p;
    p.Avaliado = 1;
    // Each text is longer than its column. The name goes from 60 to 50 characters, the nickname
    // from 22 to 15, and Sexo keeps only its first letter.
    p.NomeAval = QString(60, QLatin1Char('N'));
    p.Apelido = QStringLiteral("APELIDO-MUITO-COMPRIDO");
    p.Sexo = QStringLiteral("MASCULINO");
    QVERIFY(dm.inserirAvaliado(p));
    const auto lido = dm.avaliado(1);
    QCOMPARE(lido->NomeAval, QString(50, QLatin1Char('N')));
    QCOMPARE(lido->Apelido, QStringLiteral("APELIDO-MUITO-C"));
    QCOMPARE(lido->Sexo, QStringLiteral("M"));

    auto d = avaliacaoCom(1, 2);
    // The notes go from 300 characters to the 255 that are read back.
    d->Obs = QString(300, QLatin1Char('o'));
    QCOMPARE(dm.gravarAvaliacao(*d, linhaDe(*d), ModoGravacao::Nova), ResultadoGravacao::Gravada);
    QCOMPARE(dm.avaliacao(1)->Obs.size(), 255);
}

void TstMotores::proximosCodigos()
{
    ABRIR_BANCO(dm);
    // On an empty database every next-code function proposes 1.
    QCOMPARE(dm.proximoAvaliado().value_or(0), 1);
    QCOMPARE(dm.proximoGrupo().value_or(0), 1);
    QCOMPARE(dm.proximoProtocolo().value_or(0), 1);
    QCOMPARE(dm.proximaAvaliacao().value_or(0), 1);
    for (int codigo : {1, 2, 7}) {
        AvaliadoLinha p;
        p.Avaliado = codigo;
        p.NomeAval = QStringLiteral("P%1").arg(codigo);
        QVERIFY(dm.inserirAvaliado(p));
    }
    // With codes 1, 2 and 7 stored, the next is 8. It is one past the highest code, and gaps such
    // as 3 are not reused.
    QCOMPARE(dm.proximoAvaliado().value_or(0), 8);
    AvaliadoLinha repetido;
    repetido.Avaliado = 2;
    // A repeated code is refused and the refusal sets ultimoErro.
    QVERIFY(!dm.inserirAvaliado(repetido));
    QVERIFY(!dm.ultimoErro().isEmpty());
}

void TstMotores::textoErroEmPortugues_data()
{
    // SQLite codes are numbers, while server codes are SQLSTATE texts. textoErro must not read a
    // server code as a SQLite number.
    QTest::addColumn<QString>("codigo"); // the driver's native code
    QTest::addColumn<QString>("texto");
    // SQLite: the primary result code, also under an extended one.
    QTest::newRow("SQLite, disco cheio") << "13"
                                         << "o disco está cheio";
    QTest::newRow("SQLite, chave repetida (estendido)")
        << "2067"
        << "os dados violam uma regra do banco de dados";
    // An empty code gives the generic text with no code attached.
    QTest::newRow("SQLite, sem código") << ""
                                        << "erro do banco de dados";
    // A server: its SQLSTATE, never read as a SQLite number.
    QTest::newRow("servidor, chave repetida") << "23505"
                                              << "os dados violam uma regra do banco de dados";
    QTest::newRow("servidor, disco cheio") << "53100"
                                           << "o disco do servidor está cheio";
    QTest::newRow("servidor, conexão perdida") << "08006"
                                               << "a conexão com o servidor falhou";
    QTest::newRow("servidor, espera por trava") << "55P03"
                                                << "o banco de dados está em uso por outra estação";
    // An unmapped server code falls back to the generic text, with the code in parentheses.
    QTest::newRow("servidor, tabela ausente") << "42P01"
                                              << "erro do banco de dados (código 42P01)";
}

void TstMotores::textoErroEmPortugues()
{
    QFETCH(QString, codigo);
    QFETCH(QString, texto);
    // Only the native error code varies between rows. The driver and database texts are fixed, so
    // the result depends on the code alone.
    const QSqlError erro(QStringLiteral("driver"), QStringLiteral("database"),
                         QSqlError::StatementError, codigo);
    QCOMPARE(Motores::textoErro(erro), texto);
}

void TstMotores::proximoCodigoIlegivelEErro_data()
{
    QTest::addColumn<QString>("tabela");
    QTest::newRow("avaliados") << "avaliados";
    QTest::newRow("grupos") << "grupos";
    QTest::newRow("protocolos") << "protocolos";
}

// A table that cannot be read gives no code (never 1) and says why.
void TstMotores::proximoCodigoIlegivelEErro()
{
    QFETCH(QString, tabela);
    ABRIR_BANCO(dm);
    QSqlQuery q(dm.database().conexao());
    // Renaming the table makes every read of it fail, while the rest of the database stays as it
    // was.
    QVERIFY2(q.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_fora").arg(tabela)),
             qPrintable(q.lastError().text()));
    q.finish();
    // Picks the next-code function that reads the row's table.
    const std::optional<int> codigo = tabela == QLatin1String("avaliados") ? dm.proximoAvaliado()
                                      : tabela == QLatin1String("grupos")  ? dm.proximoGrupo()
                                                                           : dm.proximoProtocolo();
    // If a code comes back anyway, its value is printed with the failure.
    QVERIFY2(!codigo, qPrintable(QString::number(codigo.value_or(0))));
    QVERIFY2(
        dm.ultimoErro().startsWith(
            QStringLiteral("Não foi possível obter o próximo código da tabela %1: ").arg(tabela)),
        qPrintable(dm.ultimoErro()));
}

void TstMotores::exclusoesRecusadasQuandoHaAvaliacoes()
{
    ABRIR_BANCO(dm);
    AvaliadoLinha p;
    p.Avaliado = 1;
    QVERIFY(dm.inserirAvaliado(p));
    p.Avaliado = 2;
    QVERIFY(dm.inserirAvaliado(p));
    QVERIFY(dm.inserirGrupo({5, QStringLiteral("TIME"), QStringLiteral("2008"), {}}));
    QVERIFY(dm.inserirGrupo({6, QStringLiteral("OUTRO"), {}, {}}));
    TProtocolo prot;
    // A protocol needs at least one stage row to save. Protocol 4 reuses the same struct under
    // another number, and nothing refers to it.
    prot.Protocolo = 3; // used by the saved evaluation
    prot.NumEstagios = 1;
    QVERIFY(dm.gravarProtocolo(prot));
    prot.Protocolo = 4;
    QVERIFY(dm.gravarProtocolo(prot));
    auto d = avaliacaoCom(1, 2);
    // Evaluation 1 uses group 5 and person 1, so both are in use.
    d->Grupo = 5;
    QCOMPARE(dm.gravarAvaliacao(*d, linhaDe(*d), ModoGravacao::Nova), ResultadoGravacao::Gravada);

    QCOMPARE(dm.excluirAvaliado(1), ResultadoExclusao::EmUso);
    QCOMPARE(dm.excluirGrupo(5), ResultadoExclusao::EmUso);
    QCOMPARE(dm.excluirProtocolo(3), ResultadoExclusao::EmUso);
    // Group 0 can be neither deleted nor renamed, and its name stays INDIVIDUAL.
    QCOMPARE(dm.excluirGrupo(0), ResultadoExclusao::Protegido);
    QVERIFY(!dm.alterarGrupo({0, QStringLiteral("OUTRO NOME"), {}, {}}));
    QVERIFY(dm.avaliado(1) && dm.grupo(5) && dm.protocolo(3) && dm.grupo(0));
    QCOMPARE(dm.grupo(0)->Nome, QStringLiteral("INDIVIDUAL"));

    QCOMPARE(dm.excluirAvaliado(2), ResultadoExclusao::Excluido);
    QCOMPARE(dm.excluirGrupo(6), ResultadoExclusao::Excluido);
    QCOMPARE(dm.excluirProtocolo(4), ResultadoExclusao::Excluido);
    QVERIFY(!dm.avaliado(2) && !dm.grupo(6) && !dm.protocolo(4));
    // Deleting protocol 4 also removed its stage rows.
    QVERIFY(dm.estagios(4).isEmpty());

    // Deleting evaluation 1 removes its samples too. Person 1 is then free to delete.
    QCOMPARE(dm.excluirAvaliacao(*dm.avaliacao(1)), ResultadoExclusao::Excluido);
    QVERIFY(dm.amostras(1).isEmpty());
    QCOMPARE(dm.excluirAvaliado(1), ResultadoExclusao::Excluido);
    QVERIFY(dm.CompactarTabela());
}

void TstMotores::bancoVazioRecebeAsSeisTabelasEOGrupoZero()
{
    ABRIR_BANCO(dm);
    const BancoDados &db = dm.database();
    // In a new database every schema table is empty except grupos, which holds the single group 0.
    for (const Esquema::Tabela &t : Esquema::tabelas())
        QCOMPARE(db.contarLinhas(t.nome), t.nome == QStringLiteral("grupos") ? 1 : 0);
    QCOMPARE(dm.grupo(0)->Nome, QStringLiteral("INDIVIDUAL"));
    QCOMPARE(db.versaoEsquema(), BancoDados::VersaoEsquema);
    QCOMPARE(db.verificarIntegridade(), QStringList{QStringLiteral("ok")});
    QFETCH_GLOBAL(Motor, motor);
    QCOMPARE(db.motor(), motor);
    // The engine's version text starts with the engine's name followed by a space.
    QVERIFY2(db.versaoMotor().startsWith(Motores::nome(motor) + QLatin1Char(' ')),
             qPrintable(db.versaoMotor()));
}

// A database that holds a table of somebody else and not our mark.
void TstMotores::bancoAlheioRecusadoSemMudanca()
{
    const std::optional<LocalBanco> local = MotoresTeste::novoBanco(m_bancos);
    if (!local)
        QSKIP(qPrintable(m_bancos.motivo()));
    const QString conexao = QStringLiteral("alheio");
    std::unique_ptr<TfrmDM> dm;
    {
        // A separate connection named alheio writes the foreign table directly through the
        // engine's driver, bypassing the data module.
        QSqlDatabase db = QSqlDatabase::addDatabase(Motores::driver(local->motor()), conexao);
        if (local->servidor) {
            db.setHostName(local->servidor->host);
            db.setPort(local->servidor->porta);
            db.setDatabaseName(local->servidor->banco);
            db.setUserName(local->servidor->usuario);
        } else {
            QVERIFY(QDir().mkpath(local->pasta));
            db.setDatabaseName(QDir(local->pasta).filePath(BancoDados::NomeArquivo));
        }
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE clientes (id INTEGER, nome TEXT)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO clientes VALUES (1, 'A')")));

        MessagesRecorder rec;
        dm = local->abrir();
        // Opening refuses the foreign database with exactly one message. MessagesRecorder captures
        // nothing during the attempt.
        QVERIFY(!dm->TabelasAbertas);
        QVERIFY2(dm->ultimoErro().contains(QStringLiteral("não é um banco de dados do Ventrix")),
                 qPrintable(dm->ultimoErro()));
        QCOMPARE(
            dm->mensagensFalhaAbertura(),
            QStringList{QStringLiteral("Erro ao abrir a tabela AVALIADOS do banco de dados!")});
        QVERIFY(rec.messages.isEmpty());

        // The database still has exactly one table and clientes still has its one row, so the
        // refused open created and changed nothing.
        QVERIFY(q.exec(Motores::sqlContarTabelas(local->motor())) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM clientes")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        q.finish();
        // The block closes so db and q are destroyed before removeDatabase, which otherwise
        // reports the connection as still in use.
        db.close();
    }
    QSqlDatabase::removeDatabase(conexao);
}

void TstMotores::servidorInacessivelDizPorque()
{
    QFETCH_GLOBAL(Motor, motor);
    // SQLite has no server address to fail on, so only the server row runs.
    if (motor == Motor::SQLite)
        QSKIP("a server address only");
    QTemporaryDir semServidor;
    EnderecoServidor e;
    // libpq reads a host beginning with a slash as a socket directory. This empty temporary folder
    // therefore has no socket to connect to.
    e.host = semServidor.path(); // a socket folder where no server listens
    e.banco = QStringLiteral("postgres");
    e.usuario = ServidorPostgres::Usuario;
    MessagesRecorder rec;
    TfrmDM dm(e);
    QVERIFY(!dm.TabelasAbertas);
    // A connection failure is classified as Servidor, not as a database in use or a foreign
    // database.
    QCOMPARE(dm.database().falha(), BancoDados::Falha::Servidor);
    const QStringList mensagens = dm.mensagensFalhaAbertura();
    QCOMPARE(mensagens.size(), 1);
    // The single message starts with the connection text and the user name followed by @, then the
    // rest of the address.
    QVERIFY2(mensagens.first().startsWith(
                 QStringLiteral("Não foi possível conectar ao servidor PostgreSQL ventrix@")),
             qPrintable(mensagens.first()));
    QVERIFY(rec.messages.isEmpty());
}

QTEST_MAIN(TstMotores)
#include "tst_motores.moc"
