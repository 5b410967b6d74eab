/*
 * Builds the chart viewer: a title strip, a strip of three tool buttons and the ImagemGrafico
 * picture with a hidden "Aguarde..." label over it, all laid out by organizar on every resize.
 * desenharGrandeza draws the chart into the control's bitmap. It also keeps a closure that redraws
 * the same chart as vectors, along with the size it was made for. Saving maps the chosen filter
 * back to a type 1..4 and calls exportar, which hands the closure to exportarImagem only while
 * that size still equals the bitmap's.
 */
#include "chart/ui/frm_visu_grafico.h"

#include "chart/descriptions.h"
#include "chart/ui/exportacao.h"
#include "chart/ui/imagem_grafico.h"
#include "core/messages.h"
#include "data/database.h"
#include "widgets/caption_strip.h"
#include "widgets/dialog_style.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace
{
// This is both each tool button's side and the button strip's height; the buttons are placed this
// many pixels apart.
constexpr int TamanhoBotao = 32;

QToolButton *botao(QWidget *pai, const char *nome, QStyle::StandardPixmap icone,
                   const QString &dica)
{
    auto *b = new QToolButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoRaise(true); // flat
    b->setIcon(pai->style()->standardIcon(icone));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(dica);
    b->resize(TamanhoBotao, TamanhoBotao);
    return b;
}
} // namespace

// m_arquivoBanco starts as the default data folder's database file until definirArquivoBanco
// replaces it.
TfrmVisuGrafico::TfrmVisuGrafico(QWidget *parent, QWidget *main)
    : QWidget(parent), m_grafico(std::make_unique<TGrafico>()),
      m_arquivoBanco(QDir(BancoDados::pastaDadosPadrao()).filePath(BancoDados::NomeArquivo))
{
    setObjectName(QStringLiteral("frmVisuGrafico"));
    setWindowTitle(QStringLiteral("Gráfico"));
    aplicarEstiloDialogo(this);

    lbGrafico = new FaixaTitulo(QStringLiteral("Gráfico"), this);
    lbGrafico->setObjectName(QStringLiteral("lbGrafico"));

    pnBotoes = new QFrame(this);
    pnBotoes->setObjectName(QStringLiteral("pnBotoes"));
    btAreaTransf = botao(pnBotoes, "btAreaTransf", QStyle::SP_FileDialogContentsView,
                         QStringLiteral("Exportar gráfico para Área de Transferência..."));
    btSalvar = botao(pnBotoes, "btSalvar", QStyle::SP_DialogSaveButton,
                     QStringLiteral("Exportar gráfico para arquivo..."));
    btFechar = botao(pnBotoes, "btFechar", QStyle::SP_DialogCloseButton,
                     QStringLiteral("Fechar Gráfico..."));
    // btFechar is placed by organizar instead, at the strip's right end, which depends on the
    // width.
    btAreaTransf->move(0, 0);
    btSalvar->move(TamanhoBotao, 0);
    connect(btAreaTransf, &QToolButton::clicked, this, &TfrmVisuGrafico::btAreaTransfClick);
    connect(btSalvar, &QToolButton::clicked, this, &TfrmVisuGrafico::btSalvarClick);
    connect(btFechar, &QToolButton::clicked, this, &TfrmVisuGrafico::btFecharClick);

    imGrafico = new ImagemGrafico(this);
    imGrafico->setObjectName(QStringLiteral("imGrafico"));
    // As a child of the picture control the label covers only the chart area; organizar sizes it
    // to the control's rect.
    lbAguarde = new QLabel(QStringLiteral("Aguarde..."), imGrafico);
    lbAguarde->setObjectName(QStringLiteral("lbAguarde"));
    lbAguarde->setAlignment(Qt::AlignCenter);
    QFont f = lbAguarde->font();
    f.setPointSize(14);
    f.setBold(true);
    lbAguarde->setFont(f);
    lbAguarde->hide();

    // Created with the size of the main window's client area; the browser then gives it its
    // own size and position.
    QWidget *principal = main ? main : janelaPrincipal();
    // Without any main window the viewer starts at 800 by 600.
    resize(principal ? principal->size() : QSize(800, 600));
    organizar();
    // This runs after organizar, so the first bitmap takes the control's laid-out size, since
    // limpar uses size().
    imGrafico->limpar();
}

TfrmVisuGrafico::~TfrmVisuGrafico() = default;

QImage &TfrmVisuGrafico::bitmap()
{
    return imGrafico->bitmap();
}

void TfrmVisuGrafico::organizar()
{
    const int wc = width();
    const int hc = height();
    // Title frame: centre Wc - 20 wide between two 2-pixel corners, right corner at Wc - 10.
    lbGrafico->setGeometry(8, 6, wc - 16, 25);
    pnBotoes->setGeometry(8, 34, wc - 16, TamanhoBotao);
    btFechar->move(pnBotoes->width() - TamanhoBotao, 0);
    // The picture starts at y 70, under the strip that ends at 66, and stays at least 1 pixel
    // high. For example, an 800 by 600 window gives a 784 by 525 area.
    imGrafico->setGeometry(8, 70, wc - 16, std::max(1, hc - 75));
    lbAguarde->setGeometry(imGrafico->rect());
}

