// Backup archives and the restore that checks an archive whole before it replaces the database.
#include "backup/arquivos.h"
#include "fixture_backup.h"
#include "support/messages_recorder.h"

#include <QSqlDatabase>
#include <QStandardPaths>

using namespace Fixture;

namespace
{
// A valid archive of this program holding `banco` as its database member.
void arquivoCom(const QString &arquivo, const QByteArray &banco, int versao = 7000)
{
    escreverZip(arquivo, {{"BDVersao.dat", marcador(versao)}, {"ventrix.db", banco}});
}

// A SQLite database made by `sql` statements in a scratch folder, as bytes.
QByteArray bancoFeitoCom(const QStringList &sql)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("x.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("x"));
        db.setDatabaseName(arquivo);
        if (db.open())
            for (const QString &s : sql)
                QSqlQuery(db).exec(s);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("x"));
    return ler(arquivo);
}

QStringList membrosDe(const QString &arquivo)
{
    ArquivoZip::Leitor zip;
    QStringList r;
    if (zip.abrir(arquivo))
        for (const ArquivoZip::Membro &m : zip.membros())
            r << m.nome;
    return r;
}
} // namespace

class TstBackup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void backupRestauraCadaLinhaEApagaOQueVeioDepois();
    void backupSubstituiArquivoExistenteInteiro_data();
    void backupSubstituiArquivoExistenteInteiro();
    void backupRecusaCaminhoENomeInvalidos_data();
    void backupRecusaCaminhoENomeInvalidos();
    void backupNuncaGravaSobreOBanco();
    void regraDoNomeENomeProposto_data();
    void regraDoNomeENomeProposto();
    void versaoDoMarcador_data();
    void versaoDoMarcador();
    void nomesDeMembro_data();
    void nomesDeMembro();
    void arquivoRecusadoDeixaBancoIntacto_data();
    void arquivoRecusadoDeixaBancoIntacto();
    void diarioPendenteImpedeASubstituicao();
    void restauraNumaPastaSemBanco();

private:
    QString arquivo(const QString &nome) const { return m_trabalho->filePath(nome); }

    std::unique_ptr<QTemporaryDir> m_dados, m_trabalho;
    std::unique_ptr<TfrmDM> m_dm;
};

void TstBackup::init()
{
    m_dados = std::make_unique<QTemporaryDir>();
    m_trabalho = std::make_unique<QTemporaryDir>();
    m_dm = std::make_unique<TfrmDM>(m_dados->path());
    QVERIFY(m_dm->TabelasAbertas);
    preencher(*m_dm);
}

void TstBackup::cleanup()
{
    m_dm.reset();
    m_dados.reset();
    m_trabalho.reset();
}

void TstBackup::backupRestauraCadaLinhaEApagaOQueVeioDepois()
{
    const Conteudo antes = lerTabelas(m_dm->database().conexao());
    QCOMPARE(antes.value(QStringLiteral("avdados")).size(), 5);
    const QString zip = arquivo(QStringLiteral("dados.zip"));
    QList<int> progresso;
    const Backup::Resultado r =
        Backup::criarBackup(m_dm->arquivoBanco(), zip, [&](int p) { progresso << p; });
    QVERIFY2(r.ok(), qPrintable(r.erro));
    QCOMPARE(progresso.last(), 100);
    QVERIFY(std::is_sorted(progresso.begin(), progresso.end()));

    // Exactly the marker and the database; the marker as the program writes it.
    ArquivoZip::Leitor leitor;
    QVERIFY(leitor.abrir(zip));
    QCOMPARE(membrosDe(zip), (QStringList{"BDVersao.dat", "ventrix.db"}));
    QByteArray versao;
    QVERIFY(leitor.lerMembro(*leitor.membro(QStringLiteral("BDVersao.dat")), 100, &versao));
    QCOMPARE(versao, QByteArray("7000\r\n"));
    leitor.fechar();
    // Nothing of the work is left beside the archive or in the data folder.
    QCOMPARE(QDir(m_trabalho->path()).entryList(QDir::Files), QStringList{"dados.zip"});
    QVERIFY(QDir(m_dados->filePath(Backup::PastaTemporaria)).isEmpty());

    avaliacao(*m_dm, 3, 1, 1, 4);
    QCOMPARE(contar(m_dm->database().conexao(), QStringLiteral("avmestre")), 3);

    MessagesRecorder rec;
    const Backup::Resultado restaurado = Backup::restaurar(*m_dm, zip);
    QVERIFY2(restaurado.ok(), qPrintable(restaurado.erro));
    QVERIFY(m_dm->TabelasAbertas);
    QCOMPARE(lerTabelas(m_dm->database().conexao()), antes);
    QVERIFY(!m_dm->avaliacao(3));
    QVERIFY(rec.messages.isEmpty());
    QVERIFY(QDir(m_dados->filePath(Backup::PastaTemporaria)).isEmpty());
    // The restored database takes new work.
    avaliacao(*m_dm, 3, 2, 0, 1);
    QCOMPARE(m_dm->proximaAvaliacao(), 4);
}

