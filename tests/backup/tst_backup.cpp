// Backup archives and the restore that checks an archive whole before it replaces the database.
#include "backup/arquivos.h"
#include "fixture_backup.h"
#include "support/messages_recorder.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <sys/time.h>

using namespace Fixture;

namespace
{
// A valid archive of this program holding `banco` as its database member.
void arquivoCom(const QString &arquivo, const QByteArray &banco, int versao = 7000)
{
    // The marker goes in first and the database second, the order a backup of the program has, so
    // a test can swap a made-up database in and still have an archive the restore reads. The
    // default version is the one the restore accepts: rows 6001 and 7001 of
    // arquivoRecusadoDeixaBancoIntacto pass other values and are refused as VersaoIncompativel.
    escreverZip(arquivo, {{"BDVersao.dat", marcador(versao)}, {"ventrix.db", banco}});
}

// A SQLite database made by `sql` statements in a scratch folder, as bytes.
QByteArray bancoFeitoCom(const QStringList &sql)
{
    // The scratch folder is deleted when the function returns, but only after ler has copied the
    // file's bytes into the return value.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("x.db"));
    {
        // The connection name is fixed, so two calls must not overlap. The name is removed at the
        // end of each call, which lets the next call add it again.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("x"));
        db.setDatabaseName(arquivo);
        // If the file does not open, no statement runs and the function returns whatever bytes the
        // path holds. A failing statement is skipped without a report, so the caller learns of it
        // only from what the restore then does with the result.
        if (db.open())
            for (const QString &s : sql)
                QSqlQuery(db).exec(s);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("x"));
    return ler(arquivo);
}

// Bytes of the files under `pasta`, its subfolders included.
qint64 bytesEm(const QString &pasta)
{
    qint64 total = 0;
    // Hidden files are counted and subfolders are walked, so everything a restore or backup leaves
    // in its work folder adds to the total.
    QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += it.nextFileInfo().size();
    return total;
}

// An archive whose "ventrix.db" declares `declarado` bytes and is packed in about `comprimido`
// bytes: deflate stored blocks holding `inicio` and zeros, cut off where the packed data ends (no
// test writes a database of more than a gigabyte). The database member comes first, the marker
// after it.
void arquivoDeclarando(const QString &arquivo, const QByteArray &inicio, qint64 comprimido,
                       quint32 declarado)
{
    // The database bytes are followed by zeros up to `comprimido` bytes, so `comprimido` must be
    // at least `inicio.size()`. The one caller passes 4 MiB with a small test database.
    QByteArray conteudo = inicio;
    conteudo.append(QByteArray(comprimido - inicio.size(), '\0'));
    QByteArray fluxo;
    // A deflate stored block has a 16-bit length field, so it holds at most 65535 bytes. For 4 MiB
    // (4194304 bytes) the loop makes 65 blocks: 64 full ones and a last one of 64 bytes. Each
    // block adds 5 header bytes, so the stream is 4194629 bytes long.
    for (qsizetype i = 0; i < conteudo.size(); i += 65535) {
        const QByteArray bloco = conteudo.mid(i, 65535);
        // No block has the final bit set, so the stream never ends. Inflating it runs out of input
        // long before the declared size is reached.
        fluxo.append('\0'); // a stored block, not the last one
        char tamanhos[4];
        // LEN and then NLEN, its ones' complement, both little-endian, as a stored block header
        // requires.
        qToLittleEndian<quint16>(quint16(bloco.size()), tamanhos);
        qToLittleEndian<quint16>(quint16(~bloco.size()), tamanhos + 2);
        fluxo.append(tamanhos, 4);
        fluxo.append(bloco);
    }
    int codigo = 0;
    // ZIP_TRUNCATE starts from an empty archive even if a file already exists at the path.
    zip_t *z = zip_open(QFile::encodeName(arquivo).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo);
    // A failing QVERIFY returns only from this helper. The caller has to check
    // QTest::currentTestFailed before it goes on.
    QVERIFY(z);
    const QByteArray versao = marcador(7000);
    // With freep 0, libzip does not take ownership of the buffer. libzip reads its sources during
    // zip_close, so `fluxo` and `versao` must live until then, and both are locals that outlast
    // the call.
    zip_source_t *banco = zip_source_buffer(z, fluxo.constData(), fluxo.size(), 0);
    const zip_int64_t i = zip_file_add(z, "ventrix.db", banco, ZIP_FL_ENC_UTF_8);
    QVERIFY(i >= 0);
    // Storing keeps `fluxo` exactly as built. The header edit below then relabels these bytes as
    // deflate data, so a reader inflates the hand-made blocks.
    QCOMPARE(zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0), 0);
    QVERIFY(zip_file_add(z, "BDVersao.dat",
                         zip_source_buffer(z, versao.constData(), versao.size(), 0),
                         ZIP_FL_ENC_UTF_8) >= 0);
    // The handle stays valid when zip_close fails, so its error text can still be read here.
    QVERIFY2(zip_close(z) == 0, zip_strerror(z));
    // The stored bytes become a deflate stream: method 8 in both headers.
    QByteArray bytes = ler(arquivo);
    // The database member was added first, so the first local header and the first central
    // directory entry in the file both belong to it, and the marker's headers are left alone.
    const qsizetype l = bytes.indexOf(QByteArray("PK\x03\x04", 4));
    const qsizetype c = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    QVERIFY(l >= 0 && c >= 0);
    // The compression method sits at offset 8 in a local file header and at offset 10 in a central
    // directory entry. The value 8 means deflate. The CRC and the sizes libzip wrote still
    // describe the stored bytes until declararTamanho sets the declared size.
    qToLittleEndian<quint16>(8, bytes.data() + l + 8);
    qToLittleEndian<quint16>(8, bytes.data() + c + 10);
    gravar(arquivo, bytes);
    declararTamanho(arquivo, declarado);
}

