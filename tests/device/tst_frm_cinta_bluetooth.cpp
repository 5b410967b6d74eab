// "Comunicação - FC (Cinta Bluetooth)" against a simulated BlueZ (bluez_simulada.h), headless:
// the search lists only straps (name, address, signal), the test shows the live heart rate and
// skin contact, "Confirmar" stores the strap as the heart-rate source and "Usar Frequencímetro
// Serial" the receiver again; no adapter is said in the status line.
#include "bluez_simulada.h"
#include "core/settings_cinta.h"
#include "device/ui/frm_cinta_bluetooth.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace
{
// The address given to the simulated strap and expected back in the list and the settings.
const QString Cinta = QStringLiteral("C0:FF:EE:00:00:03");
} // namespace

class TestFrmCintaBluetooth : public QObject
{
    Q_OBJECT
    std::unique_ptr<BluezSimulada> m_bluez;
    // XDG_CONFIG_HOME is pointed at this temporary directory, so the stored heart-rate source and
    // strap address go there and not into the user's settings.
    QTemporaryDir m_config;

private slots:
    void initTestCase()
    {
        // When the simulated BlueZ cannot run, the whole test case is skipped and the reason is
        // given in the message.
        const QString ausente = BluezSimulada::motivoAusencia();
        if (!ausente.isEmpty())
            QSKIP(qPrintable(QStringLiteral("simulated BlueZ unavailable: ") + ausente));
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        m_bluez = std::make_unique<BluezSimulada>();
        QVERIFY(m_bluez->iniciar());
        m_bluez->usarNesteProcesso();
    }
    void cleanupTestCase() { m_bluez.reset(); }

    // First, while the simulated BlueZ has no adapter yet.
    void noAdapterIsSaidInTheStatusLine()
    {
        // Qt runs the slots in their declaration order, so this one sees BlueZ before the next
        // test adds an adapter.
        TfrmCintaBluetooth dialogo(nullptr, 1000);
        dialogo.show();
        QTRY_VERIFY(dialogo.stStatus->text().startsWith(
            QStringLiteral("Nenhum adaptador Bluetooth foi encontrado")));
        QCOMPARE(dialogo.lbCintas->topLevelItemCount(), 0);
        QVERIFY(dialogo.btProcurar->isEnabled());
    }

    void searchTestAndConfirmStoreTheStrap()
    {
        // The simulation gets an adapter, a strap and another device; only the strap is listed,
        // with its name, address and signal strength.
        QCOMPARE(m_bluez->comando(QStringLiteral("adapter")), QStringLiteral("ok"));
        QCOMPARE(m_bluez->comando(QStringLiteral("strap %1 Garmin HRM").arg(Cinta)),
                 QStringLiteral("ok"));
        QCOMPARE(m_bluez->comando(QStringLiteral("other 11:22:33:44:55:66 Fone")),
                 QStringLiteral("ok"));
        TfrmCintaBluetooth dialogo(nullptr, 2000);
        dialogo.show();
        QTRY_COMPARE(dialogo.stStatus->text(), QStringLiteral("Selecione a cinta."));
        QCOMPARE(dialogo.lbCintas->topLevelItemCount(), 1);
        QTreeWidgetItem *item = dialogo.lbCintas->topLevelItem(0);
        QCOMPARE(item->text(0), QStringLiteral("Garmin HRM"));
        QCOMPARE(item->text(1), Cinta);
        QCOMPARE(item->text(2), QStringLiteral("-58"));
        // Test stays disabled until a strap is selected.
        QVERIFY(!dialogo.btTeste->isEnabled());
        item->setSelected(true);
        QVERIFY(dialogo.btTeste->isEnabled());

        dialogo.btTesteClick();
        // Test is started, and notifications are sent only after the dialog has subscribed to the
        // strap.
        QVERIFY(m_bluez->esperarInscricao(Cinta, 1));
        QTest::qWait(200);
        // "0048" has flags 0x00, so the rate is 72 and contact is not reported. "0449" has flag
        // 0x04 without 0x02, so the rate is 73 and contact reads absent.
        QCOMPARE(m_bluez->comando(QStringLiteral("notify %1 0048").arg(Cinta)),
                 QStringLiteral("ok"));
        QTRY_COMPARE(dialogo.stMedida->text(),
                     QStringLiteral("FC: 72 bpm - contato com a pele: não informado"));
        QCOMPARE(m_bluez->comando(QStringLiteral("notify %1 0449").arg(Cinta)),
                 QStringLiteral("ok"));
        QTRY_COMPARE(dialogo.stMedida->text(),
                     QStringLiteral("FC: 73 bpm - contato com a pele: não"));

        // Confirm accepts the dialog, stores the strap as the source together with its address,
        // and ends the test connection.
        dialogo.btConfirmarClick();
        QCOMPARE(dialogo.result(), int(QDialog::Accepted));
        QCOMPARE(Settings::lerFonteFC(), Settings::FonteFC::Cinta);
        QCOMPARE(Settings::lerCintaBluetooth(), Cinta);
        // The test connection ends with the dialog's choice.
        QTRY_COMPARE(m_bluez->comando(QStringLiteral("state ") + Cinta).left(11),
                     QStringLiteral("connected=0"));
    }

    void serialReceiverChosenAgain()
    {
        // The source is set to the strap first, so switching back to the serial receiver is a
        // visible change.
        Settings::gravarFonteFC(Settings::FonteFC::Cinta);
        TfrmCintaBluetooth dialogo(nullptr, 500);
        dialogo.btSerialClick();
        QCOMPARE(dialogo.result(), int(QDialog::Accepted));
        QCOMPARE(Settings::lerFonteFC(), Settings::FonteFC::Receiver);
    }
};

QTEST_MAIN(TestFrmCintaBluetooth)
#include "tst_frm_cinta_bluetooth.moc"
