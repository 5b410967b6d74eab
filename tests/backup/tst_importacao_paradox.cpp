// Archives of the earlier program: Paradox tables written with pxlib's own writer from known rows
// are imported into our tables, and a table that cannot be read stops the restore unchanged.
#include "backup/importacao_paradox.h"
#include "backup/tabela_isolada.h"
#include "fixture_backup.h"
#include "support/messages_recorder.h"

#include <QStandardPaths>

using namespace Fixture;

namespace
{
// Paradox keeps no difference between an empty and a blank text: compare texts with nulls as
// empty texts.
Conteudo normalizado(Conteudo c)
{
    // Checks the import of archives from the earlier program, which escreverArquivoParadox builds
    // from the fixture rows with optional field type overrides, a password, a missing table or an
    // edit to the written files. init fills a source database to get m_linhas, asserts its row
    // counts, and opens a live database into which group 7 is inserted. A restore that succeeds
    // must remove group 7; a refused one must keep it. Successful cases compare the restored
    // tables to m_linhas through normalizado, which turns null text columns into empty strings on
    // both sides. Refused cases check the table and the reason named in the error, an unchanged
    // database file and an empty temporary folder. converterValor tests single value conversions
    // directly.
    for (const Esquema::Tabela &t : Esquema::tabelas()) {
        const QStringList colunas = t.colunasArmazenadas();
        for (QVariantList &linha : c[t.nome])
            for (int i = 0; i < colunas.size(); ++i)
                if (t.coluna(colunas[i]).tipo == Esquema::Tipo::Texto && linha[i].isNull())
                    linha[i] = QString(QLatin1String(""));
    }
    return c;
}

int coluna(const QString &tabela, const QString &nome)
{
    // Gives the position of the column among the stored columns, which is the order of each row's
    // values in Conteudo; the result is -1 if the column is absent.
    return int(Esquema::tabela(tabela).colunasArmazenadas().indexOf(nome));
}
} // namespace

class TstImportacaoParadox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // A table reader that hangs is given up after 2 s instead of 30.
        TabelaIsolada::definirTempoMaximoSilencio(2);
    }
    void init();
    void cleanup();

    void arquivoDoProgramaAnteriorDaAsMesmasLinhas_data();
    void arquivoDoProgramaAnteriorDaAsMesmasLinhas();
    void camposDeOutrosTiposConvertidosPelaColuna();
    void tabelaIlegivelNomeadaENadaSubstituido_data();
    void tabelaIlegivelNomeadaENadaSubstituido();
    void converterValor_data();
    void converterValor();

private:
    QString arquivo(const QString &nome) const { return m_trabalho->filePath(nome); }

    // A source folder for building the reference rows, the folder of the live database and a
    // folder for archives, all recreated for each test.
    std::unique_ptr<QTemporaryDir> m_origem, m_dados, m_trabalho;
    Conteudo m_linhas; // the known rows, as our tables hold them
    // The live database that restores replace; cleanup resets it first, so it is closed before its
    // folder is removed.
    std::unique_ptr<TfrmDM> m_dm;
};

void TstImportacaoParadox::init()
{
    m_origem = std::make_unique<QTemporaryDir>();
    m_dados = std::make_unique<QTemporaryDir>();
    m_trabalho = std::make_unique<QTemporaryDir>();
    {
        // The source data manager is scoped so the database closes once its rows are read; only
        // m_linhas is kept.
        TfrmDM origem(m_origem->path());
        preencher(origem);
        m_linhas = lerTabelas(origem.database().conexao());
    }
    // Fixes the fixture sizes that later cases index into, such as avdados row 1, avaliados row 1
    // and protocolostabs row 2.
    QCOMPARE(m_linhas.value(QStringLiteral("avaliados")).size(), 2);
    QCOMPARE(m_linhas.value(QStringLiteral("grupos")).size(), 2);
    QCOMPARE(m_linhas.value(QStringLiteral("protocolostabs")).size(), 5);
    QCOMPARE(m_linhas.value(QStringLiteral("avmestre")).size(), 2);
    QCOMPARE(m_linhas.value(QStringLiteral("avdados")).size(), 5);
    // The live database that the archive replaces holds other rows.
    m_dm = std::make_unique<TfrmDM>(m_dados->path());
    QVERIFY(m_dm->TabelasAbertas);
    // The fixture has no group 7, so its presence afterwards tells a refused restore from one that
    // replaced the tables.
    QVERIFY(m_dm->inserirGrupo({7, QStringLiteral("OUTRO"), {}, {}}));
}

