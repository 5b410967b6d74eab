// The browser's export buttons as the operator meets them: field chooser, save dialog, the file,
// the progress window and the browser's state given back whatever happens.
#include "core/settings.h"
#include "fixture_exportacao.h"
#include "results/exportacao_progresso.h"
#include "results/ui/exportacao_consulta.h"
#include "results/ui/frm_consulta.h"
#include "results/ui/frm_exportar_campos.h"
#include "support/messages_recorder.h"
#include "testrun/avaliacao_corrente.h"
#include "testrun/ui/prog_bar.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace
{
// Answers the next modal window of type T once it is showing. A window that never comes (or
// another one in its place) is closed after 10 s, so a failing test ends instead of hanging.
template <class T> void responder(std::function<void(T *)> resposta)
{
    // The pending timer holds the attempt; the attempt refers to itself only weakly, so it is
    // freed once no timer is left.
    auto tentar = std::make_shared<std::function<void(int)>>();
    *tentar = [fraco = std::weak_ptr(tentar), resposta](int restantes) {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *w = qobject_cast<T *>(modal); w && w->isVisible()) {
            resposta(w);
        } else if (restantes == 0) {
            qWarning("the expected window did not come");
            if (auto *d = qobject_cast<QDialog *>(modal))
                d->reject();
        } else {
            QTimer::singleShot(10,
                               [proximo = fraco.lock(), restantes] { (*proximo)(restantes - 1); });
        }
    };
    QTimer::singleShot(0, [tentar] { (*tentar)(1000); });
}

void escolherCampos(const QList<int> &campos)
{
    responder<TfrmExportarCampos>([campos](TfrmExportarCampos *dlg) {
        dlg->rbSelecionados()->setChecked(true);
        for (int i = 0; i < NumCamposExportacao; ++i)
            dlg->clCampos()->item(i)->setCheckState(Qt::Unchecked);
        for (int i : campos)
            dlg->clCampos()->item(i)->setCheckState(Qt::Checked);
        dlg->btConfirmar()->click();
    });
}

// Answers the save dialog with `nome` (empty: cancels) and records the proposed name.
void salvarComo(const QString &nome, QString *proposto = nullptr)
{
    responder<QFileDialog>([nome, proposto](QFileDialog *dlg) {
        if (proposto)
            *proposto = dlg->selectedFiles().value(0);
        if (nome.isEmpty()) {
            dlg->reject();
            return;
        }
        // As the operator types it (selectFile leaves a focused name box alone).
        dlg->setDirectory(QFileInfo(nome).path());
        dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
            ->setText(QFileInfo(nome).fileName());
        static_cast<QDialog *>(dlg)->accept(); // QFileDialog hides it; it checks the name
    });
}
} // namespace

class TstExportacaoConsulta : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void textoDoExemplo_data();
    void textoDoExemplo();
    void desistirNaoGravaNada();
    void planilhaGravadaEAberta();
    void avisoDizOndeFicouEAbreAPasta_data();
    void avisoDizOndeFicouEAbreAPasta();
    void falhaMostraOMotivoEDevolveOEstado();
    void tipoEscolhidoDaAExtensao();
    void botoesDaConsulta();

private:
    AmbienteExportacao ambiente();
    QTemporaryDir m_config;
    BancoExportacao m_banco;
    QWidget m_consulta;
    TfrmProgBar *m_progresso = nullptr;
    QList<bool> m_estados;      // the browser's exportando() calls
    QList<int> m_maximos;       // the bar's range when it moved
    QStringList m_abertas;      // workbooks handed to the desktop
    QStringList m_pastas;       // folders shown by "Abrir Pasta"
    bool m_planilhaAbre = true; // whether a spreadsheet program takes the workbook
    QStringList m_titulos;      // the progress window's caption when the bar moved
};

void TstExportacaoConsulta::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    QVERIFY(m_banco.gravar(linhaExemplo(), amostrasExemplo()));
    AvMestreLinha estranha = linhaExemplo();
    estranha.Avaliacao = 13;
    estranha.Obs = QStringLiteral("Erdős");
    QVERIFY(m_banco.gravar(estranha, amostrasExemplo()));
    m_progresso = new TfrmProgBar(&m_consulta);
    connect(m_progresso->pbProgBar(), &QProgressBar::valueChanged, this, [this] {
        m_maximos << m_progresso->pbProgBar()->maximum();
        m_titulos << m_progresso->windowTitle();
    });
}

