// Every dialog shown with the dialogs' appearance: a tool-window frame (small caption, no
// minimise or maximise box) and the warm background; the parameters dialog 306 wide, its former
// 432-pixel client area grown by the database group.
#include "chart/ui/frm_conf_grafico.h"
#include "chart/ui/frm_visu_grafico.h"
#include "data/data_module.h"
#include "registry/ui/frm_cad_avaliados.h"
#include "registry/ui/frm_cad_protocolos.h"
#include "registry/ui/frm_novo_avaliado.h"
#include "registry/ui/frm_novo_grupo.h"
#include "registry/ui/frm_novo_protocolo.h"
#include "registry/ui/frm_parametros.h"
#include "results/ui/frm_exportar_campos.h"
#include "support/messages_recorder.h"
#include "testrun/ui/fc_limiar.h"
#include "testrun/ui/nova_avaliacao.h"
#include "testrun/ui/prog_bar.h"
#include "widgets/dialog_style.h"

#include <QApplication>
#include <QLayout>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using Fabrica = std::function<std::unique_ptr<QWidget>(TfrmDM &)>;
// Registering the factory type lets it be a data column; each row builds its dialog only when the
// test runs, using the shared data module.
Q_DECLARE_METATYPE(Fabrica)

class TstJanelasFerramenta : public QObject
{
    Q_OBJECT

    QTemporaryDir m_pasta;
    // One data module shared by every row, built in initTestCase() and released in
    // cleanupTestCase() before m_pasta is destroyed.
    std::unique_ptr<TfrmDM> m_dm;
    TDados m_dados;
    TProtocolo m_protocolo;

private slots:
    void initTestCase()
    {
        // Brazilian Portuguese is made the default locale before any dialog is built, so every
        // dialog formats with it.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QVERIFY(m_pasta.isValid());
        m_dm = std::make_unique<TfrmDM>(m_pasta.path());
        QVERIFY(m_dm->TabelasAbertas);
        // Minimal data for the dialogs that take measurements: entries 1 and 2 with total times of
        // 15 and 30, and a load unit.
        m_dados.NumAmostras = 2;
        m_dados.Amostras[1].TempoTotal = 15;
        m_dados.Amostras[2].TempoTotal = 30;
        m_protocolo.UnidCarga = QStringLiteral("watts");
    }
    void cleanupTestCase() { m_dm.reset(); }

    void dialogoTemMolduraDeFerramenta_data()
    {
        QTest::addColumn<Fabrica>("criar");
        const auto linha = [](const char *nome, Fabrica f) { QTest::newRow(nome) << f; };
        linha("Parâmetros", [](TfrmDM &dm) { return std::make_unique<TfrmParametros>(dm); });
        // Captures this so the dialog receives the fixture's m_dados and m_protocolo.
        linha("Nova Avaliação", [this](TfrmDM &dm) {
            return std::make_unique<TfrmNovaAvaliacao>(dm, m_dados, m_protocolo);
        });
        linha("Novo Avaliado", [](TfrmDM &dm) { return std::make_unique<TfrmNovoAvaliado>(dm); });
        linha("Novo Grupo", [](TfrmDM &dm) { return std::make_unique<TfrmNovoGrupo>(dm); });
        linha("Cadastro de Avaliados",
              [](TfrmDM &dm) { return std::make_unique<TfrmCadAvaliados>(dm); });
        linha("Cadastro de Grupos", [](TfrmDM &dm) { return std::make_unique<TfrmCadGrupos>(dm); });
        linha("Cadastro de Protocolos",
              [](TfrmDM &dm) { return std::make_unique<TfrmCadProtocolos>(dm); });
        linha("Novo Protocolo", [](TfrmDM &dm) { return std::make_unique<TfrmNovoProtocolo>(dm); });
        linha("Configuração do Gráfico",
              [](TfrmDM &) { return std::make_unique<TfrmConfGrafico>(); });
        linha("Gráfico", [](TfrmDM &) { return std::make_unique<TfrmVisuGrafico>(); });
        linha("Frequência Cardíaca do Ventrix", [this](TfrmDM &) {
            return std::make_unique<TfrmFCLimiar>(m_dados, m_protocolo, 15);
        });
        linha("Gerando gráfico...", [](TfrmDM &) { return std::make_unique<TfrmProgBar>(); });
        linha("Exportar...", [](TfrmDM &) { return std::make_unique<TfrmExportarCampos>(); });
    }
    void dialogoTemMolduraDeFerramenta()
    {
        QFETCH(Fabrica, criar);
        // Answers any message box raised while a dialog opens, so no box blocks the test.
        MessagesRecorder rec(true);
        std::unique_ptr<QWidget> janela = criar(*m_dm);
        janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(janela.get()));
        // The mask keeps only the window type, so hint bits do not affect the comparison with
        // Qt::Tool.
        QCOMPARE(janela->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(!(janela->windowFlags() & Qt::WindowMinMaxButtonsHint));
        // The native window made by show() must carry the tool type too, not just the widget
        // flags.
        QCOMPARE(janela->windowHandle()->flags() & Qt::WindowType_Mask, Qt::Tool);
        // Each dialog's background must equal corFundo().
        QCOMPARE(janela->palette().color(QPalette::Window), corFundo());
    }

    void parametrosCom306DeLarguraEOGrupoDoBanco()
    {
        MessagesRecorder rec;
        TfrmParametros dlg(*m_dm);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.width(), 306);
        // Taller than 432, the client area before the database group was added.
        QVERIFY(dlg.height() > 432);
        // Equal minimum and maximum sizes mean the operator cannot resize the dialog.
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize()); // a fixed size
        // Everything fits: no group is squeezed below what it needs.
        QVERIFY(dlg.layout()->minimumSize().height() <= dlg.height());
    }
};

QTEST_MAIN(TstJanelasFerramenta)
#include "tst_janelas_ferramenta.moc"
