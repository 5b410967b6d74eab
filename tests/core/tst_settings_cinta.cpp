// The heart-rate source settings (FonteFC, CintaBluetooth), pointed at a temporary
// configuration folder: spellings as stored, defaults when absent, round trips.
#include "core/settings_cinta.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Settings;

class TstSettingsCinta : public QObject
{
    Q_OBJECT
    QTemporaryDir config;

    // Reads the raw stored text through QSettings at the store's path, bypassing the typed
    // readers, so the test sees the spelling actually written. Section/name is QSettings'
    // group/key form.
    QString lido(const QString &nome)
    {
        return QSettings(localArmazenamento(), QSettings::IniFormat)
            .value(Secao + QLatin1Char('/') + nome)
            .toString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(config.isValid());
        // Redirects the configuration folder into config so the real user's settings are never
        // touched. init then deletes the store file before each test.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QVERIFY(localArmazenamento().startsWith(config.path()));
    }
    void init() { QFile::remove(localArmazenamento()); }

    void absentMeansTheSerialReceiverAndNoStrap()
    {
        QCOMPARE(lerFonteFC(), FonteFC::Receiver);
        QCOMPARE(lerCintaBluetooth(), QString());
    }

    void storedAsTextAndReadBack()
    {
        gravarFonteFC(FonteFC::Cinta);
        gravarCintaBluetooth(QStringLiteral("C0:FF:EE:00:00:01"));
        // The source is stored as text: Cinta as "Bluetooth", Receiver as "Serial".
        QCOMPARE(lido(QStringLiteral("FonteFC")), QStringLiteral("Bluetooth"));
        QCOMPARE(lido(QStringLiteral("CintaBluetooth")), QStringLiteral("C0:FF:EE:00:00:01"));
        QCOMPARE(lerFonteFC(), FonteFC::Cinta);
        QCOMPARE(lerCintaBluetooth(), QStringLiteral("C0:FF:EE:00:00:01"));
        gravarFonteFC(FonteFC::Receiver);
        QCOMPARE(lido(QStringLiteral("FonteFC")), QStringLiteral("Serial"));
        QCOMPARE(lerFonteFC(), FonteFC::Receiver);
    }

    void unknownSourceIsTheSerialReceiver()
    {
        gravarTexto(Secao, Nome::FonteFC, QStringLiteral("Infravermelho"));
        QCOMPARE(lerFonteFC(), FonteFC::Receiver);
        // Matching ignores case, so "bluetooth" selects the strap. Unrecognised text such as
        // "Infravermelho" falls back to the serial receiver.
        gravarTexto(Secao, Nome::FonteFC, QStringLiteral("bluetooth"));
        QCOMPARE(lerFonteFC(), FonteFC::Cinta);
    }
};

QTEST_GUILESS_MAIN(TstSettingsCinta)
#include "tst_settings_cinta.moc"
