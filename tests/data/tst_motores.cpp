// The data module's row operations and the evaluation save, the same cases on both engines: the
// SQLite file of a temporary folder and a database of a private PostgreSQL cluster (one for the
// whole program; each case gets a new empty database). Without the PostgreSQL programs the server
// rows skip and say why.
#include "avaliacao_teste.h"
#include "data/data_module.h"
#include "support/messages_recorder.h"
#include "support/motores_teste.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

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

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_bancos.iniciarServidor();
    }
    void initTestCase_data() { MotoresTeste::linhas(); }
    void cleanupTestCase() { m_bancos.parar(); }

    void bancoVazioRecebeAsSeisTabelasEOGrupoZero();
    void bancoAlheioRecusadoSemMudanca();
    void servidorInacessivelDizPorque();

    void avaliacaoGravadaVoltaIgual();
    void chaveDuplicadaPedeRepeticaoERecuperacaoResolve();
    void novaAvaliacaoComNumeroGravadoRecusadaSemApagar();
    void reanaliseSubstituiAmostrasELinha();
    void reanaliseDeAvaliacaoInexistenteNaoGrava();
    void recuperarAvaliacaoRemoveSoAmostrasSemAvaliacao();
    void carregarAmostrasParaEm1440();
    void textosCortadosNoTamanhoDaColuna();
    void proximosCodigos();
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

    const auto d = avaliacaoCom(7, 30);
    int ultimoProgresso = 0;
    QCOMPARE(dm.gravarAvaliacao(*d, linhaDe(*d), ModoGravacao::Nova,
                                [&](int i) { ultimoProgresso = i; }),
             ResultadoGravacao::Gravada);
    QCOMPARE(ultimoProgresso, 30);

    auto lido = std::make_unique<TDados>();
    lido->Amostras[31].VE = 99; // stale entry beyond the loaded samples is cleared
    const CargaAmostras c = dm.carregarAmostras(7, *lido);
    QVERIFY(c.ok);
    QCOMPARE(c.carregadas, 30);
    QVERIFY(!c.limiteAtingido);
    QCOMPARE(lido->NumAmostras, 30);
    QCOMPARE(lido->Amostras[31].VE, 0.0);
    for (int i = 1; i <= 30; ++i)
        for (int campo = 0; campo < NumCamposAmostra; ++campo)
            QCOMPARE(ValorCampo(lido->Amostras[i], campo), ValorCampo(d->Amostras[i], campo));
    QCOMPARE(dm.amostras(7).size(), 30);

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
    QCOMPARE(l->textoExibicao(QStringLiteral("Altura")), QStringLiteral("1,75"));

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
    QVERIFY(gravar(dm, 1, 4));
    // A sample row left without its evaluation (as an interrupted older save leaves them).
    QSqlQuery q(dm.database().conexao());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO avdados (Avaliacao, SeqAmostra) VALUES (2, 3)")));
    q.finish();

    const auto d = avaliacaoCom(dm.proximaAvaliacao().value_or(0), 6);
    QCOMPARE(d->Avaliacao, 2);
    QCOMPARE(dm.gravarAvaliacao(*d, linhaDe(*d), ModoGravacao::Nova),
             ResultadoGravacao::ViolacaoChave);
    const QSqlDatabase db = dm.database().conexao();
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM avdados WHERE Avaliacao = 2")), 1);
    QVERIFY(!dm.avaliacao(2));

    QVERIFY(dm.RecuperarAvaliacao(2));
    QCOMPARE(dm.gravarAvaliacao(*d, linhaDe(*d), ModoGravacao::Nova), ResultadoGravacao::Gravada);
    QCOMPARE(dm.amostras(2).size(), 6);
    QCOMPARE(dm.amostras(1).size(), 4);
}

void TstMotores::novaAvaliacaoComNumeroGravadoRecusadaSemApagar()
{
    ABRIR_BANCO(dm);
    QVERIFY(gravar(dm, 1, 4));
    QVERIFY(gravar(dm, 2, 0)); // an evaluation stored without samples
    QVERIFY(gravar(dm, 3, 4));
    for (int numero : {1, 2}) {
        const auto e = avaliacaoCom(numero, 5);
        auto linha = linhaDe(*e);
        linha.VO2Maximo = 1;
        QCOMPARE(dm.gravarAvaliacao(*e, linha, ModoGravacao::Nova), ResultadoGravacao::Erro);
        QCOMPARE(dm.ultimoErro(),
                 QStringLiteral("Já existe uma avaliação %1 gravada no banco de dados. A nova "
                                "avaliação não foi gravada e nenhuma avaliação foi apagada.")
                     .arg(numero));
    }
    QCOMPARE(dm.amostras(1).size(), 4);
    QCOMPARE(dm.amostras(2).size(), 0);
    QCOMPARE(dm.amostras(3).size(), 4);
    QCOMPARE(dm.avaliacao(1)->VO2Maximo, 55.25);
    QCOMPARE(dm.todasAvaliacoes().size(), 3);
}