// Member names in the order the Leitor lists them, or an empty list if the archive does not open.
// The tests compare against ordered lists, so the order matters.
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

// Every test starts from a fresh data folder and a fresh work folder, with a TfrmDM opened on the
// data folder and filled by preencher. Each test with a _data partner runs once per row of that
// partner.
class TstBackup : public QObject
{
    Q_OBJECT
private slots:
    // Test mode makes QStandardPaths point at test-only locations, so any lookup the code under
    // test makes stays away from the user's own folders.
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
    void regraDeDescompactacao_data();
    void regraDeDescompactacao();
    void membroDeMaisDeUmGiBLimitadoPeloDisco_data();
    void membroDeMaisDeUmGiBLimitadoPeloDisco();
    void membroQueNaoEhBancoRecusadoAntesDeGravar_data();
    void membroQueNaoEhBancoRecusadoAntesDeGravar();
    void backupAvisaQuandoARestauracaoRecusaria_data();
    void backupAvisaQuandoARestauracaoRecusaria();
    void sobrasDeProcessosEncerradosRemovidas();
    void arquivoRefeitoAPartirDaPasta_data();
    void arquivoRefeitoAPartirDaPasta();
    void motivosDaBibliotecaZipEmPortugues_data();
    void motivosDaBibliotecaZipEmPortugues();

private:
    // The path is not checked or created. A name such as "nao/existe/dados.zip" points into
    // folders that do not exist, which one test needs.
    QString arquivo(const QString &nome) const { return m_trabalho->filePath(nome); }

    // The database and Backup::PastaTemporaria live in m_dados, and the archives live in
    // m_trabalho. Because they are kept apart, a test can assert on exactly what each folder
    // holds.
    std::unique_ptr<QTemporaryDir> m_dados, m_trabalho;
    std::unique_ptr<TfrmDM> m_dm;
};

void TstBackup::init()
{
    m_dados = std::make_unique<QTemporaryDir>();
    m_trabalho = std::make_unique<QTemporaryDir>();
    // The TfrmDM is built after both folders exist, because it opens its database inside m_dados.
    m_dm = std::make_unique<TfrmDM>(m_dados->path());
    QVERIFY(m_dm->TabelasAbertas);
    preencher(*m_dm);
}

void TstBackup::cleanup()
{
    // The database object is released before its folder is deleted, so no open file stays under a
    // folder that is being removed.
    m_dm.reset();
    m_dados.reset();
    m_trabalho.reset();
}

void TstBackup::backupRestauraCadaLinhaEApagaOQueVeioDepois()
{
    const Conteudo antes = lerTabelas(m_dm->database().conexao());
    // preencher leaves five rows in avdados, and the restore below must bring back exactly these.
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
    // Exactly two members, listed in this order.
    QCOMPARE(membrosDe(zip), (QStringList{"BDVersao.dat", "ventrix.db"}));
    QByteArray versao;
    // A limit of 100 bytes is enough for the marker.
    QVERIFY(leitor.lerMembro(*leitor.membro(QStringLiteral("BDVersao.dat")), 100, &versao));
    QCOMPARE(versao, QByteArray("7000\r\n"));
    // The reader is closed before the folders are inspected and the archive is restored.
    leitor.fechar();
    // Nothing of the work is left beside the archive or in the data folder.
    QCOMPARE(QDir(m_trabalho->path()).entryList(QDir::Files), QStringList{"dados.zip"});
    QVERIFY(QDir(m_dados->filePath(Backup::PastaTemporaria)).isEmpty());

    avaliacao(*m_dm, 3, 1, 1, 4);
    QCOMPARE(contar(m_dm->database().conexao(), QStringLiteral("avmestre")), 3);

    // The recorder collects any messages raised during the restore. A successful restore must
    // raise none.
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
    // Numbering goes on from the restored data: once record 3 is added again, the next one
    // proposed is 4.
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
    // Two kinds of file stand at the target: an archive with a member the new backup does not
    // have, and a file that is not a zip at all. In both cases the result must hold only the new
    // members, not members merged with the old ones.
    if (zipAntigo)
        escreverZip(zip, {{"velho.txt", "antes"}, {"BDVersao.dat", marcador(6002)}});
    else
        gravar(zip, "isto não é um zip");
    const Backup::Resultado r = Backup::criarBackup(m_dm->arquivoBanco(), zip);
    QVERIFY2(r.ok(), qPrintable(r.erro));
    QCOMPARE(membrosDe(zip), (QStringList{"BDVersao.dat", "ventrix.db"}));
    // The backup leaves no temporary file beside the archive.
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
    // The folder does not exist, so the path is refused. It must not be created, as the empty work
    // folder checked below shows.
    QTest::newRow("folder that does not exist") << "nao/existe/dados.zip" << caminho;
}