void TstImportacaoParadox::cleanup()
{
    m_dm.reset();
    m_origem.reset();
    m_dados.reset();
    m_trabalho.reset();
}

void TstImportacaoParadox::arquivoDoProgramaAnteriorDaAsMesmasLinhas_data()
{
    // Each row gives the version written as the archive's marker and the table password; an empty
    // QByteArray means no password.
    QTest::addColumn<int>("versao");
    QTest::addColumn<QByteArray>("senha");
    QTest::newRow("6002") << 6002 << QByteArray();
    QTest::newRow("6999") << 6999 << QByteArray();
    QTest::newRow("password-protected tables") << 6002 << QByteArray("segredo");
}

void TstImportacaoParadox::arquivoDoProgramaAnteriorDaAsMesmasLinhas()
{
    QFETCH(int, versao);
    QFETCH(QByteArray, senha);
    const QString zip = arquivo(QStringLiteral("antigo.zip"));
    escreverArquivoParadox(m_linhas, zip, versao, {}, senha);
    if (QTest::currentTestFailed())
        return;
    // Collects messages emitted during the restore; a clean import must produce none.
    MessagesRecorder rec;
    // preparar must succeed and report the archive's version before substituir replaces the live
    // tables in m_dm.
    Backup::Restauracao r(m_dados->path());
    const Backup::Resultado preparado = r.preparar(zip);
    QVERIFY2(preparado.ok(), qPrintable(preparado.erro));
    QCOMPARE(r.versao(), versao);
    const Backup::Resultado feito = r.substituir(*m_dm);
    QVERIFY2(feito.ok(), qPrintable(feito.erro));
    // The tables must be open again after the replacement, so the same TfrmDM can be queried
    // below.
    QVERIFY(m_dm->TabelasAbertas);
    QCOMPARE(normalizado(lerTabelas(m_dm->database().conexao())), normalizado(m_linhas));
    QVERIFY(!m_dm->grupo(7));
    QVERIFY(rec.messages.isEmpty());
    // The rows work as the program's own: an evaluation with its samples, its person's lookups.
    const auto av = m_dm->avaliacao(1);
    QVERIFY(av);
    QCOMPARE(av->NomeAval, QStringLiteral("JOSÉ DA CONCEIÇÃO"));
    QCOMPARE(av->NomeGrupo, QStringLiteral("EQUIPE A"));
    QCOMPARE(av->Data, QDate(2024, 3, 1));
    QCOMPARE(m_dm->amostras(1).size(), 3);
    QCOMPARE(m_dm->estagios(1).size(), 5);
}

void TstImportacaoParadox::camposDeOutrosTiposConvertidosPelaColuna()
{
    Conteudo linhas = m_linhas;
    // A long observation kept in a block of its own in the .mb file; the column keeps its first 255
    // characters.
    const QString longa = QStringLiteral("Çà").repeated(3000);
    // Row 0 of avmestre gets the long text in Obs, which the overrides below write as a memo
    // field.
    linhas[QStringLiteral("avmestre")][0]
          [coluna(QStringLiteral("avmestre"), QStringLiteral("Obs"))] = longa;
    // Each override writes one column with a different Paradox field type and length (the last
    // number). The restore must convert each value back so the tables equal the fixture, apart
    // from Obs.
    const QList<Sobrescrita> tipos = {
        {QStringLiteral("avmestre"), QStringLiteral("Obs"), pxfMemoBLOb, 11},
        {QStringLiteral("avaliados"), QStringLiteral("Observacao"), pxfMemoBLOb, 20},
        {QStringLiteral("avaliados"), QStringLiteral("NomeAval"), pxfMemoBLOb, 11},
        {QStringLiteral("avmestre"), QStringLiteral("Data"), pxfTimestamp, 8},
        {QStringLiteral("avmestre"), QStringLiteral("EstagiosAcrescidos"), pxfLogical, 1},
        {QStringLiteral("protocolostabs"), QStringLiteral("RPM"), pxfNumber, 8},
        {QStringLiteral("grupos"), QStringLiteral("Grupo"), pxfShort, 2},
        {QStringLiteral("avdados"), QStringLiteral("FC"), pxfShort, 2},
        {QStringLiteral("avdados"), QStringLiteral("VE"), pxfCurrency, 8},
    };
    const QString zip = arquivo(QStringLiteral("tipos.zip"));
    escreverArquivoParadox(linhas, zip, 6002, tipos);
    if (QTest::currentTestFailed())
        return;
    const Backup::Resultado r = Backup::restaurar(*m_dm, zip);
    QVERIFY2(r.ok(), qPrintable(r.erro));
    // The expected rows are the fixture with Obs cut to 255 characters. "Çà" repeated 3000 times
    // is 6000 characters, so left(255) keeps 127 pairs and one 'Ç'.
    Conteudo esperado = m_linhas;
    esperado[QStringLiteral("avmestre")][0]
            [coluna(QStringLiteral("avmestre"), QStringLiteral("Obs"))] = longa.left(255);
    QCOMPARE(normalizado(lerTabelas(m_dm->database().conexao())), normalizado(esperado));
}

