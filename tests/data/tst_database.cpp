// The database file, the data module's row operations and the evaluation save.
#include "avaliacao_teste.h"
#include "data/data_module.h"
#include "support/banco_teste.h"
#include "support/messages_recorder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace
{
QByteArray conteudo(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escrever(const QString &arquivo, const QByteArray &bytes)
{
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList colunas(const QSqlDatabase &db, const QString &tabela)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    q.addBindValue(tabela);
    q.exec();
    QStringList r;
    while (q.next())
        r << q.value(0).toString();
    return r;
}

} // namespace

class TstDatabase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void pastaNovaRecebeAsSeisTabelasEOGrupoZero();
    void arquivoAlheioRecusadoSemMudarUmByte_data();
    void arquivoAlheioRecusadoSemMudarUmByte();
    void tabelaAusenteNomeadaNaMensagem();
    void pastaImpossivelFalhaASessao();
    void segundoProgramaNaMesmaPastaRecusado();
    void travaIlegivelOuImpossivel_data();
    void travaIlegivelOuImpossivel();
    void arquivoNaoComumRecusadoSemAbrir_data();
    void arquivoNaoComumRecusadoSemAbrir();
    void grupoZeroRecriadoAoAbrir();
    void gravacaoConfirmadaEstaNoDisco();
    void falhaNoMeioDaGravacaoNaoDeixaNada();
    void falhaAoConfirmarNomeiaAAvaliacao();
    void proximaAvaliacaoSoComNumeroValido_data();
    void proximaAvaliacaoSoComNumeroValido();
    void textosDeExibicao_data();
    void textosDeExibicao();
    void textosDeAmostra();
    void protocoloGravadoComEstagiosNumaTransacao();
    void copiaDoBancoAbreComOsMesmosDados();
    void fecharEAbrirDeNovo();
};

void TstDatabase::pastaNovaRecebeAsSeisTabelasEOGrupoZero()
{
    QTemporaryDir dir;
    MessagesRecorder rec;
    const QString pasta = dir.filePath(QStringLiteral("dados/novos"));
    TfrmDM dm(pasta);
    QVERIFY(dm.TabelasAbertas);
    QVERIFY(rec.messages.isEmpty());
    QVERIFY(QFile::exists(pasta + QStringLiteral("/ventrix.db")));

    // Stored columns, exactly as named by the layout (lookups are not stored).
    const QList<QPair<QString, QStringList>> esperadas = {
        {"avmestre",
         {"Avaliacao",
          "Avaliado",
          "Grupo",
          "Protocolo",
          "TipoTeste",
          "TipoErgometro",
          "AquisicaoFC",
          "Data",
          "Idade",
          "Sexo",
          "Peso",
          "FCRepouso",
          "Gordura",
          "Individuo",
          "FCLimiar",
          "FCLimiarAmostra",
          "VO2Maximo",
          "Avaliador",
          "Obs",
          "CargaMaxAtingida",
          "CargaMaxAmostra",
          "CargaMaxTempoMin",
          "CargaMaxTempoSeg",
          "FCMaxPrevistaCiclo",
          "FCMaxPrevistaEsteira",
          "FCMaximaIdade",
          "FCMaxAtingida",
          "FCMaxAmostra",
          "FatorFCReservaEsteira",
          "FatorFCReservaCiclo",
          "FatorFCReservaTeste",
          "FatorReservaLV2",
          "AmostrasEstagio",
          "MediaDifFC3m",
          "AmostrasAcrescidas",
          "TotalAmostrasProjetadas",
          "EstagiosAcrescidos",
          "CargaAcrescida",
          "CargaMaxProjetada",
          "CargaKgfmMaxProjetada",
          "TempoAcrescidoSeg",
          "TempoTotalProjetadoMin",
          "TempoTotalProjetadoSeg",
          "UnidCarga",
          "RPM"}},
        {"avdados",
         {"Avaliacao",
          "SeqAmostra",
          "TempoTotal",
          "Carga",
          "CargaKgfm",
          "Inclinacao",
          "DistanciaPerAmostra",
          "DistanciaPerEsteira",
          "Velocidade",
          "TempoKm",
          "VE",
          "DifVE",
          "VEMed",
          "VE4",
          "DifVE4",
          "FC",
          "DifFC",
          "PFCMaxima",
          "VO2RelCarga",
          "PVO2FC",
          "VO2RelFC",
          "VO2Absoluto",
          "GastoEnergetico",
          "VO2MassaMagra",
          "VEVO2",
          "VE4VO2",
          "R",
          "MET",
          "PGlicogenio",
          "PGordura",
          "PFCReservaTeste",
          "PFCMaxIdade",
          "PFCReservaIdade",
          "PFCLimiar"}},
        {"avaliados",
         {"Avaliado", "NomeAval", "Apelido", "Nascimento", "Sexo", "Altura", "Modalidade",
          "Posicao", "Observacao"}},
        {"grupos", {"Grupo", "Nome", "Temporada", "Observacao"}},
        {"protocolos",
         {"Protocolo", "Nome", "TipoErgometro", "NumEstagios", "TipoEstagio", "UnidCarga",
          "DuracaoTotal", "Rpm"}},
        {"protocolostabs",
         {"Protocolo", "Estagio", "Duracao", "DuracaoFim", "Carga", "CargaKgfm", "CargaIncr", "RPM",
          "Inclinacao", "InclinacaoIncr"}},
    };
    const QSqlDatabase db = dm.database().conexao();
    for (const auto &[tabela, cols] : esperadas)
        QCOMPARE(colunas(db, tabela), cols);
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'")),
             6);

    const auto grupo0 = dm.grupo(0);
    QVERIFY(grupo0);
    QCOMPARE(grupo0->Nome, QStringLiteral("INDIVIDUAL"));
    QCOMPARE(dm.grupos().size(), 1);
    QCOMPARE(dm.database().versaoEsquema(), BancoDados::VersaoEsquema);
    QCOMPARE(dm.database().verificarIntegridade(), QStringList{QStringLiteral("ok")});
}

