#include "report/report_engine.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace report
{
namespace
{
// Layout arithmetic tolerance: a band that ends exactly on the bottom margin still fits.
constexpr double Tolerancia = 1e-6;

double dpiDoDispositivo(const QPainter &painter)
{
    const QPaintDevice *d = painter.device();
    return d ? d->logicalDpiX() : DesignDpi;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// PagePainter

PagePainter::PagePainter(QPainter &painter) : m_painter(painter)
{
    m_scale = dpiDoDispositivo(painter) / DesignDpi;
    m_painter.save();
    m_painter.scale(m_scale, m_scale);
}

PagePainter::~PagePainter()
{
    m_painter.restore();
}

QFont PagePainter::qfont(const FontSpec &font) const
{
    QFont f(font.family);
    f.setBold(font.bold);
    // The size the layout means in design pixels; Qt sizes a font from the device's resolution
    // in the painter's own units, which the page scale then enlarges once more.
    const double px = font.pixels > 0 ? font.pixels : font.points * DesignDpi / 72.0;
    const QPaintDevice *d = m_painter.device();
    const double dpiY = d ? d->logicalDpiY() : DesignDpi;
    f.setPointSizeF(std::max(0.1, px * 72.0 / dpiY));
    return f;
}

double PagePainter::textWidth(const QString &text, const FontSpec &font) const
{
    return QFontMetricsF(qfont(font), m_painter.device()).horizontalAdvance(text);
}

QString PagePainter::fittingText(const QString &text, const FontSpec &font, double width) const
{
    const QFontMetricsF metricas(qfont(font), m_painter.device());
    if (metricas.horizontalAdvance(text) <= width + Tolerancia)
        return text;
    // The longest leading part that fits, never splitting a surrogate pair.
    qsizetype baixo = 0, alto = text.size();
    while (baixo < alto) {
        const qsizetype meio = (baixo + alto + 1) / 2;
        if (metricas.horizontalAdvance(text.left(meio)) <= width + Tolerancia)
            baixo = meio;
        else
            alto = meio - 1;
    }
    if (baixo > 0 && baixo < text.size() && text.at(baixo - 1).isHighSurrogate())
        --baixo;
    return text.left(baixo);
}

void PagePainter::rule(double x, double y, double width, double thickness)
{
    // A stroked line rather than a filled rectangle: a line thinner than a device pixel (the
    // preview zoomed out) is still drawn one pixel wide instead of vanishing.
    m_painter.save();
    m_painter.setPen(QPen(Qt::black, thickness, Qt::SolidLine, Qt::FlatCap));
    const QPointF inicio = m_origin + QPointF(x, y + thickness / 2);
    m_painter.drawLine(inicio, inicio + QPointF(width, 0));
    m_painter.restore();
}

void PagePainter::text(const QRectF &box, const QString &text, const FontSpec &font,
                       Alignment alignment)
{
    if (text.isEmpty() || box.width() <= 0 || box.height() <= 0)
        return;
    const QString visivel = fittingText(text, font, box.width());
    if (visivel.isEmpty())
        return;
    const QRectF alvo = box.translated(m_origin);
    Qt::Alignment flags = Qt::AlignTop;
    switch (alignment) {
    case Alignment::Left:
        flags |= Qt::AlignLeft;
        break;
    case Alignment::Center:
        flags |= Qt::AlignHCenter;
        break;
    case Alignment::Right:
        flags |= Qt::AlignRight;
        break;
    }
    m_painter.save();
    m_painter.setClipRect(alvo, Qt::IntersectClip);
    m_painter.setFont(qfont(font));
    m_painter.setPen(Qt::black);
    m_painter.drawText(alvo, int(flags | Qt::TextSingleLine), visivel);
    m_painter.restore();
}

void PagePainter::picture(const QRectF &box, const QImage &image)
{
    if (image.isNull())
        return;
    m_painter.save();
    // Charts are line drawings: no smoothing, and no lossy compression in a PDF.
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter.setRenderHint(QPainter::LosslessImageRendering, true);
    m_painter.drawImage(box.translated(m_origin), image);
    m_painter.restore();
}

void PagePainter::draw(const std::function<void(QPainter &)> &drawing)
{
    m_painter.save();
    m_painter.translate(m_origin);
    drawing(m_painter);
    m_painter.restore();
}

// ---------------------------------------------------------------------------------------------
// BandedReport

double BandedReport::bandWidth() const
{
    const Margins m = margins();
    return PageWidth - pixelsFromMm(m.left) - pixelsFromMm(m.right);
}

int BandedReport::recordsPerPage() const
{
    const Margins m = margins();
    const double livre = PageHeight - pixelsFromMm(m.top) - pixelsFromMm(m.bottom) - headerHeight();
    const double altura = detailHeight();
    if (altura <= 0)
        return std::max(1, recordCount());
    return std::max(1, int(std::floor(livre / altura + Tolerancia)));
}

int BandedReport::pageCount() const
{
    const int n = std::max(0, recordCount());
    const int porPagina = recordsPerPage();
    return std::max(1, (n + porPagina - 1) / porPagina);
}

// ---------------------------------------------------------------------------------------------
// CompositeReport

void CompositeReport::add(std::shared_ptr<const BandedReport> report)
{
    if (report)
        m_reports.push_back(std::move(report));
}

std::vector<CompositeReport::Page> CompositeReport::pages() const
{
    std::vector<Page> lista;
    for (const auto &r : m_reports) {
        const int n = std::max(0, r->recordCount());
        const int porPagina = r->recordsPerPage();
        const int paginas = r->pageCount();
        for (int p = 0; p < paginas; ++p) {
            const int primeiro = p * porPagina;
            lista.push_back({r.get(), primeiro, std::clamp(n - primeiro, 0, porPagina)});
        }
    }
    return lista;
}

int CompositeReport::pageCount() const
{
    int total = 0;
    for (const auto &r : m_reports)
        total += r->pageCount();
    return total;
}

void CompositeReport::paintPage(QPainter &painter, int index) const
{
    const std::vector<Page> lista = pages();
    if (index < 0 || index >= int(lista.size()))
        return;
    const Page &pagina = lista[size_t(index)];
    const BandedReport &r = *pagina.report;
    const Margins m = r.margins();

    PagePainter pp(painter);
    double y = pixelsFromMm(m.top);
    pp.setOrigin({pixelsFromMm(m.left), y});
    r.paintHeader(pp, {index + 1, int(lista.size())});
    y += r.headerHeight();
    for (int i = 0; i < pagina.recordCount; ++i) {
        pp.setOrigin({pixelsFromMm(m.left), y});
        r.paintDetail(pp, pagina.firstRecord + i);
        y += r.detailHeight();
    }
}

bool CompositeReport::paint(QPagedPaintDevice &device) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const int total = pageCount();
    for (int i = 0; i < total; ++i) {
        if (i > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        paintPage(painter, i);
    }
    return painter.end();
}

// ---------------------------------------------------------------------------------------------
// Devices

void preparePrinter(QPrinter &printer)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
}

std::optional<QByteArray> renderPdf(const CompositeReport &report, const QString &title)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Ventrix"));
        pdf.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        pdf.setResolution(600);
        if (!report.paint(pdf))
            return std::nullopt;
    }
    return buffer.data();
}

QImage renderPage(const CompositeReport &report, int index, double dpi)
{
    const double escala = dpi / DesignDpi;
    QImage imagem(int(std::ceil(PageWidth * escala)), int(std::ceil(PageHeight * escala)),
                  QImage::Format_RGB32);
    const int pontosPorMetro = int(std::lround(dpi / 0.0254));
    imagem.setDotsPerMeterX(pontosPorMetro);
    imagem.setDotsPerMeterY(pontosPorMetro);
    imagem.fill(Qt::white);
    QPainter painter(&imagem);
    report.paintPage(painter, index);
    return imagem;
}
} // namespace report