void TstBackup::backupRecusaCaminhoENomeInvalidos()
{
    QFETCH(QString, nome);
    QFETCH(QString, mensagem);
    const Backup::Resultado r = Backup::criarBackup(m_dm->arquivoBanco(), arquivo(nome));
    QCOMPARE(r.falha, Backup::Falha::Erro);
    QCOMPARE(r.erro, mensagem);
    // The refusal comes before anything is written, so the work folder stays empty.
    QVERIFY(QDir(m_trabalho->path()).isEmpty());
}

void TstBackup::backupNuncaGravaSobreOBanco()
{
    // A name that keeps the ".zip" rule but leads to the database through a link.
    const QString link = arquivo(QStringLiteral("banco.zip"));
    // The link's name passes the ".zip" rule, so only a check of where the path really leads can
    // refuse it.
    QVERIFY(QFile::link(m_dm->arquivoBanco(), link));
    const QByteArray antes = hash(m_dm->arquivoBanco());
    const Backup::Resultado r = Backup::criarBackup(m_dm->arquivoBanco(), link);
    QCOMPARE(r.falha, Backup::Falha::Erro);
    QVERIFY2(r.erro.contains(QStringLiteral("banco de dados do programa")), qPrintable(r.erro));
    QCOMPARE(hash(m_dm->arquivoBanco()), antes);
    // The link is neither replaced by a file nor followed, and the database hash is unchanged.
    QVERIFY(QFileInfo(link).isSymLink());
}

void TstBackup::regraDoNomeENomeProposto_data()
{
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<bool>("valido");
    // Only a lowercase ".zip" at the very end makes a valid name. A folder path with no file name,
    // or an empty string, is refused.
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
    // The proposed name does not depend on the row. Its date part is the day, then the month, then
    // the last two digits of the year, each in two digits.
    QCOMPARE(Backup::nomeBackupProposto(QDate(2025, 3, 7)), QStringLiteral("Ventrix-070325.zip"));
}

void TstBackup::versaoDoMarcador_data()
{
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<int>("versao");
    // The version is read from the first line only, with spaces and line ends trimmed.
    QTest::newRow("earlier program, CR LF") << QByteArray("6002\r\n") << 6002;
    QTest::newRow("ours") << QByteArray("7000\r\n") << 7000;
    QTest::newRow("no line end") << QByteArray("6001") << 6001;
    QTest::newRow("first line only") << QByteArray("6500\r\n7000\r\n") << 6500;
    QTest::newRow("blanks around") << QByteArray("  6002 \r\n") << 6002;
    // Text that is not a number, an empty marker, and a number too big to store all give 0, which
    // no accepted version equals.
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
    // Letter case does not matter, but any path part does: separators of either kind, a drive
    // prefix, or a lone ".." make a name unacceptable, and so do control characters and an empty
    // name.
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
    // An empty reason means the name is accepted.
    QCOMPARE(ArquivoZip::problemaNome(nome).isEmpty(), aceito);
}