void TstDatabase::arquivoAlheioRecusadoSemMudarUmByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray lixo(4096, '\0');
    for (int i = 0; i < lixo.size(); ++i)
        lixo[i] = char((i * 7919) % 251);
    QTest::newRow("garbage") << lixo;
    QTest::newRow("text") << QByteArray("avaliacao;nome\n1;SILVA\n");
    QTest::newRow("empty file") << QByteArray();
    // A SQLite header of somebody else's program (application id 0).
    QByteArray alheio = QByteArray("SQLite format 3", 16) + QByteArray(4080, '\0');
    alheio[16] = 0x10; // page size 4096
    QTest::newRow("foreign sqlite header") << alheio;
}

void TstDatabase::arquivoAlheioRecusadoSemMudarUmByte()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("ventrix.db"));
    escrever(arquivo, bytes);
    const QStringList antes = QDir(dir.path()).entryList(QDir::Files);

    MessagesRecorder rec;
    QStringList mensagens;
    {
        TfrmDM dm(dir.path());
        QVERIFY(!dm.TabelasAbertas);
        QVERIFY(!dm.ultimoErro().isEmpty());
        mensagens = dm.mensagensFalhaAbertura();
    }
    QCOMPARE(mensagens,
             QStringList{QStringLiteral("Erro ao abrir a tabela AVALIADOS do banco de dados!")});
    QVERIFY(rec.messages.isEmpty()); // the caller shows them
    QCOMPARE(conteudo(arquivo), bytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), antes); // no journal, no lock left
}

void TstDatabase::tabelaAusenteNomeadaNaMensagem()
{
    QTemporaryDir dir;
    MessagesRecorder rec;
    {
        TfrmDM dm(dir.path());
        QSqlQuery q(dm.database().conexao());
        QVERIFY(q.exec(QStringLiteral("DROP TABLE protocolostabs")));
    }
    TfrmDM dm(dir.path());
    QVERIFY(!dm.TabelasAbertas);
    QCOMPARE(
        dm.mensagensFalhaAbertura(),
        QStringList{QStringLiteral("Erro ao abrir a tabela PROTOCOLOSTABS do banco de dados!")});
    QVERIFY(rec.messages.isEmpty());
}

