/*
 * Shows the evaluation report in a print preview, saves it as a PDF, and drives one evaluation's
 * whole print. ImprimirAvaliacao loads the evaluation and builds the report while a progress
 * window advances, then opens TfrmPreviaRelatorio modally; a failure to load or build ends in an
 * error message instead. The preview paints the report's printout on demand, opens at whole-page
 * zoom and adds a save-as-PDF action that passes the chosen file to GravarPdfRelatorio.
 * ProgressoImpressao borrows the caller's progress window or makes its own, and gives a borrowed
 * window its caption back when destroyed.
 */
#include "report/ui/previa_relatorio.h"

#include "core/messages.h"
#include "core/settings.h"
#include "data/data_module.h"
#include "testrun/ui/prog_bar.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <memory>

namespace
{
const QString TituloProgresso = QStringLiteral("Gerando Relatório...");

QString escolherComDialogo(QWidget *parent, const QString &sugestao)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar como PDF"), sugestao,
                                        QStringLiteral("PDF (*.pdf)"));
}
} // namespace

TfrmPreviaRelatorio::TfrmPreviaRelatorio(RelatorioAvaliacao relatorio, const TfrmDM &dm,
                                         QWidget *parent)
    : QPrintPreviewDialog(parent), escolherArquivoPdf(&escolherComDialogo),
      m_relatorio(std::move(relatorio)), m_dm(dm)
{
    setObjectName(QStringLiteral("frmPreviaRelatorio"));
    setWindowTitle(m_relatorio.titulo);
    report::preparePrinter(*printer());
    printer()->setDocName(m_relatorio.titulo);
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *impressora) { m_relatorio.impressao.paint(*impressora); });

    // The whole page first.
    visualizacao()->setZoomMode(QPrintPreviewWidget::FitInView);
    if (auto *barra = findChild<QToolBar *>()) {
        // Checks the toolbar's fit-page action so that the toolbar agrees with the FitInView zoom
        // set just above; the action is matched by its object name, and none is checked when no
        // action has that name.
        for (QAction *a : barra->actions())
            if (a->objectName() == QLatin1String("fitPageAction"))
                a->setChecked(true);
        barra->addSeparator();
        m_salvarPdf = barra->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                       QStringLiteral("Salvar como PDF..."));
    } else {
        m_salvarPdf = new QAction(QStringLiteral("Salvar como PDF..."), this);
        addAction(m_salvarPdf);
    }
    m_salvarPdf->setObjectName(QStringLiteral("acSalvarPdf"));
    m_salvarPdf->setToolTip(QStringLiteral("Salvar como PDF..."));
    connect(m_salvarPdf, &QAction::triggered, this, &TfrmPreviaRelatorio::salvarPdf);
}

// Looked up among the dialog's children on each call rather than stored.
QPrintPreviewWidget *TfrmPreviaRelatorio::visualizacao() const
{
    return findChild<QPrintPreviewWidget *>();
}

bool TfrmPreviaRelatorio::salvarPdf()
{
    // The suggestion is the name NomeArquivoRelatorio gives the evaluation, under the "Exportados"
    // folder inside the data folder.
    const QString sugestao =
        QDir(m_dm.pastaDados())
            .filePath(QStringLiteral("Exportados/") +
                      NomeArquivoRelatorio(m_relatorio.dados->avaliacao.Avaliacao));
    QString arquivo = escolherArquivoPdf ? escolherArquivoPdf(this, sugestao) : QString();
    if (arquivo.isEmpty())
        return false;
    if (!arquivo.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        arquivo += QStringLiteral(".pdf");
    const QString erro = GravarPdfRelatorio(m_relatorio, arquivo, m_dm);
    if (!erro.isEmpty()) {
        Messages::error(erro, this);
        return false;
    }
    return true;
}

namespace
{
// The progress window of one print: the caller's (its caption given back afterwards, as the
// window serves other work too) or one of its own.
class ProgressoImpressao
{
public:
    explicit ProgressoImpressao(const AmbienteImpressao &ambiente) : m_janela(ambiente.progresso)
    {
        // With no window from the caller, a TfrmProgBar of its own is made, owned by m_propria and
        // destroyed with this object.
        if (!m_janela) {
            m_propria = std::make_unique<TfrmProgBar>(ambiente.janela);
            m_janela = m_propria.get();
        }
        // Saved before the rename so that the destructor can give the window its own caption back.
        m_tituloAntes = m_janela->windowTitle();
        m_janela->setWindowTitle(TituloProgresso);
        m_janela->pbProgBar()->setRange(0, 100);
        m_janela->show();
        passo(0);
    }
    ~ProgressoImpressao()
    {
        m_janela->hide();
        m_janela->setWindowTitle(m_tituloAntes);
    }
    ProgressoImpressao(const ProgressoImpressao &) = delete;
    ProgressoImpressao &operator=(const ProgressoImpressao &) = delete;

    void passo(int valor)
    {
        m_janela->definirProgresso(valor);
        // The report is built on this thread: let the window show its progress.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    TfrmProgBar *janela() const { return m_janela; }

private:
    std::unique_ptr<TfrmProgBar> m_propria;
    TfrmProgBar *m_janela = nullptr;
    QString m_tituloAntes;
};
} // namespace

Impressao ImprimirAvaliacao(TfrmDM &dm, int avaliacao, TDados &dados,
                            const AmbienteImpressao &ambiente)
{
    Impressao r;
    QString erro;
    {
        // The block scope makes the window hide and regain its title before the error message at
        // the end; on success the function returns from inside the block, so the destructor runs
        // only after the preview closes.
        ProgressoImpressao progresso(ambiente);
        r.carga = CarregarAvaliacao(dm, avaliacao, dados);
        if (r.carga.ok()) {
            // 10 after the load; GerarRelatorioCarregado reports the later values through the
            // callback.
            progresso.passo(10);
            PedidoRelatorio pedido;
            pedido.avaliacao = avaliacao;
            pedido.laboratorio = Settings::lerLaboratorio();
            std::optional<RelatorioAvaliacao> relatorio = GerarRelatorioCarregado(
                dm, *r.carga.linha, dados, pedido,
                [&progresso](int valor) { progresso.passo(valor); }, erro);
            if (relatorio) {
                TfrmPreviaRelatorio previa(std::move(*relatorio), dm, ambiente.janela);
                // The preview paints its pages when it first shows; the progress window stays
                // up until then, so the wait is never without a sign.
                QTimer::singleShot(0, progresso.janela(), &QWidget::hide);
                previa.exec();
                // mostrada tells the caller the preview was shown; r.carga holds the load result
                // in every case.
                r.mostrada = true;
                return r;
            }
        } else {
            // A load failure takes its message from the load result; a build failure leaves its
            // message in erro through GerarRelatorioCarregado.
            erro = r.carga.erro;
        }
    } // the progress window is gone before the message shows
    Messages::error(erro, ambiente.janela);
    return r;
}