void TstBackup::arquivoRecusadoDeixaBancoIntacto_data()
{
    QTest::addColumn<QString>("caso");
    QTest::addColumn<int>("falha");
    const int versao = int(Backup::Falha::VersaoIncompativel);
    const int recusado = int(Backup::Falha::ArquivoRecusado);
    // Only a missing marker or a marker with another version gives VersaoIncompativel. Every other
    // row is a damaged or unexpected archive and expects ArquivoRecusado.
    QTest::newRow("marker 6001") << "6001" << versao;
    QTest::newRow("no marker") << "sem marcador" << versao;
    QTest::newRow("marker of a newer layout") << "7001" << versao;
    QTest::newRow("truncated archive") << "truncado" << recusado;
    QTest::newRow("damaged database member") << "crc" << recusado;
    QTest::newRow("damaged database inside") << "integridade" << recusado;
    QTest::newRow("member that is no SQLite file") << "texto" << recusado;
    QTest::newRow("foreign SQLite file") << "alheio" << recusado;
    QTest::newRow("our id with a trigger added") << "gatilho" << recusado;
    QTest::newRow("our id with an index whose expression overflows") << "indice" << recusado;
    QTest::newRow("our id with a partial unique index") << "indice unico" << recusado;
    QTest::newRow("our id with a view") << "visao" << recusado;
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
    // The read is capped at 64 MiB (1 << 26 bytes), far above the size of the test database.
    QVERIFY(leitor.lerMembro(*leitor.membro(QStringLiteral("ventrix.db")), 1 << 26, &banco));
    leitor.fechar();
    const QByteArray id = QByteArray::number(BancoDados::IdAplicacao);

    const QString zip = arquivo(QStringLiteral("caso.zip"));
    if (caso == QStringLiteral("6001") || caso == QStringLiteral("7001")) {
        arquivoCom(zip, banco, caso.toInt());
    } else if (caso == QStringLiteral("sem marcador")) {
        escreverZip(zip, {{"ventrix.db", banco}});
    } else if (caso == QStringLiteral("truncado")) {
        // Cutting the archive in half drops its central directory, which sits at the end of the
        // file.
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
        // The version and the application id are left intact, so only an integrity check of the
        // database finds the damage.
        arquivoCom(zip, b);
    } else if (caso == QStringLiteral("texto")) {
        arquivoCom(zip, "um texto qualquer, não um banco de dados");
    } else if (caso == QStringLiteral("alheio")) {
        // A table with one of our names, but the database lacks our application id.
        arquivoCom(zip, bancoFeitoCom({"CREATE TABLE avaliados (x)"}));
    } else if (caso == QStringLiteral("gatilho") || caso == QStringLiteral("sem tabela") ||
               caso.startsWith(QStringLiteral("indice")) || caso == QStringLiteral("visao")) {
        // These databases carry our application id and version and the program's whole schema,
        // built by Esquema, but differ by one object. "sem tabela" leaves out avdados, and the
        // other cases each add a trigger, an index or a view that the program's schema does not
        // have.
        QStringList sql{"PRAGMA application_id = " + id, "PRAGMA user_version = 7000"};
        for (const Esquema::Tabela &t : Esquema::tabelas())
            if (caso != QStringLiteral("sem tabela") || t.nome != QStringLiteral("avdados"))
                sql << Esquema::sqlCriacao(t);
        if (caso == QStringLiteral("gatilho"))
            sql << "CREATE TRIGGER t AFTER INSERT ON avmestre BEGIN DELETE FROM avaliados; END";
        if (caso == QStringLiteral("indice")) // every later save would fail
            sql << "CREATE INDEX zz ON avmestre(CASE WHEN Avaliacao > 2 THEN "
                   "abs(-9223372036854775807-1) ELSE 0 END)";
        if (caso == QStringLiteral("indice unico"))
            sql << "CREATE UNIQUE INDEX u ON avaliados(Sexo) WHERE Avaliado > 0";
        if (caso == QStringLiteral("visao"))
            sql << "CREATE VIEW v AS SELECT * FROM avaliados";
        arquivoCom(zip, bancoFeitoCom(sql));
    } else if (caso == QStringLiteral("../x") || caso == QStringLiteral("/tmp/x")) {
        // A third member whose name is one of the row's unsafe paths, "../x" or "/tmp/x".
        escreverZip(
            zip, {{"BDVersao.dat", marcador(7000)}, {"ventrix.db", banco}, {caso.toLatin1(), "x"}});
    } else if (caso == QStringLiteral("link")) {
        escreverZip(zip, {{"BDVersao.dat", marcador(7000)},
                          {"ventrix.db", banco},
                          {"atalho", "/etc/passwd", 0120777}});
    } else if (caso == QStringLiteral("2GB")) {
        escreverZip(zip, {{"ventrix.db", banco}, {"BDVersao.dat", marcador(7000)}});
        // 0x80000000 is 2147483648 bytes, 2 GiB, declared for a member that really holds the small
        // test database.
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
    // A QVERIFY that failed inside a helper only returned from that helper, so the test stops
    // here.
    if (QTest::currentTestFailed())
        return;

    // A hash of the database file and a read of every table let the checks below find any change,
    // whether to the bytes on disk or to the data seen through the open connection.
    const QByteArray antes = hash(m_dm->arquivoBanco());
    const Conteudo linhas = lerTabelas(m_dm->database().conexao());
    MessagesRecorder rec;
    const Backup::Resultado r = Backup::restaurar(*m_dm, zip);
    QCOMPARE(int(r.falha), falha);
    QVERIFY(!r.erro.isEmpty());
    // A refused archive is refused again: the reason says a retry will not help.
    if (r.falha == Backup::Falha::ArquivoRecusado)
        QVERIFY2(r.erro.endsWith(Backup::Mensagem::SemNovaTentativa), qPrintable(r.erro));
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
    // The record is added after the backup, so the hash taken next only matches if the restore
    // left the file alone.
    avaliacao(*m_dm, 3, 1, 1, 2);
    const QByteArray antes = hash(m_dm->arquivoBanco());
    // A write-ahead log beside the database (left by another SQLite program): the new file
    // would inherit it, so nothing is replaced.
    const QString wal = m_dm->arquivoBanco() + QStringLiteral("-wal");
    // An empty file is enough, because only its presence beside the database matters.
    gravar(wal, QByteArray());
    const Backup::Resultado r = Backup::restaurar(*m_dm, zip);
    QCOMPARE(r.falha, Backup::Falha::Erro);
    // The message names the file that blocks the restore.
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
    // A second TfrmDM on its own empty folder, open at the same time as m_dm.
    TfrmDM outro(nova.path());
    QVERIFY(outro.TabelasAbertas);
    QCOMPARE(contar(outro.database().conexao(), QStringLiteral("avmestre")), 0);
    const Backup::Resultado r = Backup::restaurar(outro, zip);
    QVERIFY2(r.ok(), qPrintable(r.erro));
    // The restore replaces the empty database with the full one and reports no failure.
    QCOMPARE(lerTabelas(outro.database().conexao()), antes);
}

void TstBackup::regraDeDescompactacao_data()
{
    QTest::addColumn<qint64>("tamanho");
    QTest::addColumn<qint64>("comprimido");
    QTest::addColumn<qint64>("livre");
    QTest::addColumn<bool>("aceito");
    const qint64 MiB = qint64(1) << 20, GiB = qint64(1) << 30;
    // A lab's database of some years: 2.07 GB packed about 27 to one.
    QTest::newRow("2 GB database, disk with room")
        << qint64(2070000000) << qint64(76000000) << 10 * GiB << true;
    QTest::newRow("2 GB database, disk without room")
        << qint64(2070000000) << qint64(76000000) << 2 * GiB << false;
    // 1 GiB plus 10 MiB free is refused and 1 GiB plus 64 MiB is accepted, so the room required
    // beyond the file size is more than 10 MiB and at most 64 MiB.
    QTest::newRow("room for the file but not the margin")
        << GiB << 40 * MiB << GiB + 10 * MiB << false;
    QTest::newRow("room for the file and the margin") << GiB << 40 * MiB << GiB + 64 * MiB << true;
    // A GiB over a MiB is 1024 to one and is refused, while 400 to one is accepted, so the ratio
    // limit lies between those two.
    QTest::newRow("1 GiB of zeros packed a thousand to one") << GiB << MiB << 100 * GiB << false;
    QTest::newRow("packed 400 to one") << 400 * MiB << MiB << 100 * GiB << true;
    QTest::newRow("small member packed far more") << 32 * 1024LL << 100LL << 100 * GiB << true;
    // A disk that does not tell its free space restores; the ratio rule still holds there.
    QTest::newRow("free space unknown") << MiB << MiB / 2 << -1LL << true;
    QTest::newRow("free space unknown, packed a thousand to one") << GiB << MiB << -1LL << false;
}

void TstBackup::regraDeDescompactacao()
{
    QFETCH(qint64, tamanho);
    QFETCH(qint64, comprimido);
    QFETCH(qint64, livre);
    QFETCH(bool, aceito);
    const QString problema =
        Backup::problemaMembro(QStringLiteral("ventrix.db"), tamanho, comprimido, livre);
    QVERIFY2(problema.isEmpty() == aceito, qPrintable(problema));
}

void TstBackup::membroDeMaisDeUmGiBLimitadoPeloDisco_data()
{
    QTest::addColumn<qint64>("livre");
    QTest::addColumn<bool>("descompacta");
    const qint64 GiB = qint64(1) << 30;
    QTest::newRow("disk with room: unpacked until its bytes end") << 100 * GiB << true;
    QTest::newRow("disk without room: refused before a byte is written") << GiB << false;
}

void TstBackup::membroDeMaisDeUmGiBLimitadoPeloDisco()
{
    QFETCH(qint64, livre);
    QFETCH(bool, descompacta);
    const QString zip = arquivo(QStringLiteral("grande.zip"));
    const QByteArray banco = ler(m_dm->arquivoBanco());
    // 1.25 GiB declared in 4 MiB: 320 to one, within the packing ratio of the rule.
    arquivoDeclarando(zip, banco, 4 << 20, 0x50000000u);
    // arquivoDeclarando reports its failures only through QTest, so the test checks here before it
    // goes on.
    if (QTest::currentTestFailed())
        return;
    const QByteArray antes = hash(m_dm->arquivoBanco());
    const QString temp = m_dados->filePath(Backup::PastaTemporaria);
    qint64 maximo = 0;
    // A Restauracao is driven directly so its free-space query can be replaced. `pastaPedida`
    // records which folder the query asked about, so the test can check that it was the data
    // folder.
    Backup::Restauracao r(m_dm->pastaDados());
    QString pastaPedida;
    r.definirEspacoLivre([&](const QString &pasta) {
        pastaPedida = pasta;
        return livre;
    });
    const Backup::Resultado preparado =
        r.preparar(zip, [&](int) { maximo = std::max(maximo, bytesEm(temp)); });
    QVERIFY(!preparado.ok());
    QCOMPARE(pastaPedida, m_dm->pastaDados());
    // With room on the disk, the member is unpacked until the blocks run out, then refused as
    // damaged or as shorter than declared. Without room, it is refused before a byte is written.
    if (descompacta) {
        // Accepted by its size: unpacked until the packed data ended, then refused as damaged.
        QCOMPARE(preparado.falha, Backup::Falha::ArquivoRecusado);
        QVERIFY2(maximo > 0, qPrintable(preparado.erro));
        QVERIFY2(preparado.erro.contains(QStringLiteral("danificado")) ||
                     preparado.erro.contains(QStringLiteral("menos dados")),
                 qPrintable(preparado.erro));
    } else {
        QCOMPARE(preparado.falha, Backup::Falha::Erro);
        QVERIFY2(preparado.erro.contains(QStringLiteral("espaço livre")),
                 qPrintable(preparado.erro));
        QCOMPARE(maximo, 0);
    }
    // In either case the work folder is empty afterwards.
    QCOMPARE(bytesEm(temp), 0);
    QCOMPARE(hash(m_dm->arquivoBanco()), antes);
}

void TstBackup::membroQueNaoEhBancoRecusadoAntesDeGravar_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("64 MiB of zeros") << "zeros";
    QTest::newRow("SQLite header, then 64 MiB of zeros") << "cabecalho e zeros";
    QTest::newRow("2 MiB of bytes without the SQLite header") << "sem cabecalho";
    QTest::newRow("fewer bytes than the SQLite header") << "curto";
}