void TstDatabase::pastaImpossivelFalhaASessao()
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("arquivo"));
    escrever(arquivo, "x");
    MessagesRecorder rec;
    TfrmDM dm(arquivo + QStringLiteral("/dados"));
    QVERIFY(!dm.TabelasAbertas);
    QCOMPARE(dm.mensagensFalhaAbertura(),
             (QStringList{QStringLiteral("Erro ao ativar sessão do banco de dados!"),
                          QStringLiteral("Erro ao abrir a tabela AVALIADOS do banco de dados!")}));
    QVERIFY(rec.messages.isEmpty());
}

void TstDatabase::segundoProgramaNaMesmaPastaRecusado()
{
    QTemporaryDir dir;
    MessagesRecorder rec;
    auto primeiro = std::make_unique<TfrmDM>(dir.path());
    QVERIFY(primeiro->TabelasAbertas);
    {
        TfrmDM segundo(dir.path());
        QVERIFY(!segundo.TabelasAbertas);
        QCOMPARE(segundo.database().falha(), BancoDados::Falha::EmUso);
        const QStringList mensagens = segundo.mensagensFalhaAbertura();
        QCOMPARE(mensagens.size(), 1);
        QVERIFY(mensagens.last().contains(QStringLiteral("em uso por outro programa")));
        QVERIFY(rec.messages.isEmpty());
    }
    QVERIFY(gravar(*primeiro, 1, 3)); // the first one still works
    primeiro.reset();
    TfrmDM depois(dir.path());
    QVERIFY(depois.TabelasAbertas);
    QVERIFY(depois.avaliacao(1));
}

void TstDatabase::travaIlegivelOuImpossivel_data()
{
    QTest::addColumn<QString>("trava");  // what is at the lock's path
    QTest::addColumn<QString>("motivo"); // empty: the folder opens
    QTest::newRow("empty lock (killed before writing it)") << "empty" << QString();
    QTest::newRow("garbled lock") << "garbled" << QString();
    QTest::newRow("folder named like the lock") << "folder"
                                                << "não é um arquivo comum";
    QTest::newRow("FIFO named like the lock") << "fifo"
                                              << "não é um arquivo comum";
    QTest::newRow("full disk") << "full disk"
                               << "Não foi possível criar o arquivo de trava";
    QTest::newRow("read-only folder") << "read-only"
                                      << "Não foi possível criar o arquivo de trava";
}

