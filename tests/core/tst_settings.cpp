// The per-user settings store, pointed at a temporary configuration folder.
#include "core/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Settings;

// Every slot works on the file at localArmazenamento(). initTestCase redirects that file into
// config, and init deletes it before each test and data row, so each one starts with nothing
// stored.
class TstSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void valueNamesAreSpelledAsStored_data();
    void valueNamesAreSpelledAsStored();
    void absentValuesGiveReaderDefaults();
    void typedAccessorsGiveEachReaderItsDefault();
    void storeFileLivesInConfigFolder();
    void namesIgnoreCase_data();
    void namesIgnoreCase();
    void integerText_data();
    void integerText();
    void booleans_data();
    void booleans();
    void calibrationIndex_data();
    void calibrationIndex();
    void nonAsciiValueName();
    void writesReachTheFileAndOutsideChangesAreSeen();
    void databaseChoiceAndServerRoundTrip();

private:
    // A member, so the redirected folder exists for every slot and is removed with the test
    // object.
    QTemporaryDir config;
};

void TstSettings::initTestCase()
{
    QVERIFY(config.isValid());
    // The store's location must follow the configuration folder this variable sets. The check
    // below confirms the redirection took effect before anything is written.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // Never touch the real user's settings.
    QVERIFY2(localArmazenamento().startsWith(config.path()), qPrintable(localArmazenamento()));
}

void TstSettings::init()
{
    // QFile::remove just returns false when no file exists yet, as on the first run, so this is
    // harmless then.
    QFile::remove(localArmazenamento());
}

// The one place outside the store where the stored spellings are written out: every other test
// and all program code go through Nome and the typed accessors.
void TstSettings::valueNamesAreSpelledAsStored_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("grafia");
    const QList<std::pair<QString, const char *>> nomes = {
        {Nome::Versao, "Versão"},
        {Nome::Laboratorio, "Laboratorio"},
        {Nome::Avaliador, "Avaliador"},
        {Nome::HardwareLimiar, "HardwareLimiar"},
        {Nome::Serial, "Serial"},
        {Nome::Serial2, "Serial2"},
        {Nome::AquisicaoFC, "AquisicaoFC"},
        {Nome::Protocolo, "Protocolo"},
        {Nome::TempoAmostragem, "TempoAmostragem"},
        {Nome::TempoRegressivo, "TempoRegressivo"},
        {Nome::IC, "IC"},
        {Nome::ManterDados, "ManterDados"},
        {Nome::Avaliado, "Avaliado"},
        {Nome::Grupo, "Grupo"},
        {Nome::Peso, "Peso"},
        {Nome::FCRepouso, "FCRepouso"},
        {Nome::Gordura, "Gordura"},
        {Nome::Individuo, "Individuo"},
        {Nome::Obs, "Obs"},
        {Nome::GraficoVE, "GraficoVE"},
        {Nome::GraficoVEMed, "GraficoVEMed"},
        {Nome::GraficoVE4, "GraficoVE4"},
        {Nome::GraficoFC, "GraficoFC"},
        {Nome::GraficoVO2, "GraficoVO2"},
        {Nome::EC(0), "EC_0"},
        {Nome::EC(55), "EC_55"},
        {Nome::EC_OP, "EC_OP"},
        {Nome::Simulador, "Simulador"},
        {Nome::BancoDados, "BancoDados"},
        {Nome::BancoServidor, "BancoServidor"},
        {Nome::BancoPorta, "BancoPorta"},
        {Nome::BancoNome, "BancoNome"},
        {Nome::BancoUsuario, "BancoUsuario"},
    };
    // Each row is named after its stored spelling, so a failure names the value directly. EC takes
    // an index and is sampled at 0 and 55 to show the "EC_" plus number pattern.
    for (const auto &[nome, grafia] : nomes)
        QTest::newRow(grafia) << nome << QString::fromUtf8(grafia);
}