void TstBackup::membroQueNaoEhBancoRecusadoAntesDeGravar()
{
    QFETCH(QString, caso);
    QByteArray membro;
    if (caso == QStringLiteral("zeros")) {
        // Each of these members packs very well or lacks a valid SQLite header. The restore must
        // refuse it from its start alone, so nothing of it is unpacked to disk.
        membro = QByteArray(64 << 20, '\0');
    } else if (caso == QStringLiteral("cabecalho e zeros")) {
        membro = ler(m_dm->arquivoBanco()) + QByteArray(64 << 20, '\0');
    } else if (caso == QStringLiteral("sem cabecalho")) {
        membro.resize(2 << 20);
        // The bytes come from a linear congruential generator with a fixed seed, so every run gets
        // the same bytes and none of them forms the SQLite header.
        quint32 x = 12345;
        for (char &c : membro) {
            x = x * 1664525u + 1013904223u;
            c = char(x >> 24);
        }
    } else {
        // Nine bytes, shorter than the 16-byte SQLite header string.
        membro = "SQLite fo";
    }
    const QString zip = arquivo(QStringLiteral("bomba.zip"));
    arquivoCom(zip, membro);
    // The member's bytes are freed before the restore runs, since the archive now holds them.
    membro.clear();
    const QByteArray antes = hash(m_dm->arquivoBanco());
    const QString temp = m_dados->filePath(Backup::PastaTemporaria);
    qint64 maximo = 0;
    const Backup::Resultado r =
        Backup::restaurar(*m_dm, zip, [&](int) { maximo = std::max(maximo, bytesEm(temp)); });
    QCOMPARE(r.falha, Backup::Falha::ArquivoRecusado);
    QVERIFY2(r.erro.endsWith(Backup::Mensagem::SemNovaTentativa), qPrintable(r.erro));
    // No progress report ever saw a byte of the member in the work folder.
    QCOMPARE(maximo, 0); // nothing of the member was written out
    QCOMPARE(bytesEm(temp), 0);
    QCOMPARE(hash(m_dm->arquivoBanco()), antes);
}