void TfrmVisuGrafico::resizeEvent(QResizeEvent *ev)
{
    QWidget::resizeEvent(ev);
    organizar();
}

void TfrmVisuGrafico::mostrarAguarde(bool visivel)
{
    lbAguarde->setVisible(visivel);
    if (visivel)
        lbAguarde->repaint(); // shown before the (blocking) loading that follows
}

void TfrmVisuGrafico::desenharGrandeza(const TDados &dados, int codigo, bool ciclo)
{
    organizar(); // the window may have been resized while hidden
    DescreverGraficoAvaliacao(*m_grafico, codigo, ciclo);
    imGrafico->limpar();
    // The chart is drawn at the size limpar just gave the bitmap, the same size the closure
    // records below.
    DrawChart(imGrafico->bitmap(), 2, 1, 1, *m_grafico, dados);
    // The same chart again for a vector export, from a copy of the samples.
    const auto copia = std::make_shared<const TDados>(dados);
    // m_tamanhoVetorial lets exportar tell later whether the bitmap still shows this chart.
    const QSize tamanho = imGrafico->bitmap().size();
    m_tamanhoVetorial = tamanho;
    // The closure builds its own chart description and holds a shared copy of the samples, so it
    // still draws after dados or m_grafico change.
    m_vetorial = [copia, codigo, ciclo, tamanho](QPainter &painter) {
        auto g = std::make_unique<TGrafico>();
        DescreverGraficoAvaliacao(*g, codigo, ciclo);
        DrawChart(painter, tamanho, 2, 1, 1, *g, *copia);
    };
    mostrarAguarde(false);
    imGrafico->atualizar();
}

void TfrmVisuGrafico::btAreaTransfClick()
{
    // Converting to RGB32 gives the clipboard an opaque picture, as the file export does.
    QGuiApplication::clipboard()->setImage(bitmap().convertToFormat(QImage::Format_RGB32));
}

QFileDialog *TfrmVisuGrafico::criarDialogoExportar()
{
    auto *sdExportar = new QFileDialog(this, QStringLiteral("Exportar como"));
    sdExportar->setObjectName(QStringLiteral("sdExportar"));
    // Our own dialog everywhere, so the type list can change the typed name's extension.
    sdExportar->setOption(QFileDialog::DontUseNativeDialog);
    sdExportar->setAcceptMode(QFileDialog::AcceptSave);
    sdExportar->setFileMode(QFileDialog::AnyFile);
    sdExportar->setNameFilters(filtrosExportacao());
    sdExportar->selectNameFilter(filtrosExportacao().first());
    // A name typed without a suffix gets ".jpg". exportarImagem still replaces the extension with
    // the chosen type's.
    sdExportar->setDefaultSuffix(QStringLiteral("jpg"));
    sdExportar->setSizeGripEnabled(true);
    connect(sdExportar, &QFileDialog::filterSelected, sdExportar,
            [sdExportar](const QString &filtro) {
                // indexOf gives -1 for a filter not in the list, so tipo becomes 0 and the check
                // below leaves the name alone.
                const int tipo = int(filtrosExportacao().indexOf(filtro)) + 1;
                // The name field is looked up by its object name inside the non-native dialog; if
                // it is not found, nothing is changed.
                auto *nome = sdExportar->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                if (tipo >= 1 && nome && !nome->text().isEmpty())
                    nome->setText(trocarExtensao(nome->text(), tipo));
            });
    return sdExportar;
}

QString TfrmVisuGrafico::exportar(const QString &nome, int tipo)
{
    // The vector drawing only while it is the chart shown (the same size).
    const DesenhoVetorial vetorial =
        m_vetorial && m_tamanhoVetorial == bitmap().size() ? m_vetorial : DesenhoVetorial();
    // When the closure was dropped above, SVG and PDF fall back to drawing this bitmap.
    const ResultadoExportacao r = exportarImagem(bitmap(), nome, tipo, m_arquivoBanco, vetorial);
    if (!r.erro.isEmpty())
        Messages::error(r.erro, this);
    return r.arquivo;
}

void TfrmVisuGrafico::btSalvarClick()
{
    // The unique_ptr deletes the dialog on return, since criarDialogoExportar leaves ownership to
    // the caller.
    std::unique_ptr<QFileDialog> sdExportar(criarDialogoExportar());
    if (sdExportar->exec() != QDialog::Accepted || sdExportar->selectedFiles().isEmpty())
        return;
    const int tipo = int(filtrosExportacao().indexOf(sdExportar->selectedNameFilter())) + 1;
    // std::max turns an unmatched filter (index -1, type 0) into JPG.
    exportar(sdExportar->selectedFiles().constFirst(), std::max(tipo, 1));
}

void TfrmVisuGrafico::btFecharClick()
{
    close();
}
