// The field chooser: adapted to the ergometer, restored from the remembered choice, "&Confirmar"
// only with something to export, and the confirmed choice as flags and remembered settings.
#include "app/settings.h"
#include "results/ui/frm_exportar_campos.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

// Each test writes the remembered choice into a settings file under a temporary directory, builds
// the dialog and adapts it to an ergometer. It then checks the list, the buttons and what
// confirming or cancelling leaves in the settings.
class TstFrmExportarCampos : public QObject
{
    Q_OBJECT
private slots:
    // Pointing XDG_CONFIG_HOME at the temporary directory before any settings access keeps the
    // tests off the user's settings; the check confirms the storage path moved there.
    void initTestCase();
    void init();
    void adaptaAoErgometro_data();
    void adaptaAoErgometro();
    void todosOsCamposExportaTudoESoGravaAOpcao();
    void selecionadosRestauradosEGravados();
    void confirmarSoComAlgumCampo();
    void cancelarNaoGravaNada();

private:
    static void lembrar(int opcao, std::initializer_list<int> marcados);
    QTemporaryDir m_config;
};

void TstFrmExportarCampos::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    QVERIFY(Settings::localArmazenamento().startsWith(m_config.path()));
}

// Removing the settings file before each test makes every test start with nothing remembered.
void TstFrmExportarCampos::init()
{
    QFile::remove(Settings::localArmazenamento());
}

void TstFrmExportarCampos::lembrar(int opcao, std::initializer_list<int> marcados)
{
    Settings::gravarInteiro(Settings::Secao, Settings::Nome::EC_OP, opcao);
    for (int i : marcados)
        Settings::gravarBooleano(Settings::Secao, Settings::Nome::EC(i), true);
}

void TstFrmExportarCampos::adaptaAoErgometro_data()
{
    QTest::addColumn<bool>("ciclo");
    QTest::addColumn<QString>("carga");
    QTest::newRow("ciclo") << true << "Carga (watts)";
    QTest::newRow("esteira") << false << "Carga (km/h)";
}

// Item 26 (kgfm) is enabled only on a cycle, and items 27 to 31 only on a treadmill. A remembered
// tick shows only where the item is enabled, and item 25's text names the ergometer's load unit.
void TstFrmExportarCampos::adaptaAoErgometro()
{
    QFETCH(bool, ciclo);
    QFETCH(QString, carga);
    lembrar(2, {26, 27, 31});
    TfrmExportarCampos dlg;
    dlg.adaptar(ciclo);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Exportar..."));
    QCOMPARE(dlg.clCampos()->count(), NumCamposExportacao);
    QCOMPARE(dlg.clCampos()->item(0)->text(),
             QStringLiteral("--------------------- Avaliação ---------------------"));
    QCOMPARE(dlg.clCampos()->item(25)->text(), carga);
    auto habilitado = [&](int i) {
        return bool(dlg.clCampos()->item(i)->flags() & Qt::ItemIsEnabled);
    };
    auto marcado = [&](int i) { return dlg.clCampos()->item(i)->checkState() == Qt::Checked; };
    QCOMPARE(habilitado(26), ciclo);
    QCOMPARE(marcado(26), ciclo); // remembered, shown only where it applies
    for (int i = 27; i <= 31; ++i)
        QCOMPARE(habilitado(i), !ciclo);
    QCOMPARE(marcado(27), !ciclo);
    QCOMPARE(marcado(31), !ciclo);
    QVERIFY(habilitado(24) && habilitado(25) && habilitado(32));
}

void TstFrmExportarCampos::todosOsCamposExportaTudoESoGravaAOpcao()
{
    lembrar(1, {5});
    TfrmExportarCampos dlg;
    dlg.adaptar(true);
    QVERIFY(dlg.rbTodos()->isChecked());
    QVERIFY(!dlg.clCampos()->isEnabled());
    QVERIFY(dlg.btConfirmar()->isEnabled());
    dlg.btConfirmar()->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.flags(), todosOsCampos());
    QCOMPARE(Settings::lerInteiro(Settings::Secao, Settings::Nome::EC_OP, 0), 1);
    QVERIFY(Settings::lerBooleano(Settings::Secao, Settings::Nome::EC(5), false));
    QVERIFY(!Settings::lerBooleano(Settings::Secao, Settings::Nome::EC(6), true));
}

void TstFrmExportarCampos::selecionadosRestauradosEGravados()
{
    // Remembered on a cycle evaluation: 1, 26 (cycle only) and 37. Shown on a treadmill one:
    // 26 is disabled and unticked, and is remembered as no once confirmed.
    lembrar(2, {1, 26, 37});
    TfrmExportarCampos dlg;
    dlg.adaptar(false);
    QVERIFY(dlg.rbSelecionados()->isChecked());
    QVERIFY(dlg.clCampos()->isEnabled());
    QCOMPARE(dlg.clCampos()->item(1)->checkState(), Qt::Checked);
    QCOMPARE(dlg.clCampos()->item(26)->checkState(), Qt::Unchecked);
    dlg.clCampos()->item(28)->setCheckState(Qt::Checked);
    dlg.btConfirmar()->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    ExportFlags esperado{};
    esperado[1] = esperado[28] = esperado[37] = true;
    QCOMPARE(dlg.flags(), esperado);
    QCOMPARE(Settings::lerInteiro(Settings::Secao, Settings::Nome::EC_OP, 0), 2);
    // Each read passes the opposite of the expected value as its default, so a key that was never
    // written fails the comparison.
    for (int i = 0; i < NumCamposExportacao; ++i)
        QCOMPARE(Settings::lerBooleano(Settings::Secao, Settings::Nome::EC(i), !esperado[i]),
                 esperado[i]);
}

void TstFrmExportarCampos::confirmarSoComAlgumCampo()
{
    lembrar(2, {});
    TfrmExportarCampos dlg;
    dlg.adaptar(true);
    QVERIFY(!dlg.btConfirmar()->isEnabled());
    // The two headings export nothing.
    dlg.clCampos()->item(0)->setCheckState(Qt::Checked);
    dlg.clCampos()->item(23)->setCheckState(Qt::Checked);
    QVERIFY(!dlg.btConfirmar()->isEnabled());
    dlg.clCampos()->item(37)->setCheckState(Qt::Checked);
    QVERIFY(dlg.btConfirmar()->isEnabled());
    dlg.clCampos()->item(37)->setCheckState(Qt::Unchecked);
    QVERIFY(!dlg.btConfirmar()->isEnabled());
    dlg.rbTodos()->setChecked(true);
    QVERIFY(dlg.btConfirmar()->isEnabled());
    QVERIFY(!dlg.clCampos()->isEnabled());
    dlg.rbSelecionados()->setChecked(true);
    QVERIFY(!dlg.btConfirmar()->isEnabled());
}

// Cancelling after changing a tick and the option leaves both remembered settings as they were.
void TstFrmExportarCampos::cancelarNaoGravaNada()
{
    lembrar(2, {3});
    TfrmExportarCampos dlg;
    dlg.adaptar(true);
    dlg.clCampos()->item(4)->setCheckState(Qt::Checked);
    dlg.rbTodos()->setChecked(true);
    dlg.btCancelar()->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(Settings::lerInteiro(Settings::Secao, Settings::Nome::EC_OP, 0), 2);
    QVERIFY(!Settings::lerBooleano(Settings::Secao, Settings::Nome::EC(4), false));
}

QTEST_MAIN(TstFrmExportarCampos)
#include "tst_frm_exportar_campos.moc"
