/*
 * Turns banded reports into A4 pages laid out in design pixels, drawn onto any painter, into a PDF
 * or into an image. A BandedReport supplies margins, band heights and a record count, from which
 * the records per page and the page count are worked out. CompositeReport chains several reports
 * and numbers their pages across all of them. paintPage draws one page through a PagePainter,
 * which scales design pixels to the device's resolution, placing the header and then each detail
 * band at its own origin. renderPdf paints every page through QPdfWriter and, given a
 * DocumentInfo, appends an incremental update carrying the Info dictionary and subset-tagged font
 * names.
 */
#include "report/report_engine.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPrinter>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace report
{
namespace
{
// Layout arithmetic tolerance: a band that ends exactly on the bottom margin still fits.
constexpr double Tolerancia = 1e-6;

double dpiDoDispositivo(const QPainter &painter)
{
    const QPaintDevice *d = painter.device();
    // A painter without a device is treated as drawing at design resolution, giving scale 1.
    return d ? d->logicalDpiX() : DesignDpi;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// PagePainter

PagePainter::PagePainter(QPainter &painter) : m_painter(painter)
{
    // Every later call works in design pixels scaled by device dpi / DesignDpi. The save here is
    // undone by the destructor's restore, so the painter's earlier state returns when the
    // PagePainter goes out of scope.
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
    // Drops a high surrogate left dangling at the cut, so the result stays valid UTF-16.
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
    // The pen is centred on the line, so shifting by half the thickness makes the stroke cover y
    // to y + thickness.
    const QPointF inicio = m_origin + QPointF(x, y + thickness / 2);
    m_painter.drawLine(inicio, inicio + QPointF(width, 0));
    m_painter.restore();
}

void PagePainter::text(const QRectF &box, const QString &text, const FontSpec &font,
                       Alignment alignment)
{
    // Empty text or a box without area draws nothing, as does text cut down to zero characters
    // below.
    if (text.isEmpty() || box.width() <= 0 || box.height() <= 0)
        return;
    // Text is cut to the box width rather than wrapped or elided, and the clip below keeps glyph
    // overhang inside the box.
    const QString visivel = fittingText(text, font, box.width());
    if (visivel.isEmpty())
        return;
    const QRectF alvo = box.translated(m_origin);
    // Text hangs from the box's top edge; only the horizontal alignment varies.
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
    // A null image draws nothing; any other image is stretched to fill the box.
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
    // The callback gets the raw painter already scaled to design pixels and moved to the band
    // origin; save and restore keep its changes from reaching later bands.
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
    // Margins are in millimetres and converted to design pixels.
    return PageWidth - pixelsFromMm(m.left) - pixelsFromMm(m.right);
}

int BandedReport::recordsPerPage() const
{
    const Margins m = margins();
    // Space left for detail bands once the margins and one header are taken, since the header
    // repeats on every page.
    const double livre = PageHeight - pixelsFromMm(m.top) - pixelsFromMm(m.bottom) - headerHeight();
    const double altura = detailHeight();
    // A report whose detail bands have no height puts all its records on one page.
    if (altura <= 0)
        return std::max(1, recordCount());
    // Counts whole bands only, at least one even when a band is taller than the free space. The
    // tolerance keeps floating-point error, such as 34.9999999 for 700 / 20, from losing a band.
    return std::max(1, int(std::floor(livre / altura + Tolerancia)));
}

int BandedReport::pageCount() const
{
    const int n = std::max(0, recordCount());
    const int porPagina = recordsPerPage();
    // Rounds up; zero records still give one page, so the header prints alone.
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
        // Negative counts are treated as zero, as pageCount does.
        const int n = std::max(0, r->recordCount());
        const int porPagina = r->recordsPerPage();
        const int paginas = r->pageCount();
        for (int p = 0; p < paginas; ++p) {
            const int primeiro = p * porPagina;
            // Example: 80 records at 36 a page give (0, 36), (36, 36) and (72, 8); the single page
            // of a report without records gets count 0.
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
    // The page list is rebuilt on every call; an index outside it paints nothing.
    const std::vector<Page> lista = pages();
    if (index < 0 || index >= int(lista.size()))
        return;
    const Page &pagina = lista[size_t(index)];
    const BandedReport &r = *pagina.report;
    const Margins m = r.margins();

    PagePainter pp(painter);
    double y = pixelsFromMm(m.top);
    pp.setOrigin({pixelsFromMm(m.left), y});
    // Numbers run across the whole printout: index + 1 of all pages of all reports.
    r.paintHeader(pp, {index + 1, int(lista.size())});
    y += r.headerHeight();
    for (int i = 0; i < pagina.recordCount; ++i) {
        // Each band gets its own origin, so paintDetail draws from (0, 0) without knowing its slot
        // on the page.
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
        // newPage is called only between pages because begin already opened the first; a failure
        // ends the painter and returns false.
        if (i > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        paintPage(painter, i);
    }
    // The result of end is returned, so a device that fails while finishing is reported too.
    return painter.end();
}

// ---------------------------------------------------------------------------------------------
// Devices

void preparePrinter(QPrinter &printer)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // Full page: coordinates start at the paper's corner, so the report's own margins are the only
    // ones applied.
    printer.setFullPage(true);
}

namespace
{
// A PDF text string: UTF-16BE with its byte order mark, in hexadecimal (no escaping needed).
QByteArray textoPdf(const QString &texto)
{
    QByteArray r = "<FEFF";
    for (const QChar c : texto)
        r += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return r + '>';
}

// A PDF date: D:YYYYMMDDHHmmSS followed by the offset from UTC (+HH'mm').
QByteArray dataPdf(const QDateTime &quando)
{
    const int desvio = quando.offsetFromUtc();
    // Example: an offset of -10800 s gives 180 minutes and the suffix -03'00'.
    const int minutos = std::abs(desvio) / 60;
    return "D:" + quando.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
           (desvio < 0 ? '-' : '+') + QByteArray::number(minutos / 60).rightJustified(2, '0') +
           '\'' + QByteArray::number(minutos % 60).rightJustified(2, '0') + '\'';
}

QString escaparXml(const QString &texto)
{
    return texto.toHtmlEscaped();
}

// The XMP packet of the document: title, author, subject, dates and the program.
QByteArray xmpDe(const DocumentInfo &info)
{
    const QString data = info.created.toString(Qt::ISODate);
    QString x = QStringLiteral(
        "<?xpacket begin='\xFEFF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n");
    // Escaped before insertion so that <, > and & in names cannot break the XML.
    x = x.arg(escaparXml(info.title));
    if (!info.author.isEmpty())
        x += QStringLiteral("<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n")
                 .arg(escaparXml(info.author));
    if (!info.subject.isEmpty())
        x += QStringLiteral("<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li>"
                            "</rdf:Alt></dc:description>\n")
                 .arg(escaparXml(info.subject));
    x += QStringLiteral("</rdf:Description>\n"
                        "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
                        "<xmp:CreatorTool>Ventrix</xmp:CreatorTool>\n");
    // An invalid creation time leaves the date out, as appendDocumentInfo does for /CreationDate.
    if (info.created.isValid())
        x += QStringLiteral("<xmp:CreateDate>%1</xmp:CreateDate>\n").arg(data);
    x += QStringLiteral("</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>");
    return x.toUtf8();
}

// The object that holds position `pos` of the PDF: its number and the extent of its body
// (between "N 0 obj" and "endobj"); number -1 when `pos` lies in no object.
struct ObjetoPdf {
    qint64 numero = -1;
    qsizetype inicio = 0, fim = 0;
};
ObjetoPdf objetoEm(const QByteArray &pdf, qsizetype pos)
{
    const qsizetype marca = pdf.lastIndexOf(" 0 obj", pos);
    // Takes the last object header before pos; if an endobj lies between them, pos is outside
    // every object and number -1 comes back. A header at offset 0 is rejected as well.
    if (marca <= 0 || pdf.lastIndexOf("endobj", pos) > marca)
        return {};
    qsizetype d = marca;
    // Walks back over the digits of the object number.
    while (d > 0 && std::isdigit(static_cast<unsigned char>(pdf[d - 1])))
        --d;
    bool ok = false;
    const qint64 numero = pdf.mid(d, marca - d).toLongLong(&ok);
    const qsizetype fim = pdf.indexOf("endobj", pos);
    if (!ok || fim < 0)
        return {};
    // The body starts after " 0 obj" (6 bytes) and its line breaks, and ends before endobj.
    qsizetype inicio = marca + 6;
    while (inicio < fim && (pdf[inicio] == '\n' || pdf[inicio] == '\r'))
        ++inicio;
    return {numero, inicio, fim};
}

// The name after `chave` ("/BaseFont /Name") in `texto`; empty when absent.
QByteArray nomeApos(const QByteArray &texto, const QByteArray &chave)
{
    const qsizetype i = texto.indexOf(chave + " /");
    if (i < 0)
        return {};
    // Skips the key, the space and the slash; the name ends at whitespace or a PDF delimiter.
    const qsizetype de = i + chave.size() + 2;
    qsizetype ate = de;
    while (ate < texto.size() && !std::isspace(static_cast<unsigned char>(texto[ate])) &&
           !QByteArray("/[]<>()").contains(texto[ate]))
        ++ate;
    return texto.mid(de, ate - de);
}

// The object number of the first reference "N 0 R" after `chave` in `texto`; -1 when absent.
qint64 referenciaApos(const QByteArray &texto, const QByteArray &chave)
{
    const qsizetype i = texto.indexOf(chave);
    if (i < 0)
        return -1;
    // Looks only at the next 32 bytes. '[' is blanked so an array entry such as [12 0 R] reads
    // like a plain reference, which must have at least three tokens with the third starting with
    // R.
    const QList<QByteArray> partes =
        texto.mid(i + chave.size(), 32).replace('[', ' ').simplified().split(' ');
    bool ok = false;
    const qint64 n = partes.value(0).toLongLong(&ok);
    return ok && partes.size() >= 3 && partes[2].startsWith('R') ? n : -1;
}

// Qt embeds only the glyphs a document uses and tags the subset's font descriptor
// ("QJBAAA+LiberationMono"), but names the fonts themselves without the tag, so readers do not
// see the subset. The composite (Type0) and descendant (CIDFontType2) font objects again, each
// with its descriptor's tagged name, for the update to put in their place.
std::vector<std::pair<qint64, QByteArray>> fontesComEtiqueta(const QByteArray &pdf)
{
    QHash<qint64, QByteArray> etiquetados; // font descriptor -> tagged name
    for (qsizetype i = pdf.indexOf("/Type /FontDescriptor"); i >= 0;
         i = pdf.indexOf("/Type /FontDescriptor", i + 1)) {
        const ObjetoPdf o = objetoEm(pdf, i);
        const QByteArray nome = nomeApos(pdf.mid(o.inicio, o.fim - o.inicio), "/FontName");
        // A tagged name has six characters and '+', so byte 6 must be '+' and something must
        // follow it.
        if (o.numero >= 0 && nome.size() > 7 && nome[6] == '+')
            etiquetados.insert(o.numero, nome);
    }
    QHash<qint64, QByteArray> descendentes; // CID font -> tagged name
    std::vector<std::pair<qint64, QByteArray>> r;
    // Rewrites an object only when its BaseFont equals the descriptor's name without the tag, and
    // returns whether it did.
    auto renomear = [&r](const ObjetoPdf &o, const QByteArray &corpo, const QByteArray &nome) {
        const QByteArray atual = nomeApos(corpo, "/BaseFont");
        if (atual.isEmpty() || nome.mid(7) != atual)
            return false;
        QByteArray novo = corpo;
        novo.replace("/BaseFont /" + atual, "/BaseFont /" + nome);
        r.emplace_back(o.numero, novo);
        return true;
    };
    // CID fonts come first, keyed by object number, so the Type0 pass below can look up each name
    // through its DescendantFonts reference.
    for (qsizetype i = pdf.indexOf("/Subtype /CIDFontType2"); i >= 0;
         i = pdf.indexOf("/Subtype /CIDFontType2", i + 1)) {
        const ObjetoPdf o = objetoEm(pdf, i);
        const QByteArray corpo = pdf.mid(o.inicio, o.fim - o.inicio);
        const QByteArray nome = etiquetados.value(referenciaApos(corpo, "/FontDescriptor"));
        if (o.numero >= 0 && !nome.isEmpty() && renomear(o, corpo, nome))
            descendentes.insert(o.numero, nome);
    }
    for (qsizetype i = pdf.indexOf("/Subtype /Type0"); i >= 0;
         i = pdf.indexOf("/Subtype /Type0", i + 1)) {
        const ObjetoPdf o = objetoEm(pdf, i);
        const QByteArray corpo = pdf.mid(o.inicio, o.fim - o.inicio);
        const QByteArray nome = descendentes.value(referenciaApos(corpo, "/DescendantFonts"));
        if (o.numero >= 0 && !nome.isEmpty())
            renomear(o, corpo, nome);
    }
    return r;
}

std::optional<QByteArray> pdfDoRelatorio(const CompositeReport &report, const QString &title,
                                         const QByteArray &xmp)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives only inside this block, so its destructor finishes the PDF into the
        // buffer before buffer.data() is read.
        QPdfWriter pdf(&buffer);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Ventrix"));
        if (!xmp.isEmpty())
            pdf.setDocumentXmpMetadata(xmp);
        pdf.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        // A 600 dpi device, so PagePainter scales design pixels by 600 / DesignDpi.
        pdf.setResolution(600);
        if (!report.paint(pdf))
            return std::nullopt;
    }
    return buffer.data();
}
} // namespace

std::optional<QByteArray> renderPdf(const CompositeReport &report, const QString &title)
{
    // An empty XMP packet skips setDocumentXmpMetadata, and nothing is appended.
    return pdfDoRelatorio(report, title, {});
}

std::optional<QByteArray> renderPdf(const CompositeReport &report, const DocumentInfo &info)
{
    std::optional<QByteArray> pdf = pdfDoRelatorio(report, info.title, xmpDe(info));
    // If the appended update fails, no PDF is returned at all.
    if (pdf && !appendDocumentInfo(*pdf, info))
        return std::nullopt;
    return pdf;
}

bool appendDocumentInfo(QByteArray &pdf, const DocumentInfo &info)
{
    // The end of the file: "startxref", the offset of the last cross-reference table, "%%EOF".
    const qsizetype inicioXref = pdf.lastIndexOf("startxref");
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    // Expects the trailer to come before the last startxref.
    if (inicioXref < 0 || trailer < 0 || trailer > inicioXref)
        return false;
    bool ok = false;
    const qint64 anterior =
        pdf.mid(inicioXref + 9, pdf.indexOf("%%EOF", inicioXref) - inicioXref - 9)
            .trimmed()
            .toLongLong(&ok);
    // The previous xref offset must lie before the trailer; it becomes the update's /Prev.
    if (!ok || anterior <= 0 || anterior >= trailer)
        return false;
    const QByteArray dicionario = pdf.mid(trailer, inicioXref - trailer);
    // /Size N and /Root R G R of the trailer.
    auto valorApos = [&dicionario](const QByteArray &chave, int partes) -> QByteArray {
        const qsizetype i = dicionario.indexOf(chave);
        if (i < 0)
            return {};
        const QList<QByteArray> ps = dicionario.mid(i + chave.size()).simplified().split(' ');
        if (ps.size() < partes)
            return {};
        QList<QByteArray> r = ps.mid(0, partes);
        for (QByteArray &p : r)
            while (p.endsWith('>') || p.endsWith('/'))
                p.chop(1);
        return r.join(' ');
    };
    const qint64 tamanho = valorApos("/Size", 1).toLongLong(&ok);
    const QByteArray raiz = valorApos("/Root", 3);
    // The Info dictionary takes number tamanho, the first free object number, and the new
    // trailer's /Size grows by one.
    if (!ok || tamanho <= 0 || !raiz.endsWith(" R"))
        return false;

    QByteArray atualizacao;
    if (!pdf.endsWith('\n'))
        atualizacao += '\n';
    QByteArray tabela; // the cross-reference entries of the update, one subsection each
    // Writes one subsection per object. Its offset is the file size plus the update built so far,
    // so it must be called just before that object's text is appended.
    auto entrada = [&](qint64 numero) {
        tabela +=
            QByteArray::number(numero) + " 1\n" +
            QByteArray::number(qint64(pdf.size()) + atualizacao.size()).rightJustified(10, '0') +
            " 00000 n \n";
    };
    // Replacement font objects keep their numbers, and the newer xref entries take the place of
    // the originals.
    for (const auto &[numero, corpo] : fontesComEtiqueta(pdf)) {
        entrada(numero);
        atualizacao += QByteArray::number(numero) + " 0 obj\n" + corpo + "endobj\n";
    }
    entrada(tamanho);
    atualizacao += QByteArray::number(tamanho) + " 0 obj\n<<\n/Title " + textoPdf(info.title);
    if (!info.author.isEmpty())
        atualizacao += "\n/Author " + textoPdf(info.author);
    if (!info.subject.isEmpty())
        atualizacao += "\n/Subject " + textoPdf(info.subject);
    atualizacao += "\n/Creator " + textoPdf(QStringLiteral("Ventrix"));
    atualizacao +=
        "\n/Producer " + textoPdf(QStringLiteral("Qt ") + QString::fromLatin1(qVersion()));
    if (info.created.isValid())
        atualizacao += "\n/CreationDate (" + dataPdf(info.created) + ')';
    atualizacao += "\n>>\nendobj\n";
    // The new xref starts right after the Info object.
    const qint64 xref = qint64(pdf.size()) + atualizacao.size();
    atualizacao += "xref\n" + tabela;
    atualizacao += "trailer\n<<\n/Size " + QByteArray::number(tamanho + 1) + "\n/Root " + raiz +
                   "\n/Info " + QByteArray::number(tamanho) + " 0 R\n/Prev " +
                   QByteArray::number(anterior) + "\n>>\nstartxref\n" + QByteArray::number(xref) +
                   "\n%%EOF\n";
    pdf += atualizacao;
    return true;
}

QImage renderPage(const CompositeReport &report, int index, double dpi)
{
    const double escala = dpi / DesignDpi;
    QImage imagem(int(std::ceil(PageWidth * escala)), int(std::ceil(PageHeight * escala)),
                  QImage::Format_RGB32);
    // Dots per metre are set so the image reports dpi as its logical resolution, which PagePainter
    // reads for its scale; e.g. 150 dpi gives 5906.
    const int pontosPorMetro = int(std::lround(dpi / 0.0254));
    imagem.setDotsPerMeterX(pontosPorMetro);
    imagem.setDotsPerMeterY(pontosPorMetro);
    // An RGB32 image starts uninitialised, so the page is filled white before painting.
    imagem.fill(Qt::white);
    QPainter painter(&imagem);
    report.paintPage(painter, index);
    return imagem;
}
} // namespace report