void TstSettings::valueNamesAreSpelledAsStored()
{
    QFETCH(QString, nome);
    QFETCH(QString, grafia);
    // A renamed constant would leave values in existing files under the old spelling. Readers
    // would then get defaults, and only a literal comparison like this catches it.
    QCOMPARE(nome, grafia);
    // Secao is the one section all these values live under, written as "[Parametros]" in the file.
    QCOMPARE(Secao, QStringLiteral("Parametros"));
}

void TstSettings::absentValuesGiveReaderDefaults()
{
    // With the value absent, each generic reader returns exactly the default its caller passed:
    // "COM1" here, and an empty QString for "".
    QCOMPARE(lerTexto(Secao, Nome::Serial, SerialInicio), QString("COM1"));
    QCOMPARE(lerTexto(Secao, Nome::Serial, ""), QString());
    QCOMPARE(lerInteiro(Secao, Nome::Protocolo, 0), 0);
    QCOMPARE(lerInteiro(Secao, Nome::Protocolo, 1), 1);
    QCOMPARE(lerBooleano(Secao, Nome::AquisicaoFC, true), true);
    QCOMPARE(lerBooleano(Secao, Nome::AquisicaoFC, false), false);
    // lerIC takes no default argument and falls back to 1.0 by itself.
    QCOMPARE(lerIC(), 1.0);
}

void TstSettings::typedAccessorsGiveEachReaderItsDefault()
{
    // Nothing stored: the defaults of the settings table, reader by reader.
    QCOMPARE(lerLaboratorio(), QString());
    QCOMPARE(lerAvaliador(), QString());
    QCOMPARE(lerSimulador(), false);
    QCOMPARE(lerHardwareLimiar(), 1);
    QCOMPARE(lerSerial(SerialInicio), QStringLiteral("COM1"));
    QCOMPARE(lerSerial2(Serial2Inicio), QStringLiteral("COM2"));
    // The argument selects a caller's default rather than a value: AquisicaoFCPrograma gives true,
    // AquisicaoFCTeste false. ProtocoloInicio and ProtocoloDialogo likewise give 0 and 1.
    QCOMPARE(lerAquisicaoFC(AquisicaoFCPrograma), true);
    QCOMPARE(lerAquisicaoFC(AquisicaoFCTeste), false);
    QCOMPARE(lerProtocolo(ProtocoloInicio), 0);
    QCOMPARE(lerProtocolo(ProtocoloDialogo), 1);
    // Sampling time has a text reader and an integer reader over the same stored value. With
    // nothing stored, they give "10" and 10.
    QCOMPARE(lerTempoAmostragemTexto(), QStringLiteral("10"));
    QCOMPARE(lerTempoAmostragem(), 10);
    QCOMPARE(lerTempoRegressivo(), 0);
    // The IC text default "1.00" matches the 1.0 the numeric reader returns.
    QCOMPARE(lerICTexto(), QStringLiteral("1.00"));
    QCOMPARE(lerIC(), 1.0);
    QCOMPARE(lerManterDados(), false);
    QCOMPARE(lerAvaliado(), QString());
    QCOMPARE(lerFCRepouso(), 0);
    QCOMPARE(lerObs(), QString());
    // With nothing stored, the VE, VEMed and FC charts are on and VE4 and VO2 are off.
    QCOMPARE(QList<bool>({lerGraficoVE(), lerGraficoVEMed(), lerGraficoVE4(), lerGraficoFC(),
                          lerGraficoVO2()}),
             QList<bool>({true, true, false, true, false}));
    QCOMPARE(lerEC(55), false);
    QCOMPARE(lerECOP(), 1);

    // Each writer stores its value under its own name, as text.
    gravarVersao(QStringLiteral("6.1.0.0"));
    gravarSerial2(QStringLiteral("COM8"));
    gravarHardwareLimiar(2);
    gravarAquisicaoFC(false);
    // "05" is stored as given, so the text reader returns "05" while the integer reader parses it
    // to 5.
    gravarTempoAmostragem(QStringLiteral("05"));
    // IC is written with a decimal comma, and lerIC still reads it as 0.5.
    gravarIC(QStringLiteral("0,5000"));
    gravarFCRepouso(62);
    gravarGraficoVO2(true);
    // Stored under Nome::EC(7), with true written as "1", as the checks below read back.
    gravarEC(7, true);
    gravarECOP(2);
    QCOMPARE(lerTexto(Secao, Nome::Versao, QString()), QStringLiteral("6.1.0.0"));
    QCOMPARE(lerTexto(Secao, Nome::Serial2, QString()), QStringLiteral("COM8"));
    QCOMPARE(lerTexto(Secao, Nome::HardwareLimiar, QString()), QStringLiteral("2"));
    // Booleans are stored as the text "0" or "1".
    QCOMPARE(lerTexto(Secao, Nome::AquisicaoFC, QString()), QStringLiteral("0"));
    QCOMPARE(lerTempoAmostragem(), 5);
    QCOMPARE(lerTempoAmostragemTexto(), QStringLiteral("05"));
    QCOMPARE(lerIC(), 0.5);
    QCOMPARE(lerTexto(Secao, Nome::FCRepouso, QString()), QStringLiteral("62"));
    QCOMPARE(lerGraficoVO2(), true);
    QCOMPARE(lerTexto(Secao, Nome::EC(7), QString()), QStringLiteral("1"));
    QCOMPARE(lerEC(7), true);
    QCOMPARE(lerTexto(Secao, Nome::EC_OP, QString()), QStringLiteral("2"));
}