void TstDatabase::travaIlegivelOuImpossivel()
{
#ifndef Q_OS_UNIX
    QSKIP("FIFOs, file size limits and folder modes are Unix ones");
#else
    QFETCH(QString, trava);
    QFETCH(QString, motivo);
    QTemporaryDir dir;
    {
        TfrmDM dm(dir.path()); // the database exists; only the lock is in question
        QVERIFY(dm.TabelasAbertas);
    }
    const QString caminho = dir.filePath(BancoDados::NomeTrava);
    const QByteArray nativo = QFile::encodeName(caminho);
    std::unique_ptr<LimiteTamanhoArquivo> limite;
    if (trava == QLatin1String("empty"))
        escrever(caminho, QByteArray());
    else if (trava == QLatin1String("garbled"))
        escrever(caminho, QByteArray("\x01\x02zz\n"));
    else if (trava == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(BancoDados::NomeTrava));
    else if (trava == QLatin1String("fifo"))
        QCOMPARE(mkfifo(nativo.constData(), 0600), 0);
    else if (trava == QLatin1String("full disk"))
        limite = std::make_unique<LimiteTamanhoArquivo>(0);
    else if (trava == QLatin1String("read-only")) {
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        if (QFile f(dir.filePath(QStringLiteral("sonda"))); f.open(QIODevice::WriteOnly)) {
            f.remove();
            QFile::setPermissions(dir.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this user writes into read-only folders (root)");
        }
    }

    MessagesRecorder rec;
    bool abertas = false;
    BancoDados::Falha falha = BancoDados::Falha::Nenhuma;
    QStringList mensagens;
    {
        TfrmDM dm(dir.path());
        limite.reset();
        abertas = dm.TabelasAbertas;
        falha = dm.database().falha();
        mensagens = dm.mensagensFalhaAbertura();
    }
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (motivo.isEmpty()) {
        QVERIFY2(abertas, qPrintable(mensagens.join('\n')));
        QVERIFY(mensagens.isEmpty());
        QVERIFY(rec.messages.isEmpty());
        QVERIFY(!QFile::exists(caminho)); // released on close
        return;
    }
    QVERIFY(!abertas);
    QCOMPARE(falha, BancoDados::Falha::Trava);
    QCOMPARE(mensagens.size(), 1);
    QVERIFY(rec.messages.isEmpty()); // the caller shows it
    QVERIFY2(mensagens.last().contains(motivo), qPrintable(mensagens.last()));
    QVERIFY(mensagens.last().contains(QDir::toNativeSeparators(caminho)));
    QVERIFY(!mensagens.last().contains(QStringLiteral("em uso")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
             QStringList{BancoDados::NomeArquivo}); // no probe left behind
#endif
}

void TstDatabase::arquivoNaoComumRecusadoSemAbrir_data()
{
    QTest::addColumn<QString>("nome"); // ventrix.db or its journal
    QTest::addColumn<QString>("tipo");
    QTest::newRow("folder") << "ventrix.db"
                            << "folder";
    QTest::newRow("FIFO") << "ventrix.db"
                          << "fifo";
    QTest::newRow("device") << "ventrix.db"
                            << "device";
    QTest::newRow("FIFO journal") << "ventrix.db-journal"
                                  << "fifo";
}

void TstDatabase::arquivoNaoComumRecusadoSemAbrir()
{
#ifndef Q_OS_UNIX
    QSKIP("FIFOs and /dev/null are Unix ones");
#else
    QFETCH(QString, nome);
    QFETCH(QString, tipo);
    QTemporaryDir dir;
    if (nome != BancoDados::NomeArquivo) {
        TfrmDM dm(dir.path());
        QVERIFY(dm.TabelasAbertas);
    }
    const QString caminho = dir.filePath(nome);
    if (tipo == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(nome));
    else if (tipo == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(caminho).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), caminho));
    const QStringList antes =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    MessagesRecorder rec;
    QStringList mensagens;
    {
        TfrmDM dm(dir.path()); // returns: nothing waits on the FIFO
        QVERIFY(!dm.TabelasAbertas);
        QVERIFY2(dm.ultimoErro().contains(QStringLiteral("não é um arquivo comum")),
                 qPrintable(dm.ultimoErro()));
        QVERIFY(dm.ultimoErro().contains(QDir::toNativeSeparators(caminho)));
        mensagens = dm.mensagensFalhaAbertura();
    }
    QVERIFY(rec.messages.isEmpty());
    QCOMPARE(mensagens,
             QStringList{QStringLiteral("Erro ao abrir a tabela AVALIADOS do banco de dados!")});
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             antes);
#endif
}

void TstDatabase::grupoZeroRecriadoAoAbrir()
{
    QTemporaryDir dir;
    {
        TfrmDM dm(dir.path());
        QSqlQuery q(dm.database().conexao());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM grupos")));
    }
    TfrmDM dm(dir.path());
    QVERIFY(dm.TabelasAbertas);
    const auto g = dm.grupo(0);
    QVERIFY(g);
    QCOMPARE(g->Nome, QStringLiteral("INDIVIDUAL"));
}

void TstDatabase::gravacaoConfirmadaEstaNoDisco()
{
    QTemporaryDir dir;
    TfrmDM dm(dir.path());
    QSqlQuery q(dm.database().conexao());
    QVERIFY(q.exec(QStringLiteral("PRAGMA synchronous")) && q.next());
    QCOMPARE(q.value(0).toInt(), 2); // FULL
    QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("delete"));
    q.finish();

    QVERIFY(gravar(dm, 1, 5));
    // A second connection that never saw the write reads it from the file.
    {
        QSqlDatabase outra = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "leitor");
        outra.setDatabaseName(dm.arquivoBanco());
        outra.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(outra.open());
        QCOMPARE(contar(outra, QStringLiteral("SELECT COUNT(*) FROM avdados")), 5);
        QCOMPARE(contar(outra, QStringLiteral("SELECT COUNT(*) FROM avmestre")), 1);
        outra.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("leitor"));
}