void TstBackup::backupAvisaQuandoARestauracaoRecusaria_data()
{
    QTest::addColumn<qint64>("livre");
    QTest::addColumn<bool>("avisa");
    // 100 GiB free.
    QTest::newRow("disk with room") << (qint64(100) << 30) << false;
    QTest::newRow("disk nearly full") << qint64(0) << true;
    // A disk that does not tell its free space restores (the ratio rule bounds it): no warning.
    QTest::newRow("free space unknown") << qint64(-1) << false;
}

void TstBackup::backupAvisaQuandoARestauracaoRecusaria()
{
    QFETCH(qint64, livre);
    QFETCH(bool, avisa);
    const QString zip = arquivo(QStringLiteral("dados.zip"));
    QString pastaPedida;
    const Backup::Resultado r =
        Backup::criarBackup(m_dm->arquivoBanco(), zip, {}, [&](const QString &pasta) {
            pastaPedida = pasta;
            return livre;
        });
    QVERIFY2(r.ok(), qPrintable(r.erro));
    // Canonical forms are compared, so a folder reached through a link still matches.
    QCOMPARE(QFileInfo(pastaPedida).canonicalFilePath(),
             QFileInfo(m_dados->path()).canonicalFilePath());
    QVERIFY(QFileInfo(zip).isFile()); // written all the same: another disk may restore it
    // A warning appears only when a restore of this archive would be refused for lack of space.
    QCOMPARE(!r.aviso.isEmpty(), avisa);
    if (avisa)
        QVERIFY2(r.aviso.contains(QStringLiteral("espaço livre")), qPrintable(r.aviso));
}

