#include "report/ui/previa_relatorio.h"

#include "app/messages.h"
#include "app/settings.h"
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

QPrintPreviewWidget *TfrmPreviaRelatorio::visualizacao() const
{
    return findChild<QPrintPreviewWidget *>();
}

bool TfrmPreviaRelatorio::salvarPdf()
{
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

bool ImprimirAvaliacao(TfrmDM &dm, int avaliacao, TDados &dados, QWidget *parent)
{
    auto progresso = std::make_unique<TfrmProgBar>(parent);
    progresso->setWindowTitle(TituloProgresso);
    progresso->pbProgBar()->setRange(0, 100);
    progresso->definirProgresso(0);
    progresso->show();
    auto passo = [&progresso](int valor) {
        progresso->definirProgresso(valor);
        // The report is built on this thread: let the window show its progress.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    passo(0);

    PedidoRelatorio pedido;
    pedido.avaliacao = avaliacao;
    pedido.laboratorio =
        Settings::lerTexto(Settings::Secao, Settings::Nome::Laboratorio, QString());
    QString erro;
    std::optional<RelatorioAvaliacao> relatorio = GerarRelatorio(dm, pedido, dados, passo, erro);
    if (!relatorio) {
        progresso.reset();
        Messages::error(erro, parent);
        return false;
    }

    TfrmPreviaRelatorio previa(std::move(*relatorio), dm, parent);
    // The preview paints its pages when it first shows; the progress window stays up until
    // then, so the wait is never without a sign.
    QTimer::singleShot(0, progresso.get(), &QWidget::close);
    previa.exec();
    return true;
}