void TstSettings::storeFileLivesInConfigFolder()
{
    gravarTexto(Secao, Nome::Laboratorio, "LAB");
    const QFileInfo arquivo(localArmazenamento());
    // Only the file name is fixed; its folder comes from the configuration location set in
    // initTestCase.
    QCOMPARE(arquivo.fileName(), QString("Tavrel.Ventrix60.ini"));
    QVERIFY(arquivo.exists());
    QFile f(arquivo.filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray conteudo = f.readAll();
    // Plain INI layout: a section header, then key=value with the text unquoted.
    QVERIFY(conteudo.contains("[Parametros]"));
    QVERIFY(conteudo.contains("Laboratorio=LAB"));
}

void TstSettings::namesIgnoreCase_data()
{
    QTest::addColumn<QString>("secaoEscrita");
    QTest::addColumn<QString>("nomeEscrito");
    QTest::addColumn<QString>("secaoLida");
    QTest::addColumn<QString>("nomeLido");
    // The rows write and read with the section in different case, and in the last row the value
    // name too. Each must find the value written under the other spelling.
    QTest::newRow("section lower, read capitalised") << "parametros"
                                                     << "Avaliador"
                                                     << "Parametros"
                                                     << "Avaliador";
    QTest::newRow("section capitalised, read lower") << "Parametros"
                                                     << "Avaliador"
                                                     << "parametros"
                                                     << "Avaliador";
    QTest::newRow("value name") << "Parametros"
                                << "avaliador"
                                << "PARAMETROS"
                                << "AVALIADOR";
}

void TstSettings::namesIgnoreCase()
{
    QFETCH(QString, secaoEscrita);
    QFETCH(QString, nomeEscrito);
    QFETCH(QString, secaoLida);
    QFETCH(QString, nomeLido);
    gravarTexto(secaoEscrita, nomeEscrito, "PRIMEIRO");
    QCOMPARE(lerTexto(secaoLida, nomeLido, "padrao"), QString("PRIMEIRO"));
    // Writing under the other spelling replaces the same value; it does not add a second one.
    gravarTexto(secaoLida, nomeLido, "SEGUNDO");
    QCOMPARE(lerTexto(secaoEscrita, nomeEscrito, "padrao"), QString("SEGUNDO"));
    QFile f(localArmazenamento());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Lowering the whole file lets the counts catch a duplicate section or key in any case.
    // Exactly one of each shows the second write replaced the first rather than adding to it.
    const QByteArray conteudo = f.readAll().toLower();
    QCOMPARE(conteudo.count("[parametros]"), 1);
    QCOMPARE(conteudo.count("avaliador="), 1);
}

void TstSettings::integerText_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("lido"); // with reader default 1
    QTest::newRow("decimal") << "2" << 2;
    // Whole numbers parse, including a leading zero and a minus sign. "x" and the empty string
    // give the default 1, and "1,5" also reads as 1.
    QTest::newRow("leading zero item text") << "05" << 5;
    QTest::newRow("negative") << "-3" << -3;
    QTest::newRow("letter") << "x" << 1;
    QTest::newRow("decimal comma") << "1,5" << 1;
    QTest::newRow("empty") << "" << 1;
}

