// The report engine: design coordinates scaled to the device, text kept inside its box,
// pagination of the detail band with the page header on every page, page numbers running
// across a composite printout, and one PDF page per page of the printout.
#include "report/report_engine.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>
#include <cmath>

using namespace report;

namespace
{
// A report that remembers what it was asked to paint.
class Registro : public BandedReport
{
public:
    // The report under test returns fixed band heights and a fixed record count, so each
    // pagination case can be worked out by hand. The margins are default-constructed unless the
    // caller passes some.
    Registro(double cabecalho, double detalhe, int registros, Margins m = {})
        : m_cabecalho(cabecalho), m_detalhe(detalhe), m_registros(registros), m_margens(m)
    {
    }
    Margins margins() const override { return m_margens; }
    double headerHeight() const override { return m_cabecalho; }
    void paintHeader(PagePainter &p, const PageNumber &page) const override
    {
        // This is called once per page painted, so paginas[k] and origensCabecalho[k] both
        // describe the k-th page this report painted.
        paginas << page;
        origensCabecalho << p.origin();
    }
    int recordCount() const override { return m_registros; }
    double detailHeight() const override { return m_detalhe; }
    void paintDetail(PagePainter &p, int record) const override
    {
        registros << record;
        // Each detail call appends the record index and the painter origin it was given. The tests
        // use this to check both the order of records and where they land.
        origensDetalhe << p.origin();
    }

    // These lists are mutable because the paint overrides are const. They only ever grow, so a
    // test reads them after it has painted every page.
    mutable QList<PageNumber> paginas;
    mutable QList<QPointF> origensCabecalho, origensDetalhe;
    mutable QList<int> registros;

private:
    double m_cabecalho, m_detalhe;
    int m_registros;
    Margins m_margens;
};

// Counts pixels darker than gray 160 inside r. r is clipped to the image first, so a rectangle
// that is partly or wholly outside the image reads no foreign pixels, and an empty intersection
// gives 0.
int escuros(const QImage &img, const QRect &r)
{
    int n = 0;
    const QRect area = r.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(img.pixel(x, y)) < 160;
    return n;
}

QImage paginaBranca(double dpi)
{
    const double escala = dpi / DesignDpi;
    // The extra pixel in each dimension keeps the last row and column when PageWidth × scale is
    // truncated by int().
    QImage img(int(PageWidth * escala) + 1, int(PageHeight * escala) + 1, QImage::Format_RGB32);
    // Metres = inches × 0.0254, so dpi / 0.0254 gives the dots per metre QImage stores. This lets
    // the painter see the chosen resolution.
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    return img;
}
} // namespace

class TstReportEngine : public QObject
{
    Q_OBJECT
private slots:
    void registrosPorPagina_data()
    {
        QTest::addColumn<double>("cabecalho");
        QTest::addColumn<double>("detalhe");
        QTest::addColumn<int>("registros");
        QTest::addColumn<double>("margemInferior");
        QTest::addColumn<int>("porPagina");
        QTest::addColumn<int>("paginas");
        // Free height with 10 mm margins: 1122,5 - 2 x 37,8 = 1046,9.
        QTest::newRow("um registro") << 226.0 << 600.0 << 1 << 10.0 << 1 << 1;
        // With no records there is still one page. recordsPerPage is still computed: (1046,9 −
        // 226) / 19 = 43,2 → 43.
        QTest::newRow("sem registros: uma página") << 226.0 << 19.0 << 0 << 10.0 << 43 << 1;
        // The header is sized so exactly 1000 is left below it, and ten 100-high records end on
        // the bottom margin. That edge must count as fitting, so 20 records make 2 pages.
        QTest::newRow("termina exatamente na margem")
            << PageHeight - 2 * pixelsFromMm(10) - 1000.0 << 100.0 << 20 << 10.0 << 10 << 2;
        // A record taller than the free height still gets one per page rather than zero, so 3
        // records give 3 pages.
        QTest::newRow("maior que a página: um por página")
            << 226.0 << 2000.0 << 3 << 10.0 << 1 << 3;
        // With a 35 mm bottom margin, 1122,5 − 37,8 − 132,3 = 952,4, and after the 262 header
        // 690,4 / 19 = 36,3 → 36. So 100 records need 3 pages.
        QTest::newRow("tabela de amostras: 36 por página")
            << 262.0 << 19.0 << 100 << 35.0 << 36 << 3;
    }
    void registrosPorPagina()
    {
        QFETCH(double, cabecalho);
        QFETCH(double, detalhe);
        QFETCH(int, registros);
        QFETCH(double, margemInferior);
        QFETCH(int, porPagina);
        QFETCH(int, paginas);
        // Only the bottom margin is overridden; top and sides keep their defaults.
        Margins m;
        m.bottom = margemInferior;
        const Registro r(cabecalho, detalhe, registros, m);
        QCOMPARE(r.recordsPerPage(), porPagina);
        QCOMPARE(r.pageCount(), paginas);
    }