void TstBackup::backupSubstituiArquivoExistenteInteiro_data()
{
    QTest::addColumn<bool>("zipAntigo");
    QTest::newRow("an older archive with other members") << true;
    QTest::newRow("a file that is no archive") << false;
}

void TstBackup::backupSubstituiArquivoExistenteInteiro()
{
    QFETCH(bool, zipAntigo);
    const QString zip = arquivo(QStringLiteral("ventrix.zip"));
    if (zipAntigo)
        escreverZip(zip, {{"velho.txt", "antes"}, {"BDVersao.dat", marcador(6002)}});
    else
        gravar(zip, "isto não é um zip");
    const Backup::Resultado r = Backup::criarBackup(m_dm->arquivoBanco(), zip);
    QVERIFY2(r.ok(), qPrintable(r.erro));
    QCOMPARE(membrosDe(zip), (QStringList{"BDVersao.dat", "ventrix.db"}));
    QCOMPARE(QDir(m_trabalho->path()).entryList(QDir::Files), QStringList{"ventrix.zip"});
}

void TstBackup::backupRecusaCaminhoENomeInvalidos_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("mensagem");
    const QString invalido =
        QStringLiteral("Nome de arquivo inválido!\nArquivo deve ter extensão .zip");
    const QString caminho = QStringLiteral("Caminho não encontrado ou inválido!");
    QTest::newRow("upper-case extension") << "dados.ZIP" << invalido;
    QTest::newRow("no extension") << "dados" << invalido;
    QTest::newRow("other extension") << "dados.db" << invalido;
    QTest::newRow("folder that does not exist") << "nao/existe/dados.zip" << caminho;
}

void TstBackup::backupRecusaCaminhoENomeInvalidos()
{
    QFETCH(QString, nome);
    QFETCH(QString, mensagem);
    const Backup::Resultado r = Backup::criarBackup(m_dm->arquivoBanco(), arquivo(nome));
    QCOMPARE(r.falha, Backup::Falha::Erro);
    QCOMPARE(r.erro, mensagem);
    QVERIFY(QDir(m_trabalho->path()).isEmpty());
}

void TstBackup::backupNuncaGravaSobreOBanco()
{
    // A name that keeps the ".zip" rule but leads to the database through a link.
    const QString link = arquivo(QStringLiteral("banco.zip"));
    QVERIFY(QFile::link(m_dm->arquivoBanco(), link));
    const QByteArray antes = hash(m_dm->arquivoBanco());
    const Backup::Resultado r = Backup::criarBackup(m_dm->arquivoBanco(), link);
    QCOMPARE(r.falha, Backup::Falha::Erro);
    QVERIFY2(r.erro.contains(QStringLiteral("banco de dados do programa")), qPrintable(r.erro));
    QCOMPARE(hash(m_dm->arquivoBanco()), antes);
    QVERIFY(QFileInfo(link).isSymLink());
}

void TstBackup::regraDoNomeENomeProposto_data()
{
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<bool>("valido");
    QTest::newRow("dados.zip") << "/tmp/dados.zip" << true;
    QTest::newRow("dados.ZIP") << "/tmp/dados.ZIP" << false;
    QTest::newRow("dados.zip.txt") << "/tmp/dados.zip.txt" << false;
    QTest::newRow("folder only") << "/tmp/" << false;
    QTest::newRow("empty") << "" << false;
}

void TstBackup::regraDoNomeENomeProposto()
{
    QFETCH(QString, caminho);
    QFETCH(bool, valido);
    QCOMPARE(Backup::nomeBackupValido(caminho), valido);
    QCOMPARE(Backup::nomeBackupProposto(QDate(2025, 3, 7)), QStringLiteral("Ventrix-070325.zip"));
}

void TstBackup::versaoDoMarcador_data()
{
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<int>("versao");
    QTest::newRow("earlier program, CR LF") << QByteArray("6002\r\n") << 6002;
    QTest::newRow("ours") << QByteArray("7000\r\n") << 7000;
    QTest::newRow("no line end") << QByteArray("6001") << 6001;
    QTest::newRow("first line only") << QByteArray("6500\r\n7000\r\n") << 6500;
    QTest::newRow("blanks around") << QByteArray("  6002 \r\n") << 6002;
    QTest::newRow("not a number") << QByteArray("versão 7\r\n") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("too big for a number") << QByteArray("99999999999999999999") << 0;
}

void TstBackup::versaoDoMarcador()
{
    QFETCH(QByteArray, conteudo);
    QFETCH(int, versao);
    QCOMPARE(Backup::versaoDoMarcador(conteudo), versao);
}