void TstMotores::reanaliseSubstituiAmostrasELinha()
{
    ABRIR_BANCO(dm);
    QVERIFY(gravar(dm, 1, 8));
    QVERIFY(gravar(dm, 2, 10));
    QVERIFY(gravar(dm, 3, 8));

    const auto d = avaliacaoCom(2, 5);
    d->Amostras[1].VE = 42.5;
    auto linha = linhaDe(*d);
    linha.TipoTeste = QStringLiteral("SUBMÁXIMO");
    QCOMPARE(dm.gravarAvaliacao(*d, linha, ModoGravacao::Substituir), ResultadoGravacao::Gravada);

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
    QVERIFY(!gravar(dm, 5, 3, ModoGravacao::Substituir));
    QVERIFY(!dm.ultimoErro().isEmpty());
    QCOMPARE(contar(dm.database().conexao(), QStringLiteral("SELECT COUNT(*) FROM avdados")), 0);
}

void TstMotores::recuperarAvaliacaoRemoveSoAmostrasSemAvaliacao()
{
    ABRIR_BANCO(dm);
    for (int n = 1; n <= 14; ++n)
        QVERIFY(gravar(dm, n, 3));
    // Sample rows without their evaluation row, above and below the first number repaired.
    QSqlQuery q(dm.database().conexao());
    for (const char *sql : {"INSERT INTO avdados (Avaliacao, SeqAmostra) VALUES (15, 1)",
                            "INSERT INTO avdados (Avaliacao, SeqAmostra) VALUES (20, 2)",
                            "INSERT INTO avdados (Avaliacao, SeqAmostra) VALUES (0, 1)"})
        QVERIFY(q.exec(QLatin1String(sql)));
    q.finish();

    QVERIFY(dm.RecuperarAvaliacao(12));
    const QList<AvMestreLinha> restantes = dm.todasAvaliacoes();
    QCOMPARE(restantes.size(), 14);
    for (int n = 1; n <= 14; ++n)
        QCOMPARE(dm.amostras(n).size(), 3);
    const QSqlDatabase db = dm.database().conexao();
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM avdados WHERE Avaliacao > 14")), 0);
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM avdados WHERE Avaliacao = 0")), 1);
    QCOMPARE(dm.proximaAvaliacao().value_or(0), 15);
}

void TstMotores::carregarAmostrasParaEm1440()
{
    ABRIR_BANCO(dm);
    QVERIFY(gravar(dm, 1, MaxAmostras));
    QSqlQuery q(dm.database().conexao());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO avdados (Avaliacao, SeqAmostra, VE) "
                                  "VALUES (1, 1441, 7)")));
    q.finish();
    auto d = std::make_unique<TDados>();
    const CargaAmostras c = dm.carregarAmostras(1, *d);
    QVERIFY(c.limiteAtingido);
    QCOMPARE(c.carregadas, MaxAmostras);
    QCOMPARE(d->NumAmostras, MaxAmostras);
    QCOMPARE(d->Amostras[MaxAmostras].SeqAmostra, MaxAmostras);
}

void TstMotores::textosCortadosNoTamanhoDaColuna()
{
    ABRIR_BANCO(dm);
    AvaliadoLinha p;
    p.Avaliado = 1;
    p.NomeAval = QString(60, QLatin1Char('N'));
    p.Apelido = QStringLiteral("APELIDO-MUITO-COMPRIDO");
    p.Sexo = QStringLiteral("MASCULINO");
    QVERIFY(dm.inserirAvaliado(p));
    const auto lido = dm.avaliado(1);
    QCOMPARE(lido->NomeAval, QString(50, QLatin1Char('N')));
    QCOMPARE(lido->Apelido, QStringLiteral("APELIDO-MUITO-C"));
    QCOMPARE(lido->Sexo, QStringLiteral("M"));

    auto d = avaliacaoCom(1, 2);
    d->Obs = QString(300, QLatin1Char('o'));
    QCOMPARE(dm.gravarAvaliacao(*d, linhaDe(*d), ModoGravacao::Nova), ResultadoGravacao::Gravada);
    QCOMPARE(dm.avaliacao(1)->Obs.size(), 255);
}