void TstSettings::integerText()
{
    QFETCH(QString, texto);
    QFETCH(int, lido);
    gravarTexto(Secao, Nome::HardwareLimiar, texto);
    QCOMPARE(lerInteiro(Secao, Nome::HardwareLimiar, 1), lido);
}

void TstSettings::booleans_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("comPadraoFalso");
    QTest::addColumn<bool>("comPadraoVerdadeiro");
    QTest::newRow("0") << "0" << false << false;
    QTest::newRow("1") << "1" << true << true;
    // Any number other than 0 reads true. Text that is no number gives the reader's default, so
    // "sim" reads false or true depending on the default passed.
    QTest::newRow("any non-zero") << "2" << true << true;
    QTest::newRow("not a number") << "sim" << false << true;
}

void TstSettings::booleans()
{
    QFETCH(QString, texto);
    QFETCH(bool, comPadraoFalso);
    QFETCH(bool, comPadraoVerdadeiro);
    gravarTexto(Secao, Nome::GraficoVE, texto);
    QCOMPARE(lerBooleano(Secao, Nome::GraficoVE, false), comPadraoFalso);
    QCOMPARE(lerBooleano(Secao, Nome::GraficoVE, true), comPadraoVerdadeiro);
}

void TstSettings::calibrationIndex_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("lido"); // reader default 1.0
    // A comma is taken as the decimal point, so "0,5000" reads 0.5. Text that does not parse, or
    // is empty, gives lerIC's own 1.0.
    QTest::newRow("comma") << "0,5000" << 0.5;
    QTest::newRow("dialog default text") << "1.00" << 1.0;
    QTest::newRow("does not parse") << "abc" << 1.0;
    QTest::newRow("empty") << "" << 1.0;
}

void TstSettings::calibrationIndex()
{
    QFETCH(QString, texto);
    QFETCH(double, lido);
    // Writing under the lower-case section also checks that lerIC finds the value whatever the
    // section's case.
    gravarTexto(Secao.toLower(), Nome::IC, texto);
    QCOMPARE(lerIC(), lido);
}

void TstSettings::nonAsciiValueName()
{
    gravarTexto(Secao, Nome::Versao, "6.1.0.0");
    // Case is ignored beyond ASCII, so "VERSÃO" finds the value stored as "Versão". Dropping the
    // accent gives a different name, and "Versao" gets the default "ausente".
    QCOMPARE(lerTexto(Secao, QString::fromUtf8("Versão"), ""), QString("6.1.0.0"));
    QCOMPARE(lerTexto(Secao, QString::fromUtf8("VERSÃO"), ""), QString("6.1.0.0"));
    QCOMPARE(lerTexto(Secao, "Versao", "ausente"), QString("ausente"));
}

