// The chart of values against dates: the value axis takes round steps holding every value, each
// series is drawn in its colour, values that are not finite are left out, and a chart without
// points draws no series.
#include "chart/grafico_datado.h"

#include <QTest>
#include <cmath>

namespace
{
// Counts the pixels whose colour matches exactly; both sides are masked with 0xFFFFFF so only red,
// green and blue take part. Blended edge pixels of another shade are not counted, so the
// thresholds below are lower bounds on solid strokes.
int pixelsDaCor(const QImage &img, TColor cor)
{
    const QRgb alvo = CorArgb(cor) & 0xFFFFFF;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == alvo;
    return n;
}

// Two different series colours, so each count below comes only from the strokes of its own series.
constexpr TColor Azul = 0x00A00000;
constexpr TColor Vermelho = 0x000000C0;
} // namespace

class TstGraficoDatado : public QObject
{
    Q_OBJECT
private slots:
    // Expected base and step for a value range, with ten steps up to the top. For "VO2 45 a 60",
    // 44 + 10 × 2 = 64 covers 60,4. For "um só valor", 50..50 still spans ten steps of 1, from 45
    // to 55, around the value.
    void escalaRedondaComTodosOsValores_data()
    {
        QTest::addColumn<double>("minimo");
        QTest::addColumn<double>("maximo");
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("passo");
        QTest::newRow("VO2 45 a 60") << 45.26 << 60.4 << 44.0 << 2.0;
        QTest::newRow("FC 134 a 147") << 134.0 << 147.0 << 134.0 << 2.0;
        QTest::newRow("cargas 100 a 275") << 100.0 << 275.0 << 100.0 << 20.0;
        QTest::newRow("um só valor") << 50.0 << 50.0 << 45.0 << 1.0;
        QTest::newRow("negativos") << -3.0 << 2.0 << -3.0 << 0.5;
    }
    void escalaRedondaComTodosOsValores()
    {
        QFETCH(double, minimo);
        QFETCH(double, maximo);
        QFETCH(double, base);
        QFETCH(double, passo);
        // Besides the expected numbers, every row must keep the general rule: the scale holds both
        // extremes and has exactly ten steps.
        const EscalaDatada e = EscalaValores(minimo, maximo);
        QCOMPARE(e.base, base);
        QCOMPARE(e.passo, passo);
        QVERIFY(e.base <= minimo);
        QVERIFY(e.topo >= maximo);
        QCOMPARE(e.topo, e.base + 10 * e.passo);
    }

    // A NaN minimum yields the default scale 0..1 whatever the maximum.
    void escalaDeValoresInvalidosEhAPadrao()
    {
        const EscalaDatada e = EscalaValores(NAN, 3);
        QCOMPARE(e.base, 0.0);
        QCOMPARE(e.topo, 1.0);
    }

    // The middle point of the first series is NaN and is left out while its other two points are
    // still drawn. The second series has a single point and must still leave pixels in its colour.
    void cadaSerieNaSuaCorEValoresNaoFinitosDeFora()
    {
        GraficoDatado g;
        g.titulo = QStringLiteral("VO2 Máximo");
        g.series << SerieDatada{QStringLiteral("Ciclo"),
                                Azul,
                                {{QDate(2024, 1, 1), 40, QStringLiteral("1"), false},
                                 {QDate(2024, 6, 1), NAN, QStringLiteral("2"), false},
                                 {QDate(2024, 9, 1), 44, QStringLiteral("3"), true}}}
                 << SerieDatada{QStringLiteral("Esteira"),
                                Vermelho,
                                {{QDate(2024, 3, 1), 42, QStringLiteral("4"), false}}};
        QImage img(640, 360, QImage::Format_ARGB32);
        DesenharGraficoDatado(img, g);
        QVERIFY(pixelsDaCor(img, Azul) > 100);
        QVERIFY(pixelsDaCor(img, Vermelho) > 30);
    }

    // The only point is infinite, so the series has nothing to draw and no pixel may take its
    // colour.
    void graficoSemPontosNaoDesenhaSeries()
    {
        GraficoDatado g;
        g.series << SerieDatada{QStringLiteral("Ciclo"),
                                Azul,
                                {{QDate(2024, 1, 1), INFINITY, QStringLiteral("1"), false}}};
        QImage img(320, 200, QImage::Format_ARGB32);
        DesenharGraficoDatado(img, g);
        QCOMPARE(pixelsDaCor(img, Azul), 0);
    }
};

QTEST_MAIN(TstGraficoDatado)
#include "tst_grafico_datado.moc"