void TstDatabase::falhaNoMeioDaGravacaoNaoDeixaNada()
{
    QTemporaryDir dir;
    TfrmDM dm(dir.path());
    QVERIFY(gravar(dm, 1, 10));
    QSqlQuery q(dm.database().conexao());
    QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON avdados "
                                  "WHEN NEW.SeqAmostra = 1000 BEGIN SELECT RAISE(ABORT, 'disco "
                                  "cheio'); END")));
    q.finish();

    const auto d = avaliacaoCom(2, MaxAmostras);
    QCOMPARE(dm.gravarAvaliacao(*d, linhaDe(*d), ModoGravacao::Nova), ResultadoGravacao::Erro);
    QVERIFY(dm.ultimoErro().contains(QStringLiteral("disco cheio")));
    const QSqlDatabase db = dm.database().conexao();
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM avdados WHERE Avaliacao = 2")), 0);
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM avmestre WHERE Avaliacao = 2")), 0);
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM avdados")), 10);

    // A failing re-analysis keeps the stored samples and row as they were.
    const auto r = avaliacaoCom(1, 1200);
    auto linha = linhaDe(*r);
    linha.VO2Maximo = 1;
    QCOMPARE(dm.gravarAvaliacao(*r, linha, ModoGravacao::Substituir(*dm.avaliacao(1))),
             ResultadoGravacao::Erro);
    QCOMPARE(contar(db, QStringLiteral("SELECT COUNT(*) FROM avdados WHERE Avaliacao = 1")), 10);
    QCOMPARE(dm.avaliacao(1)->VO2Maximo, 55.25);
}

void TstDatabase::falhaAoConfirmarNomeiaAAvaliacao()
{
#ifndef Q_OS_UNIX
    QSKIP("the full disk is imitated with a file size limit");
#else
    QTemporaryDir dir;
    TfrmDM dm(dir.path());
    QVERIFY(gravar(dm, 1, 10));
    const qint64 tamanho = QFileInfo(dm.arquivoBanco()).size();
    // The rows fit in memory and in the journal (a few pages of the old file); the file itself
    // cannot grow, so the commit fails, as on a full disk.
    const auto d = avaliacaoCom(2, 300);
    Gravacao r;
    {
        LimiteTamanhoArquivo limite{rlim_t(tamanho)};
        QVERIFY(limite.ok());
        r = dm.gravarAvaliacao(*d, linhaDe(*d), ModoGravacao::Nova);
    }
    QCOMPARE(r, ResultadoGravacao::Erro);
    QVERIFY2(dm.ultimoErro().startsWith(QStringLiteral("Erro ao gravar a avaliação 2: ")),
             qPrintable(dm.ultimoErro()));
    QVERIFY2(dm.ultimoErro().size() > 30, qPrintable(dm.ultimoErro())); // the driver's reason
    QVERIFY(!dm.avaliacao(2));
    QCOMPARE(dm.amostras(2).size(), 0);
    QCOMPARE(dm.amostras(1).size(), 10);
    QCOMPARE(dm.database().verificarIntegridade(), QStringList{QStringLiteral("ok")});
    QVERIFY(gravar(dm, 2, 300)); // with room again
#endif
}

void TstDatabase::proximaAvaliacaoSoComNumeroValido_data()
{
    QTest::addColumn<QList<int>>("gravadas");
    QTest::addColumn<bool>("bloqueado"); // another program holds the file's write lock
    QTest::addColumn<int>("esperado");   // 0: no number
    QTest::addColumn<QString>("erro");
    constexpr int Maior = std::numeric_limits<int>::max();
    QTest::newRow("none stored") << QList<int>{} << false << 1 << QString();
    QTest::newRow("after 7") << QList<int>{3, 7} << false << 8 << QString();
    QTest::newRow("one before the largest") << QList<int>{Maior - 1} << false << Maior << QString();
    QTest::newRow("largest stored: none left")
        << QList<int>{5, Maior} << false << 0
        << "Não há número livre para uma nova avaliação: a avaliação 2147483647 já usa o maior "
           "número possível.";
    QTest::newRow("query fails") << QList<int>{1, 2, 3, 4, 5, 6, 7} << true << 0
                                 << "Não foi possível numerar a nova avaliação: ";
}