void TstSettings::writesReachTheFileAndOutsideChangesAreSeen()
{
    // The integer and boolean writers store text too: true as "1", 30 as "30".
    gravarBooleano(Secao, Nome::ManterDados, true);
    gravarInteiro(Secao, Nome::TempoRegressivo, 30);
    QCOMPARE(lerTexto(Secao, Nome::ManterDados, ""), QString("1"));
    QCOMPARE(lerTexto(Secao, Nome::TempoRegressivo, ""), QString("30"));
    gravarBooleano(Secao, Nome::ManterDados, false);
    QCOMPARE(lerTexto(Secao, Nome::ManterDados, ""), QString("0"));

    // Another program (or copy) rewrites the file: the next read sees it, nothing is cached.
    QFile f(localArmazenamento());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The rewritten file no longer holds ManterDados, so the last check gets the reader's default.
    f.write("[Parametros]\nTempoRegressivo=120\nSerial=COM7\nIC=0,2500\n");
    f.close();
    QCOMPARE(lerInteiro(Secao, Nome::TempoRegressivo, 0), 120);
    QCOMPARE(lerIC(), 0.25); // unquoted comma written by hand
    QCOMPARE(lerTexto(Secao, Nome::Serial, "COM1"), QString("COM7"));
    QCOMPARE(lerBooleano(Secao, Nome::ManterDados, true), true); // gone: the default
}

void TstSettings::databaseChoiceAndServerRoundTrip()
{
    // Nothing stored: the local database, no address, the reader's port.
    QCOMPARE(lerLocalBanco(), LocalBanco::Local);
    QCOMPARE(lerBancoServidor(), QString());
    QCOMPARE(lerBancoPorta(5432), 5432);
    QCOMPARE(lerBancoNome(), QString());
    QCOMPARE(lerBancoUsuario(), QString());

    gravarLocalBanco(LocalBanco::Servidor);
    // A socket-directory path is accepted as the server address and read back unchanged, as are
    // the non-ASCII name and user below.
    gravarBancoServidor(QStringLiteral("/var/run/postgresql"));
    gravarBancoPorta(6543);
    gravarBancoNome(QStringLiteral("laboratório"));
    gravarBancoUsuario(QStringLiteral("estação 2"));
    // Servidor is stored as the engine name "PostgreSQL", and Local as "Local".
    QCOMPARE(lerTexto(Secao, Nome::BancoDados, QString()), QStringLiteral("PostgreSQL"));
    QCOMPARE(lerTexto(Secao, Nome::BancoPorta, QString()), QStringLiteral("6543"));
    QCOMPARE(lerLocalBanco(), LocalBanco::Servidor);
    QCOMPARE(lerBancoServidor(), QStringLiteral("/var/run/postgresql"));
    QCOMPARE(lerBancoPorta(5432), 6543);
    QCOMPARE(lerBancoNome(), QStringLiteral("laboratório"));
    QCOMPARE(lerBancoUsuario(), QStringLiteral("estação 2"));

    gravarLocalBanco(LocalBanco::Local);
    QCOMPARE(lerTexto(Secao, Nome::BancoDados, QString()), QStringLiteral("Local"));
    QCOMPARE(lerLocalBanco(), LocalBanco::Local);
    QCOMPARE(lerBancoServidor(), QStringLiteral("/var/run/postgresql")); // the address stays

    // Written by hand: the engine's name in any case; anything else is the local database, a
    // port that is no number the reader's default.
    gravarTexto(Secao, Nome::BancoDados, QStringLiteral(" postgresql "));
    // Spaces are ignored and case does not matter, so " postgresql " selects the server.
    // "Servidor" matches the enum's name but not the engine's, so it reads as Local.
    QCOMPARE(lerLocalBanco(), LocalBanco::Servidor);
    gravarTexto(Secao, Nome::BancoDados, QStringLiteral("Servidor"));
    QCOMPARE(lerLocalBanco(), LocalBanco::Local);
    gravarTexto(Secao, Nome::BancoPorta, QStringLiteral("porta"));
    QCOMPARE(lerBancoPorta(5432), 5432);
}

QTEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"