void TstMotores::proximosCodigos()
{
    ABRIR_BANCO(dm);
    QCOMPARE(dm.proximoAvaliado(), 1);
    QCOMPARE(dm.proximoGrupo(), 1);
    QCOMPARE(dm.proximoProtocolo(), 1);
    QCOMPARE(dm.proximaAvaliacao().value_or(0), 1);
    for (int codigo : {1, 2, 7}) {
        AvaliadoLinha p;
        p.Avaliado = codigo;
        p.NomeAval = QStringLiteral("P%1").arg(codigo);
        QVERIFY(dm.inserirAvaliado(p));
    }
    QCOMPARE(dm.proximoAvaliado(), 8);
    AvaliadoLinha repetido;
    repetido.Avaliado = 2;
    QVERIFY(!dm.inserirAvaliado(repetido));
    QVERIFY(!dm.ultimoErro().isEmpty());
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
    prot.Protocolo = 3; // used by the saved evaluation
    prot.NumEstagios = 1;
    QVERIFY(dm.gravarProtocolo(prot));
    prot.Protocolo = 4;
    QVERIFY(dm.gravarProtocolo(prot));
    auto d = avaliacaoCom(1, 2);
    d->Grupo = 5;
    QCOMPARE(dm.gravarAvaliacao(*d, linhaDe(*d), ModoGravacao::Nova), ResultadoGravacao::Gravada);

    QCOMPARE(dm.excluirAvaliado(1), ResultadoExclusao::EmUso);
    QCOMPARE(dm.excluirGrupo(5), ResultadoExclusao::EmUso);
    QCOMPARE(dm.excluirProtocolo(3), ResultadoExclusao::EmUso);
    QCOMPARE(dm.excluirGrupo(0), ResultadoExclusao::Protegido);
    QVERIFY(!dm.alterarGrupo({0, QStringLiteral("OUTRO NOME"), {}, {}}));
    QVERIFY(dm.avaliado(1) && dm.grupo(5) && dm.protocolo(3) && dm.grupo(0));
    QCOMPARE(dm.grupo(0)->Nome, QStringLiteral("INDIVIDUAL"));

    QCOMPARE(dm.excluirAvaliado(2), ResultadoExclusao::Excluido);
    QCOMPARE(dm.excluirGrupo(6), ResultadoExclusao::Excluido);
    QCOMPARE(dm.excluirProtocolo(4), ResultadoExclusao::Excluido);
    QVERIFY(!dm.avaliado(2) && !dm.grupo(6) && !dm.protocolo(4));
    QVERIFY(dm.estagios(4).isEmpty());

    QVERIFY(dm.excluirAvaliacao(1));
    QVERIFY(dm.amostras(1).isEmpty());
    QCOMPARE(dm.excluirAvaliado(1), ResultadoExclusao::Excluido);
    QVERIFY(dm.CompactarTabela());
}

void TstMotores::bancoVazioRecebeAsSeisTabelasEOGrupoZero()
{
    ABRIR_BANCO(dm);
    const BancoDados &db = dm.database();
    for (const Esquema::Tabela &t : Esquema::tabelas())
        QCOMPARE(db.contarLinhas(t.nome), t.nome == QStringLiteral("grupos") ? 1 : 0);
    QCOMPARE(dm.grupo(0)->Nome, QStringLiteral("INDIVIDUAL"));
    QCOMPARE(db.versaoEsquema(), BancoDados::VersaoEsquema);
    QCOMPARE(db.verificarIntegridade(), QStringList{QStringLiteral("ok")});
    QFETCH_GLOBAL(Motor, motor);
    QCOMPARE(db.motor(), motor);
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
        QVERIFY(!dm->TabelasAbertas);
        QVERIFY2(dm->ultimoErro().contains(QStringLiteral("não é um banco de dados do Ventrix")),
                 qPrintable(dm->ultimoErro()));
        QCOMPARE(rec.texts(), QStringList{QStringLiteral(
                                  "Erro ao abrir a tabela AVALIADOS do banco de dados!")});

        QVERIFY(q.exec(Motores::sqlContarTabelas(local->motor())) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM clientes")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(conexao);
}

void TstMotores::servidorInacessivelDizPorque()
{
    QFETCH_GLOBAL(Motor, motor);
    if (motor == Motor::SQLite)
        QSKIP("a server address only");
    QTemporaryDir semServidor;
    EnderecoServidor e;
    e.host = semServidor.path(); // a socket folder where no server listens
    e.banco = QStringLiteral("postgres");
    e.usuario = ServidorPostgres::Usuario;
    MessagesRecorder rec;
    TfrmDM dm(e);
    QVERIFY(!dm.TabelasAbertas);
    QCOMPARE(dm.database().falha(), BancoDados::Falha::Servidor);
    QCOMPARE(rec.texts().size(), 1);
    QVERIFY2(rec.texts().first().startsWith(
                 QStringLiteral("Não foi possível conectar ao servidor PostgreSQL ventrix@")),
             qPrintable(rec.texts().first()));
}

QTEST_MAIN(TstMotores)
#include "tst_motores.moc"