void TstDatabase::proximaAvaliacaoSoComNumeroValido()
{
    QFETCH(QList<int>, gravadas);
    QFETCH(bool, bloqueado);
    QFETCH(int, esperado);
    QFETCH(QString, erro);
    QTemporaryDir dir;
    TfrmDM dm(dir.path());
    for (int n : gravadas)
        QVERIFY(gravar(dm, n, 2));
    std::optional<int> numero;
    {
        std::unique_ptr<BloqueioExterno> bloqueio;
        if (bloqueado)
            bloqueio = std::make_unique<BloqueioExterno>(dm);
        numero = dm.proximaAvaliacao();
    }
    if (esperado == 0) {
        QVERIFY(!numero);
        QVERIFY2(dm.ultimoErro().startsWith(erro), qPrintable(dm.ultimoErro()));
    } else {
        QCOMPARE(numero.value_or(0), esperado);
        QVERIFY(dm.ultimoErro().isEmpty());
    }
    QCOMPARE(dm.todasAvaliacoes().size(), gravadas.size());
}

void TstDatabase::textosDeExibicao_data()
{
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("texto");
    QTest::newRow("TempoTotal 59") << "avdados"
                                   << "TempoTotal" << QVariant(59) << "00:59";
    QTest::newRow("TempoTotal 75") << "avdados"
                                   << "TempoTotal" << QVariant(75) << "01:15";
    QTest::newRow("TempoTotal 3600") << "avdados"
                                     << "TempoTotal" << QVariant(3600) << "60:00";
    QTest::newRow("TempoTotal 6000") << "avdados"
                                     << "TempoTotal" << QVariant(6000) << "100:00";
    QTest::newRow("ergometro 1") << "protocolos"
                                 << "TipoErgometro" << QVariant(1) << "CICLO";
    QTest::newRow("ergometro 2") << "protocolos"
                                 << "TipoErgometro" << QVariant(2) << "ESTEIRA";
    QTest::newRow("ergometro 3") << "protocolos"
                                 << "TipoErgometro" << QVariant(3) << "";
    QTest::newRow("estagio 1") << "protocolos"
                               << "TipoEstagio" << QVariant(1) << "Regular";
    QTest::newRow("estagio 2") << "protocolos"
                               << "TipoEstagio" << QVariant(2) << "Irregular";
    QTest::newRow("estagio 0") << "protocolos"
                               << "TipoEstagio" << QVariant(0) << "";
    QTest::newRow("Peso") << "avmestre"
                          << "Peso" << QVariant(72.46) << "72,5";
    QTest::newRow("Altura") << "avaliados"
                            << "Altura" << QVariant(1.8) << "1,80";
    QTest::newRow("VO2Maximo") << "avmestre"
                               << "VO2Maximo" << QVariant(1234.56) << "1234,6";
    QTest::newRow("Avaliacao") << "avmestre"
                               << "Avaliacao" << QVariant(12) << "12";
    QTest::newRow("FCRepouso") << "avmestre"
                               << "FCRepouso" << QVariant(7) << "07";
    QTest::newRow("Data") << "avmestre"
                          << "Data" << QVariant(QDate(2008, 3, 5)) << "05/03/2008";
    QTest::newRow("VE4") << "avdados"
                         << "VE4" << QVariant(0.5) << "0,500";
    QTest::newRow("PFCMaxima") << "avdados"
                               << "PFCMaxima" << QVariant(5.25) << "05,3";
    QTest::newRow("Inclinacao") << "avdados"
                                << "Inclinacao" << QVariant(2.5) << "2,50";
    QTest::newRow("no mask") << "avmestre"
                             << "FatorReservaLV2" << QVariant(12.5) << "12,5";
    QTest::newRow("null") << "avmestre"
                          << "Peso" << QVariant() << "";
}