void TstBackup::sobrasDeProcessosEncerradosRemovidas()
{
    // The work folder of a running backup carries its process id.
    const QString temp = m_dados->filePath(Backup::PastaTemporaria);
    QStringList emCurso;
    // The progress report at 30 comes while the backup is running, so its work folder exists at
    // that moment.
    QVERIFY(Backup::criarBackup(m_dm->arquivoBanco(), arquivo(QStringLiteral("d.zip")), [&](int p) {
                if (p == 30)
                    emCurso = QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            }).ok());
    QCOMPARE(emCurso.size(), 1);
    QVERIFY2(emCurso.first().startsWith(
                 QStringLiteral("backup-%1-").arg(QCoreApplication::applicationPid())),
             qPrintable(emCurso.first()));

    // A process that has ended.
    QProcess p;
    // A QTest program given -functions lists its test functions and exits. Running this same
    // binary that way gives the id of a process that has surely ended.
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-functions")});
    QVERIFY(p.waitForStarted());
    const qint64 morto = p.processId();
    QVERIFY(p.waitForFinished());
    const qint64 vivo = QCoreApplication::applicationPid();
    // Makes a folder under the work area holding a 4096-byte file, ventrix.db unless another name
    // is given.
    auto pasta = [&](const QString &nome, const QString &arquivo = QStringLiteral("ventrix.db")) {
        QVERIFY(QDir(temp).mkpath(nome));
        gravar(QDir(temp).filePath(nome + QLatin1Char('/') + arquivo), QByteArray(4096, 'x'));
    };
    const QString mortoBackup = QStringLiteral("backup-%1-aB3dE9").arg(morto);
    const QString mortoRestauracao = QStringLiteral("restauracao-%1-Zz0Yy1").arg(morto);
    const QString vivoBackup = QStringLiteral("backup-%1-Qwe123").arg(vivo);
    const QString anterior = QStringLiteral("restauracao-%1-Kept00").arg(morto);
    pasta(mortoBackup);
    pasta(mortoRestauracao);
    // A subfolder inside a folder that must go, so the removal has to descend into folders.
    QVERIFY(QDir(temp).mkpath(mortoRestauracao + QStringLiteral("/paradox")));
    pasta(vivoBackup);
    pasta(anterior, QStringLiteral("anterior.db")); // the only copy of a database
    // Names without the backup or restauracao pattern stay even though they hold a database file.
    pasta(QStringLiteral("fotos"));
    pasta(QStringLiteral("backup-antigo"));
    // Work folders of an earlier version (no process id): one left two days ago goes, one of
    // the last hour stays.
    const QString abandonada = QStringLiteral("backup-Ab12Cd");
    pasta(abandonada);
    pasta(QStringLiteral("restauracao-Ef34Gh"));
    const QByteArray caminhoAbandonada = QFile::encodeName(QDir(temp).filePath(abandonada));
    // utimes sets both the access time and the modification time two days back. restauracao-Ef34Gh
    // keeps its current times and must stay.
    const struct timeval doisDias[2] = {{::time(nullptr) - 2 * 86400, 0},
                                        {::time(nullptr) - 2 * 86400, 0}};
    QCOMPARE(::utimes(caminhoAbandonada.constData(), doisDias), 0);
    // A plain file, not a folder, that is named like a work folder of an ended process, and it
    // must stay.
    gravar(QDir(temp).filePath(QStringLiteral("backup-%1-arqvo1").arg(morto)), "x");
    // A link named as ours to a folder elsewhere: the folder is never entered.
    QTemporaryDir fora;
    gravar(fora.filePath(QStringLiteral("ventrix.db")), "x");
    const QString link = QStringLiteral("backup-%1-Link00").arg(morto);
    QVERIFY(QFile::link(fora.path(), QDir(temp).filePath(link)));

    // Of all the entries, only the backup and restore folders of the ended process and the
    // two-day-old folder without a process id are removed.
    Backup::limparTemporarios(m_dados->path());
    QStringList ficaram = QDir(temp).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    QStringList esperado{vivoBackup,
                         anterior,
                         QStringLiteral("fotos"),
                         QStringLiteral("backup-antigo"),
                         QStringLiteral("restauracao-Ef34Gh"),
                         QStringLiteral("backup-%1-arqvo1").arg(morto),
                         link};
    esperado.sort();
    QCOMPARE(ficaram, esperado);
    // The file inside the folder the link points to is still there, so the cleanup removed neither
    // the link's target nor anything in it.
    QVERIFY(QFileInfo::exists(fora.filePath(QStringLiteral("ventrix.db"))));
    QVERIFY(QFileInfo::exists(m_dm->arquivoBanco()));
}