void TstExportacaoConsulta::init()
{
    m_estados.clear();
    m_maximos.clear();
    m_abertas.clear();
    m_pastas.clear();
    m_titulos.clear();
    m_planilhaAbre = true;
}

AmbienteExportacao TstExportacaoConsulta::ambiente()
{
    AmbienteExportacao a;
    a.janela = &m_consulta;
    a.dm = m_banco.dm.get();
    a.pasta = m_banco.pasta.path();
    a.progresso = m_progresso;
    a.exportando = [this](bool sim) { m_estados << sim; };
    a.abrirPlanilha = [this](const QString &arquivo) {
        m_abertas << arquivo;
        return m_planilhaAbre;
    };
    a.abrirPasta = [this](const QString &pasta) {
        m_pastas << pasta;
        return true;
    };
    return a;
}

void TstExportacaoConsulta::textoDoExemplo_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<char>("separador");
    QTest::newRow(".txt") << "exemplo.txt" << '\t';
    QTest::newRow(".csv") << "exemplo.csv" << ';';
}

void TstExportacaoConsulta::textoDoExemplo()
{
    QFETCH(QString, nome);
    QFETCH(char, separador);
    const QString arquivo = m_banco.arquivo(nome);
    QString proposto;
    escolherCampos(CamposExemplo);
    QTimer::singleShot(0, [&] { salvarComo(arquivo, &proposto); });
    MessagesRecorder mensagens;
    QVERIFY(exportarTextoDaConsulta(ambiente(), 12));
    QCOMPARE(mensagens.texts(), QStringList{mensagemExportado(arquivo)});
    QCOMPARE(QFileInfo(proposto).fileName(), QStringLiteral("Ventrix60-Avaliação12.txt"));
    QCOMPARE(conteudo(arquivo), arquivoExemplo(separador));
    QCOMPARE(m_estados, (QList<bool>{true, false}));
    QCOMPARE(m_titulos.last(), QStringLiteral("Exportando..."));
    QVERIFY(!m_progresso->isVisible());
    QCOMPARE(m_progresso->windowTitle(), QStringLiteral("Gerando gráfico...")); // its own again
    QCOMPARE(m_maximos.last(), totalProgresso(2));
    QCOMPARE(m_progresso->pbProgBar()->value(), totalProgresso(2));
}

void TstExportacaoConsulta::desistirNaoGravaNada()
{
    const QStringList antes = QDir(m_banco.pasta.path()).entryList(QDir::Files);
    // "C&ancelar" in the chooser: no save dialog follows.
    responder<TfrmExportarCampos>([](TfrmExportarCampos *dlg) { dlg->btCancelar()->click(); });
    QVERIFY(!exportarTextoDaConsulta(ambiente(), 12));
    QCOMPARE(m_estados, (QList<bool>{true, false}));
    // Cancelling the save dialog, for text and for the workbook.
    escolherCampos({1});
    QTimer::singleShot(0, [] { salvarComo({}); });
    QVERIFY(!exportarTextoDaConsulta(ambiente(), 12));
    salvarComo({});
    QVERIFY(!exportarPlanilhaDaConsulta(ambiente(), 12));
    QCOMPARE(m_estados, (QList<bool>{true, false, true, false, true, false}));
    QVERIFY(m_abertas.isEmpty());
    QCOMPARE(QDir(m_banco.pasta.path()).entryList(QDir::Files), antes);
    QVERIFY(m_maximos.isEmpty()); // the progress window never showed
}

void TstExportacaoConsulta::planilhaGravadaEAberta()
{
    const QString arquivo = m_banco.arquivo(QStringLiteral("avaliacao.xlsx"));
    QString proposto;
    salvarComo(arquivo, &proposto);
    MessagesRecorder mensagens;
    QVERIFY(exportarPlanilhaDaConsulta(ambiente(), 12));
    QCOMPARE(mensagens.texts(), QStringList{mensagemExportado(arquivo)});
    QCOMPARE(QFileInfo(proposto).fileName(), QStringLiteral("Ventrix-Avaliação12.xlsx"));
    QVERIFY(conteudo(arquivo).startsWith("PK\x03\x04"));
    QCOMPARE(m_abertas, QStringList{arquivo});
    QCOMPARE(m_estados, (QList<bool>{true, false}));
    QCOMPARE(m_maximos.last(), totalProgresso(2));
    QVERIFY(!m_progresso->isVisible());
}

