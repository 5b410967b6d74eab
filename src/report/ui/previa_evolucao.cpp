/*
 * Builds the progress report's preview dialog and saves the report as a PDF. The constructor
 * prepares the dialog's printer and repaints the report's composite printout whenever the preview
 * asks for pages. It also adds a "Salvar como PDF..." action to the preview's toolbar, or to the
 * dialog itself when no toolbar is found. salvarPdf asks escolherArquivoPdf for a file, adds
 * ".pdf" when it is missing, and leaves the writing to GravarPdfRelatorioEvolucao, showing any
 * error it returns. ImprimirEvolucao builds the report with the laboratory from the settings and
 * runs the dialog modally.
 */
#include "report/ui/previa_evolucao.h"

#include "core/messages.h"
#include "core/settings.h"
#include "data/data_module.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStyle>
#include <QToolBar>

TfrmPreviaEvolucao::TfrmPreviaEvolucao(RelatorioEvolucao relatorio, const TfrmDM &dm,
                                       QWidget *parent)
    : QPrintPreviewDialog(parent), escolherArquivoPdf([](QWidget *p, const QString &sugestao) {
          return QFileDialog::getSaveFileName(p, QStringLiteral("Salvar como PDF"), sugestao,
                                              QStringLiteral("PDF (*.pdf)"));
      }),
      m_relatorio(std::move(relatorio)), m_dm(dm)
{
    setObjectName(QStringLiteral("frmPreviaEvolucao"));
    setWindowTitle(m_relatorio.titulo);
    report::preparePrinter(*printer());
    printer()->setDocName(m_relatorio.titulo);
    // The preview asks for its pages through paintRequested, and each time the whole printout is
    // painted again on the printer it passes.
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *impressora) { m_relatorio.impressao.paint(*impressora); });
    if (auto *visualizacao = findChild<QPrintPreviewWidget *>())
        visualizacao->setZoomMode(QPrintPreviewWidget::FitInView);
    if (auto *barra = findChild<QToolBar *>()) {
        barra->addSeparator();
        m_salvarPdf = barra->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                       QStringLiteral("Salvar como PDF..."));
    } else {
        m_salvarPdf = new QAction(QStringLiteral("Salvar como PDF..."), this);
        addAction(m_salvarPdf);
    }
    m_salvarPdf->setObjectName(QStringLiteral("acSalvarPdf"));
    connect(m_salvarPdf, &QAction::triggered, this, &TfrmPreviaEvolucao::salvarPdf);
}

bool TfrmPreviaEvolucao::salvarPdf()
{
    const QString sugestao =
        QDir(m_dm.pastaDados())
            .filePath(QStringLiteral("Exportados/") + m_relatorio.titulo + QStringLiteral(".pdf"));
    // A null chooser counts as a cancel, so nothing is written and false is returned.
    QString arquivo = escolherArquivoPdf ? escolherArquivoPdf(this, sugestao) : QString();
    if (arquivo.isEmpty())
        return false;
    // The check ignores case: "Laudo.PDF" stays as it is, while "Laudo" becomes "Laudo.pdf".
    if (!arquivo.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        arquivo += QStringLiteral(".pdf");
    const QString erro = GravarPdfRelatorioEvolucao(m_relatorio, arquivo, m_dm);
    // Any non-empty string from the writer is an error; it is shown here, so the caller only sees
    // false.
    if (!erro.isEmpty()) {
        Messages::error(erro, this);
        return false;
    }
    return true;
}

void ImprimirEvolucao(const TfrmDM &dm, const EvolucaoAvaliado &evolucao, QWidget *parent)
{
    TfrmPreviaEvolucao previa(MontarRelatorioEvolucao(evolucao, Settings::lerLaboratorio()), dm,
                              parent);
    previa.exec();
}