void TstBackup::arquivoRefeitoAPartirDaPasta_data()
{
    QTest::addColumn<QStringList>("nomes"); // the marker's and the database's, then others
    QTest::addColumn<bool>("aceito");
    QTest::newRow("members in one folder")
        << QStringList{"Ventrix-131226/BDVersao.dat", "Ventrix-131226/ventrix.db"} << true;
    QTest::newRow("members in one folder with its own entry")
        << QStringList{"Ventrix-131226/BDVersao.dat", "Ventrix-131226/ventrix.db",
                       "Ventrix-131226/"}
        << true;
    QTest::newRow("folder with another file too")
        << QStringList{"V/BDVersao.dat", "V/ventrix.db", "V/leiame.txt"} << false;
    QTest::newRow("two folders") << QStringList{"A/BDVersao.dat", "B/ventrix.db"} << false;
    QTest::newRow("a folder inside the folder")
        << QStringList{"V/BDVersao.dat", "V/dentro/ventrix.db"} << false;
    QTest::newRow("marker outside the folder")
        << QStringList{"BDVersao.dat", "V/ventrix.db"} << false;
    QTest::newRow("folder ..") << QStringList{"../BDVersao.dat", "../ventrix.db"} << false;
}

void TstBackup::arquivoRefeitoAPartirDaPasta()
{
    QFETCH(QStringList, nomes);
    QFETCH(bool, aceito);
    const Conteudo antes = lerTabelas(m_dm->database().conexao());
    const QString bom = arquivo(QStringLiteral("bom.zip"));
    QVERIFY(Backup::criarBackup(m_dm->arquivoBanco(), bom).ok());
    ArquivoZip::Leitor leitor;
    QVERIFY(leitor.abrir(bom));
    QByteArray banco;
    QVERIFY(leitor.lerMembro(*leitor.membro(QStringLiteral("ventrix.db")), 1 << 26, &banco));
    leitor.fechar();
    // The first two names get the marker and the database. Each further name gets a short text, or
    // no content when it ends in a slash and so is a folder entry.
    QList<MembroZip> membros{{nomes[0].toUtf8(), marcador(7000)}, {nomes[1].toUtf8(), banco}};
    for (const QString &n : nomes.mid(2))
        membros.append({n.toUtf8(), n.endsWith(QLatin1Char('/')) ? QByteArray() : "leia-me"});
    const QString zip = arquivo(QStringLiteral("refeito.zip"));
    escreverZip(zip, membros);
    // The record is added after the archive was made. An accepted restore therefore brings the
    // tables back to `antes`, and a refused one leaves the file with hash `depois`.
    avaliacao(*m_dm, 3, 1, 1, 2);
    const QByteArray depois = hash(m_dm->arquivoBanco());

    const Backup::Resultado r = Backup::restaurar(*m_dm, zip);
    QVERIFY(m_dm->TabelasAbertas);
    if (aceito) {
        QVERIFY2(r.ok(), qPrintable(r.erro));
        QCOMPARE(lerTabelas(m_dm->database().conexao()), antes);
    } else {
        QCOMPARE(r.falha, Backup::Falha::ArquivoRecusado);
        QVERIFY2(r.erro.endsWith(Backup::Mensagem::SemNovaTentativa), qPrintable(r.erro));
        QCOMPARE(hash(m_dm->arquivoBanco()), depois);
    }
}

void TstBackup::motivosDaBibliotecaZipEmPortugues_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("not a zip") << "texto";
    QTest::newRow("archive cut in half") << "truncado";
    QTest::newRow("packed data spoiled") << "dados";
}

void TstBackup::motivosDaBibliotecaZipEmPortugues()
{
    QFETCH(QString, caso);
    const QString bom = arquivo(QStringLiteral("bom.zip"));
    QVERIFY(Backup::criarBackup(m_dm->arquivoBanco(), bom).ok());
    const QString zip = arquivo(QStringLiteral("caso.zip"));
    QByteArray z = ler(bom);
    if (caso == QStringLiteral("texto")) {
        z = "isto não é um arquivo zip\n";
    } else if (caso == QStringLiteral("truncado")) {
        z.truncate(z.size() / 2);
    } else {
        // The first match is the name in the database member's local header. 200 bytes later lies
        // packed data, and XOR with 0x5A damages 64 bytes of it.
        const qsizetype meio = z.indexOf("ventrix.db") + 200;
        for (int i = 0; i < 64; ++i)
            z[meio + i] = char(z[meio + i] ^ 0x5A);
    }
    gravar(zip, z);
    const Backup::Resultado r = Backup::restaurar(*m_dm, zip);
    QVERIFY(!r.ok());
    QVERIFY(!r.erro.isEmpty());
    // None of libzip's own (English) reasons reaches the operator.
    for (int codigo = 1; codigo <= 32; ++codigo) {
        zip_error_t e;
        zip_error_init_with_code(&e, codigo);
        const QString ingles =
            QString::fromUtf8(zip_error_strerror(&e)).section(QLatin1Char(':'), 0, 0);
        zip_error_fini(&e);
        QVERIFY2(!r.erro.contains(ingles, Qt::CaseInsensitive),
                 qPrintable(r.erro + QStringLiteral(" / ") + ingles));
    }
    if (caso == QStringLiteral("texto"))
        QVERIFY2(r.erro.contains(QStringLiteral("não é um arquivo zip")), qPrintable(r.erro));
}

// QCoreApplication without a GUI, which the test needs for applicationPid and applicationFilePath.
QTEST_GUILESS_MAIN(TstBackup)
#include "tst_backup.moc"