void TstImportacaoParadox::tabelaIlegivelNomeadaENadaSubstituido_data()
{
    // Each row names a way to spoil the archive, the table the error must name after "tabela ",
    // and a piece of the expected reason.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("table missing") << "falta"
                                   << "AVDADOS"
                                   << "não está no arquivo";
    QTest::newRow("field missing") << "sem campo"
                                   << "PROTOCOLOS"
                                   << "falta o campo Rpm";
    QTest::newRow("file that is no table") << "lixo"
                                           << "GRUPOS"
                                           << "tabela Paradox legível";
    QTest::newRow("truncated table") << "truncada"
                                     << "AVMESTRE"
                                     << "blocos num arquivo";
    QTest::newRow("header with a wrong record size") << "registro"
                                                     << "AVALIADOS"
                                                     << "registro de";
    QTest::newRow("memo file missing") << "sem mb"
                                       << "AVMESTRE"
                                       << "arquivo .mb que falta";
    QTest::newRow("text where a number belongs") << "texto"
                                                 << "AVDADOS"
                                                 << "\"noventa\"";
    QTest::newRow("two rows of the same key") << "chave"
                                              << "AVALIADOS"
                                              << "linha 2";
    QTest::newRow("blank key") << "chave em branco"
                               << "PROTOCOLOSTABS"
                               << "em branco";
    QTest::newRow("memo of a password-protected table") << "memo protegido"
                                                        << "AVMESTRE"
                                                        << "protegida por senha";
    QTest::newRow("block chain that loops (pxlib never returns)") << "ciclo"
                                                                  << "GRUPOS"
                                                                  << "parou por mais de 2 segundos";
}