void TstDatabase::textosDeExibicao()
{
    QFETCH(QString, tabela);
    QFETCH(QString, coluna);
    QFETCH(QVariant, valor);
    QFETCH(QString, texto);
    QCOMPARE(Esquema::textoExibicao(Esquema::tabela(tabela).coluna(coluna), valor), texto);
}

void TstDatabase::textosDeAmostra()
{
    TAmostra a;
    a.TempoTotal = 75;
    a.VE = 12.34;
    a.FC = 7;
    a.DifFC = -3;
    QCOMPARE(textoExibicaoAmostra(a, QStringLiteral("TempoTotal")), QStringLiteral("01:15"));
    QCOMPARE(textoExibicaoAmostra(a, QStringLiteral("VE")), QStringLiteral("12,3"));
    QCOMPARE(textoExibicaoAmostra(a, QStringLiteral("FC")), QStringLiteral("07"));
    QCOMPARE(textoExibicaoAmostra(a, QStringLiteral("DifFC")), QStringLiteral("-03"));
    QCOMPARE(textoExibicaoAmostra(a, QStringLiteral("Avaliacao")), QString());
}

void TstDatabase::protocoloGravadoComEstagiosNumaTransacao()
{
    QTemporaryDir dir;
    TfrmDM dm(dir.path());
    auto p = std::make_unique<TProtocolo>();
    p->Protocolo = 1;
    p->Nome = QStringLiteral("RAMPA");
    p->TipoErgometro = 1;
    p->TipoEstagio = 1;
    p->NumEstagios = 4;
    p->UnidCarga = QStringLiteral("watts");
    p->DuracaoTotal = 8;
    p->Rpm = 60;
    for (int i = 1; i <= 4; ++i)
        p->Estagios[i] = TEstagio{2, 2 * i, 50.0 * i, 50.0 * i / 0.98 / 60, 50, 0, 0};
    QVERIFY(dm.gravarProtocolo(*p));
    QCOMPARE(dm.estagios(1).size(), 4);

    // Fewer stages: the old stage rows go; a failing stage write keeps the stored version.
    p->NumEstagios = 2;
    QVERIFY(dm.gravarProtocolo(*p));
    QCOMPARE(dm.estagios(1).size(), 2);
    QCOMPARE(dm.estagios(1).last().RPM, 60);

    QSqlQuery q(dm.database().conexao());
    QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON protocolostabs "
                                  "WHEN NEW.Estagio = 3 BEGIN SELECT RAISE(ABORT, 'x'); END")));
    q.finish();
    p->NumEstagios = 4;
    p->Nome = QStringLiteral("OUTRO");
    QVERIFY(!dm.gravarProtocolo(*p));
    QCOMPARE(dm.protocolo(1)->Nome, QStringLiteral("RAMPA"));
    QCOMPARE(dm.estagios(1).size(), 2);
}

void TstDatabase::copiaDoBancoAbreComOsMesmosDados()
{
    QTemporaryDir dir;
    QTemporaryDir destino;
    TfrmDM dm(dir.path());
    QVERIFY(gravar(dm, 1, 20));
    const QString copia = destino.filePath(QStringLiteral("ventrix.db"));
    QVERIFY(dm.copiarBanco(copia));
    QVERIFY(!dm.copiarBanco(copia)); // never over an existing file
    TfrmDM outro(destino.path());
    QVERIFY(outro.TabelasAbertas);
    QCOMPARE(outro.amostras(1).size(), 20);
}

void TstDatabase::fecharEAbrirDeNovo()
{
    QTemporaryDir dir;
    MessagesRecorder rec;
    TfrmDM dm(dir.path());
    QVERIFY(gravar(dm, 1, 2));
    QVERIFY(dm.FecharTabelas());
    QVERIFY(!dm.TabelasAbertas);
    // The folder stays ours while closed (backup and restore work on the file).
    TfrmDM intruso(dir.path());
    QVERIFY(!intruso.TabelasAbertas);
    const QByteArray fechado = conteudo(dm.arquivoBanco());
    QVERIFY(!fechado.isEmpty());
    QVERIFY(dm.AbrirTabelas());
    QVERIFY(dm.avaliacao(1));
}

QTEST_GUILESS_MAIN(TstDatabase)
#include "tst_database.moc"