    void composicaoNumeraAsPaginasEmSequencia()
    {
        auto a = std::make_shared<Registro>(100, 500, 1);
        Margins m;
        m.left = 20;
        m.bottom = 35;
        // Report a has 1 page, and b needs 3, so the composite has 4.
        auto b = std::make_shared<Registro>(262, 19, 80, m); // 36 + 36 + 8
        CompositeReport composta;
        composta.add(a);
        composta.add(b);
        QCOMPARE(composta.pageCount(), 4);
        QImage img = paginaBranca(DesignDpi);
        QPainter painter(&img);
        // Pages are painted by their index in the whole printout. The composite picks the report
        // and its own page for each index.
        for (int i = 0; i < composta.pageCount(); ++i)
            composta.paintPage(painter, i);
        painter.end();

        QCOMPARE(a->paginas.size(), 1);
        QCOMPARE(a->paginas[0].number, 1);
        // The page number and total describe the whole composite, not the report alone.
        QCOMPARE(a->paginas[0].total, 4);
        QCOMPARE(b->paginas.size(), 3);
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(b->paginas[k].number, k + 2);
            QCOMPARE(b->paginas[k].total, 4);
            // Bands paint from the page's margins.
            QCOMPARE(b->origensCabecalho[k], QPointF(pixelsFromMm(20), pixelsFromMm(10)));
        }
        // Every record is painted exactly once and in order, even across page breaks.
        QCOMPARE(b->registros.size(), 80);
        for (int i = 0; i < 80; ++i)
            QCOMPARE(b->registros[i], i);
        // Record 36 is the first of the second page, right under the header.
        QCOMPARE(b->origensDetalhe[36], QPointF(pixelsFromMm(20), pixelsFromMm(10) + 262));
        // Consecutive details on a page are spaced by exactly the detail height.
        QCOMPARE(b->origensDetalhe[37].y() - b->origensDetalhe[36].y(), 19.0);
        // Report a uses default margins, so its only detail sits at the top margin plus its
        // 100-high header.
        QCOMPARE(a->origensDetalhe[0].y(), pixelsFromMm(10) + 100);
    }

    void coordenadasEscaladasAoDispositivo_data()
    {
        QTest::addColumn<double>("dpi");
        // Whole scale factors, so every edge falls on a pixel edge.
        QTest::newRow("96 dpi") << 96.0;
        QTest::newRow("288 dpi") << 288.0;
    }
    void coordenadasEscaladasAoDispositivo()
    {
        QFETCH(double, dpi);
        const double s = dpi / DesignDpi;
        QImage img = paginaBranca(dpi);
        {
            // The painter lives in an inner scope so it has finished before the pixels are
            // counted.
            QPainter painter(&img);
            PagePainter p(painter);
            p.setOrigin({100, 200});
            p.rule(0, 0, 300, 2);
        }
        // Each design value is scaled and rounded. A scale of 3 would give the rectangle (300,
        // 600, 900, 6).
        const QRect esperado(int(std::round(100 * s)), int(std::round(200 * s)),
                             int(std::round(300 * s)), int(std::round(2 * s)));
        // Every pixel of the scaled rule is dark.
        QCOMPARE(escuros(img, esperado), esperado.width() * esperado.height());
        // No dark pixel lies outside it.
        QCOMPARE(escuros(img, img.rect()), esperado.width() * esperado.height());
    }

    void textoFicaNaCaixa_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("alinhamento");
        QTest::newRow("96 dpi, à esquerda") << 96.0 << int(Alignment::Left);
        QTest::newRow("300 dpi, à esquerda") << 300.0 << int(Alignment::Left);
        QTest::newRow("300 dpi, à direita") << 300.0 << int(Alignment::Right);
        QTest::newRow("96 dpi, centrado") << 96.0 << int(Alignment::Center);
    }
    void textoFicaNaCaixa()
    {
        QFETCH(double, dpi);
        QFETCH(int, alinhamento);
        const QString longo =
            QStringLiteral("MARIA DA CONCEIÇÃO DE ALBUQUERQUE PEREIRA DOS SANTOS");
        const QRectF caixa(50, 50, 150, 14);
        const FontSpec fonte = FontSpec::pointSize(8);
        const double s = dpi / DesignDpi;
        QImage img = paginaBranca(dpi);
        QString visivel;
        {
            QPainter painter(&img);
            PagePainter p(painter);
            // fittingText gives the longest prefix of the text that fits the width. The checks
            // below test that it is a prefix, that it fits, and that one more character would not.
            // A text that already fits comes back unchanged.
            visivel = p.fittingText(longo, fonte, caixa.width());
            QVERIFY(p.textWidth(longo, fonte) > caixa.width());
            QVERIFY(p.textWidth(visivel, fonte) <= caixa.width());
            QVERIFY(longo.startsWith(visivel));
            // Asking for more than 10 characters rules out a trivially short result such as an
            // empty string.
            QVERIFY(visivel.size() > 10);
            // One more character would not fit.
            QVERIFY(p.textWidth(longo.left(visivel.size() + 1), fonte) > caixa.width());
            QCOMPARE(p.fittingText(QStringLiteral("CURTO"), fonte, caixa.width()),
                     QStringLiteral("CURTO"));
            p.text(caixa, longo, fonte, Alignment(alinhamento));
        }
        // The box is scaled by truncation. The later comparison grows it by one pixel so that
        // anti-aliased edges still count as inside.
        const QRect dentro(int(caixa.x() * s), int(caixa.y() * s), int(caixa.width() * s),
                           int(caixa.height() * s));
        QVERIFY(escuros(img, dentro) > 0);
        // Nothing outside the box, however long the text.
        QCOMPARE(escuros(img, img.rect()), escuros(img, dentro.adjusted(-1, -1, 1, 1)));
    }

    void pdfTemUmaPaginaPorPaginaDaComposicao()
    {
        CompositeReport composta;
        // At 100 + 19 × 49 the first report fits 49 records per page, so 50 records take 2 pages.
        // The second report adds 1, giving 3.
        composta.add(std::make_shared<Registro>(100, 19, 50));
        composta.add(std::make_shared<Registro>(100, 500, 1));
        QCOMPARE(composta.pageCount(), 3);
        // An empty optional means rendering failed, which the next check rejects.
        const std::optional<QByteArray> pdf = renderPdf(composta, QStringLiteral("Título"));
        QVERIFY(pdf);
        QVERIFY(pdf->startsWith("%PDF-"));
        // Requiring a line break after "/Type /Page" keeps "/Type /Pages" out of the count, and
        // either line ending is accepted.
        QCOMPARE(pdf->count("/Type /Page\n") + pdf->count("/Type /Page\r"), 3);
    }
};

QTEST_MAIN(TstReportEngine)
#include "tst_report_engine.moc"