void TstImportacaoParadox::tabelaIlegivelNomeadaENadaSubstituido()
{
    QFETCH(QString, caso);
    QFETCH(QString, tabela);
    QFETCH(QString, motivo);
    Conteudo linhas = m_linhas;
    QList<Sobrescrita> tipos;
    QString omitir;
    QByteArray senha;
    // When set, this function receives the folder path of the written table files and edits them
    // in place.
    std::function<void(const QString &)> trocar;
    if (caso == QStringLiteral("falta")) {
        omitir = QStringLiteral("avdados");
    } else if (caso == QStringLiteral("sem campo")) {
        // SemCampo makes the protocolos table lack its Rpm field, which the error must name.
        tipos << Sobrescrita{QStringLiteral("protocolos"), QStringLiteral("Rpm"), SemCampo, 0};
    } else if (caso == QStringLiteral("lixo")) {
        trocar = [](const QString &p) {
            // 4096 bytes of 0x7f replace grupos.db, so the file is not a Paradox table at all.
            gravar(QDir(p).filePath(QStringLiteral("grupos.db")), QByteArray(4096, '\x7f'));
        };
    } else if (caso == QStringLiteral("truncada")) {
        trocar = [](const QString &p) {
            const QString f = QDir(p).filePath(QStringLiteral("avmestre.db"));
            // Only the first 3000 bytes of avmestre.db are kept.
            gravar(f, ler(f).left(3000));
        };
    } else if (caso == QStringLiteral("registro")) {
        trocar = [](const QString &p) {
            const QString f = QDir(p).filePath(QStringLiteral("avaliados.db"));
            QByteArray b = ler(f);
            b[0] = char(b[0] + 1); // one byte more than the fields hold
            gravar(f, b);
        };
    } else if (caso == QStringLiteral("sem mb")) {
        tipos << Sobrescrita{QStringLiteral("avmestre"), QStringLiteral("Obs"), pxfMemoBLOb, 11};
        trocar = [](const QString &p) {
            // Obs is written as a memo, so its text lives in avmestre.mb, and deleting that file
            // leaves the memo values without their file.
            QVERIFY(QFile::remove(QDir(p).filePath(QStringLiteral("avmestre.mb"))));
        };
    } else if (caso == QStringLiteral("texto")) {
        tipos << Sobrescrita{QStringLiteral("avdados"), QStringLiteral("FC"), pxfAlpha, 10};
        // Row 1 of avdados gets a word in FC, which is now an alphanumeric field, and the word
        // must be refused as a number.
        linhas[QStringLiteral("avdados")][1]
              [coluna(QStringLiteral("avdados"), QStringLiteral("FC"))] = QStringLiteral("noventa");
    } else if (caso == QStringLiteral("chave")) {
        // Sets the first column of the second avaliados row to 1; the error must point at linha 2.
        linhas[QStringLiteral("avaliados")][1][0] = 1;
    } else if (caso == QStringLiteral("memo protegido")) {
        tipos << Sobrescrita{QStringLiteral("avmestre"), QStringLiteral("Obs"), pxfMemoBLOb, 11};
        // A memo combined with a password: the error must say the table is password protected.
        senha = "segredo";
    } else if (caso == QStringLiteral("ciclo")) {
        trocar = [](const QString &p) {
            const QString f = QDir(p).filePath(QStringLiteral("grupos.db"));
            QByteArray b = ler(f);
            // The 16-bit little-endian value at offset 2 is taken as the header length, and
            // little-endian 1 is written into the two bytes that follow it.
            const int cabecalho = qFromLittleEndian<quint16>(b.constData() + 2);
            b[cabecalho] = 1; // the only block names itself as the next one
            b[cabecalho + 1] = 0;
            gravar(f, b);
        };
    } else if (caso == QStringLiteral("chave em branco")) {
        // Column 1 of the third protocolostabs row becomes null, the blank key the error must
        // report.
        linhas[QStringLiteral("protocolostabs")][2][1] = QVariant();
    }
    const QString zip = arquivo(QStringLiteral("caso.zip"));
    escreverArquivoParadox(linhas, zip, 6002, tipos, senha, omitir, trocar);
    if (QTest::currentTestFailed())
        return;

    // The live database file is hashed first; after the refusal it must be unchanged, with group 7
    // present and the tables still open.
    const QByteArray antes = hash(m_dm->arquivoBanco());
    const Backup::Resultado r = Backup::restaurar(*m_dm, zip);
    QCOMPARE(r.falha, Backup::Falha::ArquivoRecusado);
    QVERIFY2(r.erro.contains(QStringLiteral("tabela ") + tabela), qPrintable(r.erro));
    QVERIFY2(r.erro.contains(motivo), qPrintable(r.erro));
    QCOMPARE(hash(m_dm->arquivoBanco()), antes);
    QVERIFY(m_dm->TabelasAbertas);
    QVERIFY(m_dm->grupo(7));
    // Nothing unpacked from the archive may remain in the temporary folder.
    QVERIFY(QDir(m_dados->filePath(Backup::PastaTemporaria)).isEmpty());
}