void TstExportacaoConsulta::avisoDizOndeFicouEAbreAPasta_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("planilhaAbre");
    QTest::addColumn<int>("botao"); // pressed in the message: 0 "Abrir Pasta", 1 "OK"
    QTest::newRow(".txt, Abrir Pasta") << "aviso.txt" << true << 0;
    QTest::newRow(".csv, OK") << "aviso.csv" << true << 1;
    QTest::newRow(".xlsx, Abrir Pasta") << "aviso.xlsx" << true << 0;
    QTest::newRow(".xlsx without a spreadsheet program") << "sem-programa.xlsx" << false << 1;
}

// Every export that wrote its file ends with "Exportado para <file>" (caption "Ventrix",
// information icon) and the buttons "Abrir Pasta" and "OK", "OK" the one Enter presses; "Abrir
// Pasta" shows the file's folder. The message comes once the progress window is gone, and also
// when no spreadsheet program took the workbook (then it says so).
void TstExportacaoConsulta::avisoDizOndeFicouEAbreAPasta()
{
    QFETCH(QString, nome);
    QFETCH(bool, planilhaAbre);
    QFETCH(int, botao);
    m_planilhaAbre = planilhaAbre;
    const QString arquivo = m_banco.arquivo(nome);
    const bool planilha = nome.endsWith(QLatin1String(".xlsx"));
    // The recorder's list and queue, with a look at the progress window as each message comes
    // (the recorder puts the default handler back at the end).
    MessagesRecorder mensagens;
    mensagens.escolhas << botao;
    bool progressoVisivel = true;
    Messages::setHandler([&](const Message &m, QWidget *) -> int {
        progressoVisivel = m_progresso->isVisible();
        mensagens.messages << m;
        return mensagens.escolhas.isEmpty() ? -1 : mensagens.escolhas.takeFirst();
    });
    if (planilha) {
        salvarComo(arquivo);
        QVERIFY(exportarPlanilhaDaConsulta(ambiente(), 12));
    } else {
        escolherCampos(CamposExemplo);
        QTimer::singleShot(0, [&] { salvarComo(arquivo); });
        QVERIFY(exportarTextoDaConsulta(ambiente(), 12));
    }
    QVERIFY(QFileInfo(arquivo).isFile());
    QCOMPARE(mensagens.messages.size(), 1);
    const Message &m = mensagens.last();
    QString esperado = QStringLiteral("Exportado para ") + QDir::toNativeSeparators(arquivo);
    if (!planilhaAbre)
        esperado += QStringLiteral("\nNenhum programa de planilhas pôde abri-lo.");
    QCOMPARE(m.text, esperado);
    QCOMPARE(m.kind, MessageKind::Information);
    QCOMPARE(m.caption, QStringLiteral("Ventrix"));
    QCOMPARE(m.opcoes, (QStringList{"Abrir Pasta", "OK"}));
    QCOMPARE(m.padrao, 1);
    QVERIFY(!progressoVisivel);
    QCOMPARE(m_abertas, planilha ? QStringList{arquivo} : QStringList{});
    QCOMPARE(m_pastas, botao == 0 ? QStringList{QFileInfo(arquivo).absolutePath()} : QStringList{});
    QCOMPARE(m_estados, (QList<bool>{true, false}));
}

void TstExportacaoConsulta::falhaMostraOMotivoEDevolveOEstado()
{
    const QString arquivo = m_banco.arquivo(QStringLiteral("estranha.txt"));
    escolherCampos({1, 22});
    QTimer::singleShot(0, [&] { salvarComo(arquivo); });
    MessagesRecorder mensagens;
    QVERIFY(!exportarTextoDaConsulta(ambiente(), 13));
    QCOMPARE(mensagens.count(MessageKind::Error), 1);
    QCOMPARE(mensagens.last().caption, QStringLiteral("Erro"));
    QVERIFY2(mensagens.last().text.contains(QStringLiteral("U+0151")),
             qPrintable(mensagens.last().text));
    QVERIFY(!QFile::exists(arquivo));
    QCOMPARE(m_estados, (QList<bool>{true, false}));
    QVERIFY(!m_progresso->isVisible());

    // An evaluation that is not there.
    mensagens.clear();
    QVERIFY(!exportarTextoDaConsulta(ambiente(), 99));
    QCOMPARE(mensagens.texts(), QStringList{"Avaliação 99 não encontrada."});
}