void TstBackup::nomesDeMembro_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("aceito");
    QTest::newRow("bare name") << "ventrix.db" << true;
    QTest::newRow("upper case") << "AVMESTRE.DB" << true;
    QTest::newRow("parent") << "../x" << false;
    QTest::newRow("only dots") << ".." << false;
    QTest::newRow("absolute") << "/tmp/x" << false;
    QTest::newRow("folder") << "pasta/ventrix.db" << false;
    QTest::newRow("folder entry") << "pasta/" << false;
    QTest::newRow("backslash") << "..\\x" << false;
    QTest::newRow("drive") << "C:x.db" << false;
    QTest::newRow("control character") << "a\nb" << false;
    QTest::newRow("empty") << "" << false;
}

void TstBackup::nomesDeMembro()
{
    QFETCH(QString, nome);
    QFETCH(bool, aceito);
    QCOMPARE(ArquivoZip::problemaNome(nome).isEmpty(), aceito);
}

void TstBackup::arquivoRecusadoDeixaBancoIntacto_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<int>("falha");
    const int versao = int(Backup::Falha::VersaoIncompativel);
    const int recusado = int(Backup::Falha::ArquivoRecusado);
    QTest::newRow("marker 6001") << "6001" << versao;
    QTest::newRow("no marker") << "sem marcador" << versao;
    QTest::newRow("marker of a newer layout") << "7001" << versao;
    QTest::newRow("truncated archive") << "truncado" << recusado;
    QTest::newRow("damaged database member") << "crc" << recusado;
    QTest::newRow("damaged database inside") << "integridade" << recusado;
    QTest::newRow("member that is no SQLite file") << "texto" << recusado;
    QTest::newRow("foreign SQLite file") << "alheio" << recusado;
    QTest::newRow("our id with a trigger added") << "gatilho" << recusado;
    QTest::newRow("our id with a table missing") << "sem tabela" << recusado;
    QTest::newRow("member ../x") << "../x" << recusado;
    QTest::newRow("member /tmp/x") << "/tmp/x" << recusado;
    QTest::newRow("member that is a link") << "link" << recusado;
    QTest::newRow("member of 2 GB declared size") << "2GB" << recusado;
    QTest::newRow("two database members") << "dois bancos" << recusado;
    QTest::newRow("no database member") << "sem banco" << recusado;
    QTest::newRow("same name twice") << "repetido" << recusado;
}