void TstImportacaoParadox::converterValor_data()
{
    QTest::addColumn<int>("tipoParadox");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<QVariant>("esperado"); // invalid: refused
    // A default QVariant is invalid and marks a value that must be refused; a null qint64 marks a
    // blank number that must come out null.
    const QVariant recusado;
    const QVariant nulo = QVariant(QMetaType::fromType<qint64>());
    QTest::newRow("logical true to whole number")
        << int(Paradox::Logico) << QVariant(qint64(1)) << "avmestre"
        << "RPM" << QVariant(qint64(1));
    // 72.0 has no fraction and becomes 72; the next two rows refuse 72.5 and 3.0e9, which is above
    // 2147483647.
    QTest::newRow("number without fraction to whole number")
        << int(Paradox::Numero) << QVariant(72.0) << "avmestre"
        << "FCLimiar" << QVariant(qint64(72));
    QTest::newRow("fraction to whole number")
        << int(Paradox::Numero) << QVariant(72.5) << "avmestre"
        << "FCLimiar" << recusado;
    QTest::newRow("beyond 32 bits") << int(Paradox::Numero) << QVariant(3.0e9) << "avmestre"
                                    << "FCLimiar" << recusado;
    QTest::newRow("not a number") << int(Paradox::Numero) << QVariant(std::nan("")) << "avmestre"
                                  << "Peso" << recusado;
    QTest::newRow("long to real") << int(Paradox::Longo) << QVariant(qint64(70)) << "avmestre"
                                  << "Peso" << QVariant(70.0);
    // A comma as decimal separator is read: "72,5" becomes 72.5.
    QTest::newRow("decimal comma text to real")
        << int(Paradox::Alfa) << QVariant("72,5") << "avmestre"
        << "Peso" << QVariant(72.5);
    QTest::newRow("word to real") << int(Paradox::Alfa) << QVariant("pesado") << "avmestre"
                                  << "Peso" << recusado;
    QTest::newRow("BCD text to real") << int(Paradox::Bcd) << QVariant("12.50") << "avmestre"
                                      << "Peso" << QVariant(12.5);
    QTest::newRow("date to date") << int(Paradox::Data) << QVariant(QDate(2008, 3, 5)) << "avmestre"
                                  << "Data" << QVariant("2008-03-05");
    // The text is read day first, so "05/03/2008" becomes "2008-03-05", the same as the Paradox
    // date in the row above.
    QTest::newRow("day text to date") << int(Paradox::Alfa) << QVariant("05/03/2008") << "avmestre"
                                      << "Data" << QVariant("2008-03-05");
    // The year range is inclusive: 9999-12-31 is kept, while year 123456 and year -5 are refused.
    QTest::newRow("last day of year 9999")
        << int(Paradox::Data) << QVariant(QDate(9999, 12, 31)) << "avmestre"
        << "Data" << QVariant("9999-12-31");
    QTest::newRow("date after year 9999")
        << int(Paradox::Data) << QVariant(QDate(123456, 1, 1)) << "avmestre"
        << "Data" << recusado;
    QTest::newRow("date before year 1")
        << int(Paradox::Data) << QVariant(QDate(-5, 1, 1)) << "avmestre"
        << "Data" << recusado;
    // A number is not taken as a day count, so 39512.0 into Data is refused.
    QTest::newRow("number to date") << int(Paradox::Numero) << QVariant(39512.0) << "avmestre"
                                    << "Data" << recusado;
    // Eleven characters into UnidCarga come out as "MMMMM", cut to that column's length.
    QTest::newRow("text cut to the column")
        << int(Paradox::Memo) << QVariant("MMMMMMMMMMX") << "avmestre"
        << "UnidCarga" << QVariant("MMMMM");
    QTest::newRow("whole number to text")
        << int(Paradox::Curto) << QVariant(qint64(7)) << "avaliados"
        << "Sexo" << QVariant("7");
    QTest::newRow("blank text") << int(Paradox::Alfa) << QVariant() << "avaliados"
                                << "Apelido" << QVariant("");
    // A time of day carries no usable value (semValor below) and is refused.
    QTest::newRow("time of day") << int(Paradox::Hora) << QVariant() << "avmestre"
                                 << "Data" << recusado;
    QTest::newRow("blank number") << int(Paradox::Longo) << QVariant() << "avmestre"
                                  << "RPM" << nulo;
}

void TstImportacaoParadox::converterValor()
{
    QFETCH(int, tipoParadox);
    QFETCH(QVariant, valor);
    QFETCH(QString, tabela);
    QFETCH(QString, coluna);
    QFETCH(QVariant, esperado);
    Paradox::ValorParadox v;
    v.tipo = tipoParadox;
    v.valor = valor;
    v.semValor = tipoParadox == Paradox::Hora; // what the reader gives for fields we cannot use
    QVariant saida;
    QString erro;
    const bool ok =
        ImportacaoParadox::converterValor(v, Esquema::tabela(tabela).coluna(coluna), &saida, &erro);
    // The conversion must succeed exactly when the row expects a valid value, and on refusal the
    // error text must name the column.
    QCOMPARE(ok, esperado.isValid());
    if (!ok) {
        QVERIFY(erro.contains(coluna));
        return;
    }
    // A blank number is accepted as any null output, whatever its type, instead of being compared
    // with QCOMPARE.
    if (esperado.metaType() == QMetaType::fromType<qint64>() && esperado.isNull())
        QVERIFY(saida.isNull());
    else
        QCOMPARE(saida, esperado);
}

QTEST_GUILESS_MAIN(TstImportacaoParadox)
#include "tst_importacao_paradox.moc"