void TstExportacaoConsulta::tipoEscolhidoDaAExtensao()
{
    auto dlg = std::make_unique<QFileDialog>();
    prepararDialogoExportarTexto(dlg.get(), 7);
    QCOMPARE(dlg->nameFilters(), (QStringList{"Arquivo de Texto (tabulado) (*.txt)",
                                              "Arquivo de Texto (separado por vígula) (*.csv)"}));
    QCOMPARE(dlg->defaultSuffix(), QStringLiteral("txt"));
    QCOMPARE(dlg->testOption(QFileDialog::DontConfirmOverwrite), false);
    dlg->show();
    auto *nome = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(nome);
    QCOMPARE(nome->text(), QStringLiteral("Ventrix60-Avaliação7.txt"));
    dlg->selectNameFilter(dlg->nameFilters().at(1));
    emit dlg->filterSelected(dlg->nameFilters().at(1));
    QCOMPARE(nome->text(), QStringLiteral("Ventrix60-Avaliação7.csv"));
    QCOMPARE(dlg->defaultSuffix(), QStringLiteral("csv"));
    // The same dialog then serves the workbook: its own type and name, no text rule left.
    prepararDialogoExportarPlanilha(dlg.get(), 7);
    QCOMPARE(dlg->nameFilters(), QStringList{"Arquivos do Microsoft Excel (*.xlsx)"});
    QCOMPARE(nome->text(), QStringLiteral("Ventrix-Avaliação7.xlsx"));
    QCOMPARE(dlg->defaultSuffix(), QStringLiteral("xlsx"));
}

void TstExportacaoConsulta::botoesDaConsulta()
{
    // The browser's own buttons, on its current evaluation, with its save dialog and progress
    // window; its close button is off while the export runs.
    AvaliacaoCorrente estado;
    TfrmConsulta consulta(*m_banco.dm, estado);
    QStringList abertas, pastas;
    consulta.abrirPlanilha = [&abertas](const QString &arquivo) {
        abertas << arquivo;
        return true;
    };
    consulta.abrirPasta = [&pastas](const QString &pasta) {
        pastas << pasta;
        return true;
    };
    MessagesRecorder mensagens;
    mensagens.escolhas << 1 << 0; // "OK" after the text, "Abrir Pasta" after the workbook
    consulta.show();
    QVERIFY(consulta.btExportarTexto()->isEnabled());
    QCOMPARE(consulta.consulta().avaliacaoAtual()->Avaliacao, 12);

    bool fecharDuranteExportacao = true;
    responder<TfrmExportarCampos>([&](TfrmExportarCampos *dlg) {
        fecharDuranteExportacao = consulta.btFechar()->isEnabled();
        dlg->rbSelecionados()->setChecked(true);
        for (int i = 0; i < NumCamposExportacao; ++i)
            dlg->clCampos()->item(i)->setCheckState(CamposExemplo.contains(i) ? Qt::Checked
                                                                              : Qt::Unchecked);
        QTimer::singleShot(0, [&] {
            salvarComo(QDir(consulta.pastaExportados()).filePath(QStringLiteral("c.csv")));
        });
        dlg->btConfirmar()->click();
    });
    consulta.btExportarTexto()->click();
    QVERIFY(!fecharDuranteExportacao);
    QVERIFY(consulta.btFechar()->isEnabled());
    QCOMPARE(conteudo(QDir(consulta.pastaExportados()).filePath(QStringLiteral("c.csv"))),
             arquivoExemplo(';'));

    QString proposto;
    salvarComo(QDir(consulta.pastaExportados()).filePath(QStringLiteral("c.xlsx")), &proposto);
    consulta.btExportarExcel()->click();
    QCOMPARE(proposto,
             QDir(consulta.pastaExportados()).filePath(QStringLiteral("Ventrix-Avaliação12.xlsx")));
    QCOMPARE(abertas, QStringList{QDir(consulta.pastaExportados()).filePath("c.xlsx")});
    QCOMPARE(mensagens.texts(),
             (QStringList{mensagemExportado(QDir(consulta.pastaExportados()).filePath("c.csv")),
                          mensagemExportado(QDir(consulta.pastaExportados()).filePath("c.xlsx"))}));
    QCOMPARE(pastas, QStringList{QDir(consulta.pastaExportados()).absolutePath()});
    QVERIFY(!consulta.progBar()->isVisible());
    QVERIFY(consulta.btFechar()->isEnabled());
}

QTEST_MAIN(TstExportacaoConsulta)
#include "tst_exportacao_consulta.moc"
