#pragma once
// The report engine: banded reports painted page by page with QPainter on any paint device (the
// printer, the preview's printer, a PDF file, an image).
//
// Layouts are designed in pixels of 96 dpi on an A4 portrait page (about 794 x 1123); the page
// painter scales those design coordinates to the device, so a report looks the same in the
// preview, on paper and in a PDF. A report is a page-header band printed at the top of every
// page and one detail band printed once per record, as many records per page as fit between
// the margins. A composite printout runs several reports one after the other; page numbers run
// on across them, so every page knows its number and the printout's total.
//
// No widgets here: the preview window lives in report/ui.
#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace report
{
constexpr double DesignDpi = 96.0;

constexpr double pixelsFromMm(double mm)
{
    return mm * DesignDpi / 25.4;
}

// A4 portrait in design pixels (210 x 297 mm).
constexpr double PageWidth = pixelsFromMm(210);
constexpr double PageHeight = pixelsFromMm(297);

enum class Alignment { Left, Center, Right };

// A font as the layouts name it: a family and a size in points at 96 dpi, or in design pixels.
struct FontSpec {
    QString family = QStringLiteral("Arial");
    double points = 8;
    bool bold = false;
    double pixels = 0; // when > 0 the size in design pixels instead of points

    static FontSpec pixelSize(double px, bool bold = false)
    {
        FontSpec f;
        f.pixels = px;
        f.bold = bold;
        return f;
    }
    static FontSpec pointSize(double pt, bool bold = false)
    {
        FontSpec f;
        f.points = pt;
        f.bold = bold;
        return f;
    }
};

// Paints in design coordinates on a painter that is open on a page device with its origin at
// the paper's top-left corner. An origin offset lets a band paint in its own coordinates.
class PagePainter
{
public:
    explicit PagePainter(QPainter &painter);
    ~PagePainter();
    PagePainter(const PagePainter &) = delete;
    PagePainter &operator=(const PagePainter &) = delete;

    // Design coordinates (x, y) are painted at page position origin + (x, y).
    void setOrigin(const QPointF &origin) { m_origin = origin; }
    QPointF origin() const { return m_origin; }

    // A horizontal rule `thickness` pixels high whose top edge is at y.
    void rule(double x, double y, double width, double thickness = 1);
    // Text in one line inside `box`, aligned in it and vertically at its top. Text wider than
    // the box keeps only the leading characters that fit whole; nothing is ever drawn outside
    // the box.
    void text(const QRectF &box, const QString &text, const FontSpec &font,
              Alignment alignment = Alignment::Left);
    // The characters of `text` that text() shows in a box of that width.
    QString fittingText(const QString &text, const FontSpec &font, double width) const;
    double textWidth(const QString &text, const FontSpec &font) const;
    // A picture scaled into the box (pixels are not smoothed: charts stay sharp-edged).
    void picture(const QRectF &box, const QImage &image);
    // Free drawing in design coordinates (vector pictures): the painter translated to the
    // origin and scaled; its state is restored afterwards.
    void draw(const std::function<void(QPainter &)> &drawing);

private:
    QFont qfont(const FontSpec &font) const;
    QRectF device(const QRectF &design) const;

    QPainter &m_painter;
    QPointF m_origin;
    double m_scale = 1;
};

struct PageNumber {
    int number = 1; // 1-based across the whole printout
    int total = 1;
};

// Margins of a report's pages in millimetres.
struct Margins {
    double left = 10;
    double top = 10;
    double right = 10;
    double bottom = 10;
};

// One report layout: a page header on every page and a detail band repeated per record. Bands
// paint in their own coordinates: x 0 is the left margin, y 0 the top of the band.
class BandedReport
{
public:
    virtual ~BandedReport() = default;

    virtual Margins margins() const { return {}; }
    virtual double headerHeight() const = 0;
    virtual void paintHeader(PagePainter &painter, const PageNumber &page) const = 0;
    // Records of the detail band; a report without records still prints one page.
    virtual int recordCount() const = 0;
    virtual double detailHeight() const = 0;
    virtual void paintDetail(PagePainter &painter, int record) const = 0;

    // Width of the band between the margins, in design pixels.
    double bandWidth() const;
    // Records that fit on one page under the header (at least 1).
    int recordsPerPage() const;
    // Pages this report takes (at least 1).
    int pageCount() const;
};

// Several reports printed one after the other as one printout.
class CompositeReport
{
public:
    void add(std::shared_ptr<const BandedReport> report);
    int pageCount() const;
    // Paints page `index` (0-based) of the printout on a painter open on a page device whose
    // origin is the paper's top-left corner.
    void paintPage(QPainter &painter, int index) const;
    // Paints every page on the device, starting a new device page for each after the first.
    // False when the device cannot be painted on or a new page cannot be started.
    bool paint(QPagedPaintDevice &device) const;

private:
    struct Page {
        const BandedReport *report = nullptr;
        int firstRecord = 0;
        int recordCount = 0;
    };
    std::vector<Page> pages() const;

    std::vector<std::shared_ptr<const BandedReport>> m_reports;
};

// Prepares a printer for the printouts: A4 portrait, painting from the paper's corner (the
// layouts keep their own margins).
void preparePrinter(QPrinter &printer);

// The document information of a PDF: what a PDF reader shows as its properties.
struct DocumentInfo {
    QString title;
    QString author;  // the laboratory
    QString subject; // what the document is about (the person, the date)
    QDateTime created;
};

// The printout as the bytes of a PDF document titled `title` (files are written by the caller,
// through the program's output-file rules). Nothing when the pages cannot be painted.
std::optional<QByteArray> renderPdf(const CompositeReport &report, const QString &title);
// The same with its document information: title, author, subject, creation date, and the
// program as creator. Qt's PDF writer takes only a title and a creator, so the others are
// written as an incremental update of the document (a new information dictionary that a reader
// takes in place of the first), and in the document's XMP metadata. Its fonts are subsets.
std::optional<QByteArray> renderPdf(const CompositeReport &report, const DocumentInfo &info);

// Appends to the PDF `pdf` (as Qt's writer makes it: a cross-reference table and a trailer with
// /Size and /Root) an update whose information dictionary holds `info`, and in which each font
// Qt embedded as a subset carries its subset's tagged name ("ABCDEF+Name"), as readers expect of
// a subset; false, with `pdf` unchanged, when its end is not laid out that way.
bool appendDocumentInfo(QByteArray &pdf, const DocumentInfo &info);

// Page `index` rendered as an image at `dpi` (white background).
QImage renderPage(const CompositeReport &report, int index, double dpi = DesignDpi);
} // namespace report