void TstBackup::arquivoRecusadoDeixaBancoIntacto()
{
    QFETCH(QString, caso);
    QFETCH(int, falha);
    // A sound archive of this database to derive the cases from.
    const QString bom = arquivo(QStringLiteral("bom.zip"));
    QVERIFY(Backup::criarBackup(m_dm->arquivoBanco(), bom).ok());
    ArquivoZip::Leitor leitor;
    QVERIFY(leitor.abrir(bom));
    QByteArray banco;
    QVERIFY(leitor.lerMembro(*leitor.membro(QStringLiteral("ventrix.db")), 1 << 26, &banco));
    leitor.fechar();
    const QByteArray id = QByteArray::number(BancoDados::IdAplicacao);

    const QString zip = arquivo(QStringLiteral("caso.zip"));
    if (caso == QStringLiteral("6001") || caso == QStringLiteral("7001")) {
        arquivoCom(zip, banco, caso.toInt());
    } else if (caso == QStringLiteral("sem marcador")) {
        escreverZip(zip, {{"ventrix.db", banco}});
    } else if (caso == QStringLiteral("truncado")) {
        gravar(zip, ler(bom).left(int(ler(bom).size() / 2)));
    } else if (caso == QStringLiteral("crc")) {
        QByteArray z = ler(bom);
        const qsizetype meio = z.indexOf("ventrix.db") + 200; // inside the packed database
        for (int i = 0; i < 64; ++i)
            z[meio + i] = char(z[meio + i] ^ 0x5A);
        gravar(zip, z);
    } else if (caso == QStringLiteral("integridade")) {
        QByteArray b = banco;
        // Page 2 onwards: scramble a table's pages; the header (and our id) stays.
        for (qsizetype i = 4096 + 8; i < b.size(); i += 7)
            b[i] = char(b[i] ^ 0xFF);
        arquivoCom(zip, b);
    } else if (caso == QStringLiteral("texto")) {
        arquivoCom(zip, "um texto qualquer, não um banco de dados");
    } else if (caso == QStringLiteral("alheio")) {
        arquivoCom(zip, bancoFeitoCom({"CREATE TABLE avaliados (x)"}));
    } else if (caso == QStringLiteral("gatilho") || caso == QStringLiteral("sem tabela")) {
        QStringList sql{"PRAGMA application_id = " + id, "PRAGMA user_version = 7000"};
        for (const Esquema::Tabela &t : Esquema::tabelas())
            if (caso != QStringLiteral("sem tabela") || t.nome != QStringLiteral("avdados"))
                sql << Esquema::sqlCriacao(t);
        if (caso == QStringLiteral("gatilho"))
            sql << "CREATE TRIGGER t AFTER INSERT ON avmestre BEGIN DELETE FROM avaliados; END";
        arquivoCom(zip, bancoFeitoCom(sql));
    } else if (caso == QStringLiteral("../x") || caso == QStringLiteral("/tmp/x")) {
        escreverZip(
            zip, {{"BDVersao.dat", marcador(7000)}, {"ventrix.db", banco}, {caso.toLatin1(), "x"}});
    } else if (caso == QStringLiteral("link")) {
        escreverZip(zip, {{"BDVersao.dat", marcador(7000)},
                          {"ventrix.db", banco},
                          {"atalho", "/etc/passwd", 0120777}});
    } else if (caso == QStringLiteral("2GB")) {
        escreverZip(zip, {{"ventrix.db", banco}, {"BDVersao.dat", marcador(7000)}});
        declararTamanho(zip, 0x80000000u);
    } else if (caso == QStringLiteral("dois bancos")) {
        escreverZip(zip,
                    {{"BDVersao.dat", marcador(7000)}, {"ventrix.db", banco}, {"outro.db", banco}});
    } else if (caso == QStringLiteral("sem banco")) {
        escreverZip(zip, {{"BDVersao.dat", marcador(7000)}, {"dados.db", banco}});
    } else if (caso == QStringLiteral("repetido")) {
        escreverZip(
            zip, {{"BDVersao.dat", marcador(7000)}, {"ventrix.db", banco}, {"VENTRIX.DB", banco}});
    }
    if (QTest::currentTestFailed())
        return;

    const QByteArray antes = hash(m_dm->arquivoBanco());
    const Conteudo linhas = lerTabelas(m_dm->database().conexao());
    MessagesRecorder rec;
    const Backup::Resultado r = Backup::restaurar(*m_dm, zip);
    QCOMPARE(int(r.falha), falha);
    QVERIFY(!r.erro.isEmpty());
    QVERIFY(m_dm->TabelasAbertas);
    QCOMPARE(hash(m_dm->arquivoBanco()), antes);
    QCOMPARE(lerTabelas(m_dm->database().conexao()), linhas);
    QVERIFY(rec.messages.isEmpty());
    // Nothing of the archive is left in the data folder.
    QCOMPARE(QDir(m_dados->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{BancoDados::NomeArquivo, BancoDados::NomeTrava}));
    QVERIFY(QDir(m_dados->filePath(Backup::PastaTemporaria)).isEmpty());
}

void TstBackup::diarioPendenteImpedeASubstituicao()
{
    const QString zip = arquivo(QStringLiteral("dados.zip"));
    QVERIFY(Backup::criarBackup(m_dm->arquivoBanco(), zip).ok());
    avaliacao(*m_dm, 3, 1, 1, 2);
    const QByteArray antes = hash(m_dm->arquivoBanco());
    // A write-ahead log beside the database (left by another SQLite program): the new file
    // would inherit it, so nothing is replaced.
    const QString wal = m_dm->arquivoBanco() + QStringLiteral("-wal");
    gravar(wal, QByteArray());
    const Backup::Resultado r = Backup::restaurar(*m_dm, zip);
    QCOMPARE(r.falha, Backup::Falha::Erro);
    QVERIFY(r.erro.contains(QStringLiteral("-wal")));
    QVERIFY(m_dm->TabelasAbertas);
    QVERIFY(QFile::remove(wal));
    QCOMPARE(hash(m_dm->arquivoBanco()), antes);
    QVERIFY(m_dm->avaliacao(3));
}

void TstBackup::restauraNumaPastaSemBanco()
{
    const QString zip = arquivo(QStringLiteral("dados.zip"));
    QVERIFY(Backup::criarBackup(m_dm->arquivoBanco(), zip).ok());
    const Conteudo antes = lerTabelas(m_dm->database().conexao());
    // A fresh machine: the program made an empty database; the backup replaces it.
    QTemporaryDir nova;
    TfrmDM outro(nova.path());
    QVERIFY(outro.TabelasAbertas);
    QCOMPARE(contar(outro.database().conexao(), QStringLiteral("avmestre")), 0);
    const Backup::Resultado r = Backup::restaurar(outro, zip);
    QVERIFY2(r.ok(), qPrintable(r.erro));
    QCOMPARE(lerTabelas(outro.database().conexao()), antes);
}

QTEST_GUILESS_MAIN(TstBackup)
#include "tst_backup.moc"
