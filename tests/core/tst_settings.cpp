// The per-user settings store, pointed at a temporary configuration folder.
#include "core/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Settings;

class TstSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void absentValuesGiveReaderDefaults();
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

private:
    QTemporaryDir config;
};

void TstSettings::initTestCase()
{
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // Never touch the real user's settings.
    QVERIFY2(localArmazenamento().startsWith(config.path()), qPrintable(localArmazenamento()));
}

void TstSettings::init()
{
    QFile::remove(localArmazenamento());
}

void TstSettings::absentValuesGiveReaderDefaults()
{
    QCOMPARE(lerTexto(Secao, Nome::Serial, Padrao::SerialInicio), QString("COM1"));
    QCOMPARE(lerTexto(Secao, Nome::Serial, ""), QString());
    QCOMPARE(lerInteiro(Secao, Nome::Protocolo, 0), 0);
    QCOMPARE(lerInteiro(Secao, Nome::Protocolo, 1), 1);
    QCOMPARE(lerBooleano(Secao, Nome::AquisicaoFC, true), true);
    QCOMPARE(lerBooleano(Secao, Nome::AquisicaoFC, false), false);
    QCOMPARE(lerIC(1.0), 1.0);
}

void TstSettings::storeFileLivesInConfigFolder()
{
    gravarTexto(Secao, Nome::Laboratorio, "LAB");
    const QFileInfo arquivo(localArmazenamento());
    QCOMPARE(arquivo.fileName(), QString("Tavrel.Ventrix60.ini"));
    QVERIFY(arquivo.exists());
    QFile f(arquivo.filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray conteudo = f.readAll();
    QVERIFY(conteudo.contains("[Parametros]"));
    QVERIFY(conteudo.contains("Laboratorio=LAB"));
}

void TstSettings::namesIgnoreCase_data()
{
    QTest::addColumn<QString>("secaoEscrita");
    QTest::addColumn<QString>("nomeEscrito");
    QTest::addColumn<QString>("secaoLida");
    QTest::addColumn<QString>("nomeLido");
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
    const QByteArray conteudo = f.readAll().toLower();
    QCOMPARE(conteudo.count("[parametros]"), 1);
    QCOMPARE(conteudo.count("avaliador="), 1);
}

void TstSettings::integerText_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("lido"); // with reader default 1
    QTest::newRow("decimal") << "2" << 2;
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
    QTest::newRow("comma") << "0,5000" << 0.5;
    QTest::newRow("dialog default text") << "1.00" << 1.0;
    QTest::newRow("does not parse") << "abc" << 1.0;
    QTest::newRow("empty") << "" << 1.0;
}

void TstSettings::calibrationIndex()
{
    QFETCH(QString, texto);
    QFETCH(double, lido);
    gravarTexto("parametros", Nome::IC, texto);
    QCOMPARE(lerIC(1.0), lido);
}

void TstSettings::nonAsciiValueName()
{
    gravarTexto(Secao, Nome::Versao, "6.1.0.0");
    QCOMPARE(lerTexto(Secao, QString::fromUtf8("Versão"), ""), QString("6.1.0.0"));
    QCOMPARE(lerTexto(Secao, QString::fromUtf8("VERSÃO"), ""), QString("6.1.0.0"));
    QCOMPARE(lerTexto(Secao, "Versao", "ausente"), QString("ausente"));
}

void TstSettings::writesReachTheFileAndOutsideChangesAreSeen()
{
    gravarBooleano(Secao, Nome::ManterDados, true);
    gravarInteiro(Secao, Nome::TempoRegressivo, 30);
    QCOMPARE(lerTexto(Secao, Nome::ManterDados, ""), QString("1"));
    QCOMPARE(lerTexto(Secao, Nome::TempoRegressivo, ""), QString("30"));
    gravarBooleano(Secao, Nome::ManterDados, false);
    QCOMPARE(lerTexto(Secao, Nome::ManterDados, ""), QString("0"));

    // Another program (or copy) rewrites the file: the next read sees it, nothing is cached.
    QFile f(localArmazenamento());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Parametros]\nTempoRegressivo=120\nSerial=COM7\nIC=0,2500\n");
    f.close();
    QCOMPARE(lerInteiro(Secao, Nome::TempoRegressivo, 0), 120);
    QCOMPARE(lerIC(1.0), 0.25); // unquoted comma written by hand
    QCOMPARE(lerTexto(Secao, Nome::Serial, "COM1"), QString("COM7"));
    QCOMPARE(lerBooleano(Secao, Nome::ManterDados, true), true); // gone: the default
}

QTEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"
