// The chart renderer: scales, layout anchors, the live chart's incremental drawing, report charts.
#include "chart_fixtures.h"

#include <QTest>
#include <limits>

namespace
{
QString aparado(const QString &s)
{
    return s.trimmed();
}

// Stored-evaluation chart of one quantity, drawn as the viewer draws it.
struct GraficoAvaliacao {
    std::unique_ptr<TGrafico> g = novoGrafico();
    QImage img = bitmapBranco(484, 301);
    void desenhar(const Avaliacao &a, int codigo)
    {
        DescreverGraficoAvaliacao(*g, codigo, true);
        img.fill(Qt::white);
        DrawChart(img, 2, 1, 1, *g, *a);
    }
};

// Live chart of a test: empty frame at the start, then one call per sample.
struct GraficoAoVivo {
    std::unique_ptr<TGrafico> g = novoGrafico();
    QImage img;
    Avaliacao a;
    explicit GraficoAoVivo(const OpcoesGrafico &o = {}, int w = 600, int h = 400)
        : img(bitmapBranco(w, h))
    {
        DescreverGraficoAoVivo(*g, o);
        DrawChart(img, 1, 1, 2, *g, *a);
    }
    void amostra(int segundos, std::initializer_list<std::pair<int, double>> valores)
    {
        a.adicionar(segundos, valores);
        DrawChart(img, 1, 1, 1, *g, *a);
    }
    const Texy &tempo() const { return g->XAxis.Series[1]; }
};
} // namespace

class TstRenderer : public QObject
{
    Q_OBJECT
private slots:
    void escalaDeValor_data();
    void escalaDeValor();
    void escalaCentradaPoeZeroNaLinhaDoMeio();
    void eixoDeTempoAoVivoAlargaDe15Para20Minutos();
    void graficoDeRelatorioDe7MinutosVaiA10ComBorda();
    void segundoGraficoDoRelatorioTemRotulosDeTempo();
    void eixoDeTempoDaAvaliacaoCobreAUltimaAmostra();
    void ancorasDoLayoutDoVisualizador();
    void ancorasDoLayoutAoVivoELegenda();
    void legendaEncurtaTextoLargo();
    void desenhoIncrementalTocaSoOsNovosSegmentos();
    void desenhoIncrementalIgualAoCompleto();
    void posicaoDeUmPontoDaCurva();
    void marcaDeUmPontoNaSuaPosicao();
    void mediaMinutoSoEmMinutosInteirosComFaixaDaPrimeira();
    void amostrasRemovidasRecomecamAColeta();
    void graficoSemCurvasNaoDesenha();
    void resetNivel3MantemDescricao();
    void valoresForaDaFaixaFicamForaDaCurva_data();
    void valoresForaDaFaixaFicamForaDaCurva();
};

namespace
{
struct Desenho {
    QImage img;
    double escalaMin = 0;
    double escalaMax = 0;
};

// The chart of VE (and, in the live chart, its per-minute mean) drawn as each caller draws it:
// context 1 one call per sample as the live chart, 2 the viewer, 3 a report chart.
Desenho desenharVE(int contexto, const TDados &dados)
{
    auto g = novoGrafico();
    Desenho d;
    if (contexto == 1) {
        OpcoesGrafico o;
        o.FC = false;
        DescreverGraficoAoVivo(*g, o);
        d.img = bitmapBranco(600, 400);
        auto parcial = std::make_unique<TDados>(dados);
        parcial->NumAmostras = 0;
        DrawChart(d.img, 1, 1, 2, *g, *parcial);
        for (int n = 1; n <= dados.NumAmostras; ++n) {
            parcial->NumAmostras = n;
            DrawChart(d.img, 1, 1, 1, *g, *parcial);
        }
    } else {
        if (contexto == 2)
            DescreverGraficoAvaliacao(*g, 8, true);
        else
            DescreverGraficoRelatorio(*g, 8, true);
        d.img = contexto == 2 ? bitmapBranco(484, 301)
                              : bitmapBranco(LarguraGraficoRelatorio, AlturaGraficoRelatorio);
        DrawChart(d.img, contexto, 1, contexto == 3 ? 2 : 1, *g, dados);
    }
    d.escalaMin = g->YAxis.Series[1].ScaleMin;
    d.escalaMax = g->YAxis.Series[1].ScaleMax;
    return d;
}
} // namespace

void TstRenderer::escalaDeValor_data()
{
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QList<double>>("valores");
    QTest::addColumn<double>("minimo");
    QTest::addColumn<double>("maximo");
    QTest::addColumn<double>("passo");
    QTest::addColumn<int>("zeroMode");
    QTest::addColumn<QString>("rotuloTopo");
    QTest::addColumn<QString>("rotuloBase");

    QTest::newRow("VE 10,3..48,7")
        << 8 << QList<double>{10.3, 25.0, 48.7} << 9.0 << 49.0 << 4.0 << 1 << "49,0"
        << "9,0";
    QTest::newRow("centrada -4,2..5,7")
        << 9 << QList<double>{-4.2, 1.0, 5.7} << 0.0 << 12.0 << 1.2 << 2 << "6,0"
        << "-6,0";
    QTest::newRow("negativa -3..20")
        << 9 << QList<double>{-3.0, 5.0, 20.0} << -3.0 << 21.0 << 2.4 << 1 << "21,0"
        << "-3,0";
    QTest::newRow("VE4 tudo zero")
        << 11 << QList<double>{0.0, 0.0, 0.0} << 0.0 << 1.0 << 0.1 << 1 << "1,000"
        << "0,000";
    QTest::newRow("FC inteiros") << 13 << QList<double>{80.0, 150.0, 182.0} << 72.0 << 182.0 << 11.0
                                 << 1 << "182"
                                 << "72";
    QTest::newRow("percentual") << 15 << QList<double>{40.0, 95.0} << 0.0 << 100.0 << 10.0 << 1
                                << "100"
                                << "0";
}

void TstRenderer::escalaDeValor()
{
    QFETCH(int, codigo);
    QFETCH(QList<double>, valores);
    Avaliacao a;
    int t = 0;
    for (double v : valores)
        a.adicionar(t += 10, {{codigo, v}});
    GraficoAvaliacao ga;
    ga.desenhar(a, codigo);
    const Texy &c = ga.g->YAxis.Series[1];
    QFETCH(double, passo);
    QTEST(c.ScaleMin, "minimo");
    QTEST(c.ScaleMax, "maximo");
    QVERIFY2(qAbs(c.Step - passo) < 1e-9, qPrintable(QString::number(c.Step)));
    QTEST(int(c.ZeroMode), "zeroMode");
    QTEST(aparado(RotuloValor(c, 0)), "rotuloTopo");
    QTEST(aparado(RotuloValor(c, 10)), "rotuloBase");
}

void TstRenderer::escalaCentradaPoeZeroNaLinhaDoMeio()
{
    Avaliacao a;
    a.adicionar(60, {{9, -4.2}});
    a.adicionar(120, {{9, 5.7}});
    a.adicionar(180, {{9, 0.0}});
    a.adicionar(240, {{9, 0.0}});
    GraficoAvaliacao ga;
    ga.desenhar(a, 9);
    const Texy &c = ga.g->YAxis.Series[1];
    QCOMPARE(aparado(RotuloValor(c, 5)), QStringLiteral("0,0"));
    QCOMPARE(aparado(RotuloValor(c, 1)), QStringLiteral("4,8"));
    // Plot 23..285: zero lies at PlotTop + 1 + Round(6 x 260 / 12) = 154; the flat part of the
    // curve between 3 and 4 minutes is drawn there.
    const int xMeio = 42 + 1 + int((210.0 / 900) * 434);
    QCOMPARE(ga.img.pixel(xMeio, 154), CorArgb(CorGrafico::Outras));
}

void TstRenderer::eixoDeTempoAoVivoAlargaDe15Para20Minutos()
{
    GraficoAoVivo vivo;
    for (int i = 1; i <= 35; ++i)
        vivo.amostra(10 * i, {{8, 20.0}, {13, 100.0}});
    QCOMPARE(vivo.tempo().ScaleMax, 900.0);
    QCOMPARE(int(vivo.tempo().Divisions), 15);
    QCOMPARE(RotuloTempo(*vivo.g, 1), QStringLiteral("1,0"));
    QCOMPARE(RotuloTempo(*vivo.g, 15), QStringLiteral("15,0"));
    for (int i = 36; i <= 90; ++i)
        vivo.amostra(10 * i, {{8, 20.0}, {13, 100.0}});
    QCOMPARE(vivo.tempo().ScaleMax, 900.0);

    vivo.amostra(910, {{8, 20.0}, {13, 100.0}});
    QCOMPARE(vivo.tempo().ScaleMax, 1200.0);
    QCOMPARE(int(vivo.tempo().Divisions), 15);
    const QStringList esperados{"0,0", "1,3", "2,7", "4,0", "5,3"};
    for (int j = 0; j < esperados.size(); ++j)
        QCOMPARE(RotuloTempo(*vivo.g, j), esperados.at(j));
    QCOMPARE(RotuloTempo(*vivo.g, 15), QStringLiteral("20,0"));
    // The last point (910 s of 1200) is drawn inside the plot, no longer at its right edge.
    const int xUltimo = 42 + 1 + int(910.0 * 550 / 1200 + 0.5);
    const QRgb ve = CorArgb(CorGrafico::VE);
    QVERIFY(pixelsDaCor(vivo.img, ve, xUltimo - 1, 21, xUltimo + 2, 358) > 0);
    QCOMPARE(pixelsDaCor(vivo.img, ve, xUltimo + 3, 22, 592, 357), 0);
}

void TstRenderer::graficoDeRelatorioDe7MinutosVaiA10ComBorda()
{
    Avaliacao a;
    for (int i = 1; i <= 42; ++i)
        a.adicionar(10 * i, {{8, 20.0 + i}});
    auto g = novoGrafico();
    QImage img = bitmapBranco(LarguraGraficoRelatorio, AlturaGraficoRelatorio);
    DescreverGraficoRelatorio(*g, 8, true);
    DrawChart(img, 3, 1, 2, *g, *a);
    const Texy &t = g->XAxis.Series[1];
    QCOMPARE(t.ScaleMax, 600.0);
    QCOMPARE(int(t.Divisions), 10);
    QCOMPARE(RotuloTempo(*g, 0), QStringLiteral("0"));
    QCOMPARE(RotuloTempo(*g, 7), QStringLiteral("7"));
    QCOMPARE(RotuloTempo(*g, 10), QStringLiteral("10"));
    for (const QPoint p : {QPoint(0, 0), QPoint(349, 0), QPoint(0, 229), QPoint(349, 229),
                           QPoint(175, 0), QPoint(175, 229), QPoint(0, 115), QPoint(349, 115)})
        QCOMPARE(img.pixel(p), PretoArgb);
    // The viewer (context 2) has no border.
    GraficoAvaliacao ga;
    ga.desenhar(a, 8);
    QCOMPARE(ga.img.pixel(0, 150), BrancoArgb);
    QCOMPARE(ga.g->XAxis.Series[1].ScaleMax, 900.0);
}

void TstRenderer::segundoGraficoDoRelatorioTemRotulosDeTempo()
{
    Avaliacao a;
    for (int i = 1; i <= 42; ++i)
        a.adicionar(10 * i, {{8, 20.0 + i}, {11, 0.1 * i}});
    auto g = novoGrafico();
    QImage img = bitmapBranco(LarguraGraficoRelatorio, AlturaGraficoRelatorio);
    DescreverGraficoRelatorio(*g, 8, true, true);
    DrawChart(img, 3, 1, 2, *g, *a);
    DescreverGraficoRelatorio(*g, 11, true, false);
    img.fill(Qt::white);
    DrawChart(img, 3, 1, 2, *g, *a);
    // Same time scale as the first chart, on a white bitmap: the labels must be drawn again.
    const int base = g->PlotBottom;
    QVERIFY(pixelsNaoBrancos(img, g->PlotLeft - 5, base, g->PlotRight, base + 12) > 20);
    QVERIFY(pixelsNaoBrancos(img, 2, g->PlotTop + 12, g->PlotLeft - 1, g->PlotBottom - 13) > 20);
    QCOMPARE(g->Title, QStringLiteral("VE4 "));
    QCOMPARE(g->YAxis.Series[1].ValueFormat, QStringLiteral("%6.3f"));
}

void TstRenderer::eixoDeTempoDaAvaliacaoCobreAUltimaAmostra()
{
    Avaliacao a;
    for (int i = 1; i <= 100; ++i)
        a.adicionar(10 * i, {{13, 100.0 + i}});
    GraficoAvaliacao ga;
    ga.desenhar(a, 13);
    const Texy &t = ga.g->XAxis.Series[1];
    QCOMPARE(int(t.Divisions), 16); // Round((1000 - 10) / 60), ties to even
    QVERIFY2(t.ScaleMax >= 1000, qPrintable(QString::number(t.ScaleMax)));
    QVERIFY(t.ScaleMax <= 1006);
    QCOMPARE(RotuloTempo(*ga.g, 16), QStringLiteral("16,7"));
}

void TstRenderer::ancorasDoLayoutDoVisualizador()
{
    Avaliacao vazia;
    GraficoAvaliacao ga;
    ga.desenhar(vazia, 8);
    const TGrafico &g = *ga.g;
    QCOMPARE(int(g.PlotLeft), 42);
    QCOMPARE(int(g.PlotRight), 478);
    QCOMPARE(int(g.PlotTop), 23);     // title above
    QCOMPARE(int(g.PlotBottom), 285); // 301 - 1 - 15
    QCOMPARE(int(g.YGrid[9]), 23 + 236);
    const QImage &img = ga.img;
    // Frame, right and bottom exclusive.
    QCOMPARE(img.pixel(42, 100), PretoArgb);
    QCOMPARE(img.pixel(477, 100), PretoArgb);
    QCOMPARE(img.pixel(200, 23), PretoArgb);
    QCOMPARE(img.pixel(200, 284), PretoArgb);
    QCOMPARE(img.pixel(478, 100), BrancoArgb);
    QCOMPARE(img.pixel(200, 285), BrancoArgb);
    // Dotted grid: black, white, white, white from PlotLeft + 2 on the first line drawn.
    QCOMPARE(img.pixel(44, 259), PretoArgb);
    QCOMPARE(img.pixel(45, 259), BrancoArgb);
    QCOMPARE(img.pixel(47, 259), BrancoArgb);
    QCOMPARE(img.pixel(48, 259), PretoArgb);
    QCOMPARE(img.pixel(43, 259), BrancoArgb);
    // Title centred in the top band, value labels left of the frame, time labels below it.
    QVERIFY(pixelsNaoBrancos(img, 150, 5, 330, 20) > 30);
    QCOMPARE(pixelsNaoBrancos(img, 0, 0, 484, 4), 0);
    QVERIFY(pixelsNaoBrancos(img, 2, 23, 41, 285) > 50);
    QVERIFY(pixelsNaoBrancos(img, 30, 286, 480, 298) > 50);
    QCOMPARE(pixelsNaoBrancos(img, 0, 298, 484, 301), 0);
}

void TstRenderer::ancorasDoLayoutAoVivoELegenda()
{
    GraficoAoVivo vivo; // VE, VE per-minute mean and FC, 600 x 400
    const TGrafico &g = *vivo.g;
    QCOMPARE(int(g.PlotTop), 21);     // 5 + 16 for the axis headings
    QCOMPARE(int(g.PlotBottom), 358); // 400 - 1 - 41
    const QImage &img = vivo.img;
    // Legend box from (5, 372) to (594, 394), right and bottom exclusive.
    QCOMPARE(img.pixel(5, 380), PretoArgb);
    QCOMPARE(img.pixel(593, 380), PretoArgb);
    QCOMPARE(img.pixel(300, 372), PretoArgb);
    QCOMPARE(img.pixel(300, 393), PretoArgb);
    QCOMPARE(img.pixel(300, 371), BrancoArgb);
    QCOMPARE(img.pixel(4, 380), BrancoArgb);
    // Legend squares in the curve colours; column width Floor((600 - 21) / 3) = 193.
    QCOMPARE(img.pixel(12, 384), CorArgb(CorGrafico::VE));
    QCOMPARE(img.pixel(193 + 12, 384), CorArgb(CorGrafico::VEMed));
    QCOMPARE(img.pixel(2 * 193 + 12, 384), CorArgb(CorGrafico::FC));
    // Coloured value axes: curve 1 at PlotLeft, curves 2 and 3 at the first two grid lines.
    QCOMPARE(img.pixel(42, 200), CorArgb(CorGrafico::VE));
    QCOMPARE(img.pixel(42 + 37, 200), CorArgb(CorGrafico::VEMed));
    QCOMPARE(img.pixel(42 + 74, 200), CorArgb(CorGrafico::FC));
    QCOMPARE(img.pixel(42, 21), PretoArgb); // the frame corner stays black
    // Headings of the value axes above the plot, in the axis colours.
    QVERIFY(pixelsTingidos(img, CorArgb(CorGrafico::VE), QRect(2, 5, 39, 15)) > 5);
    QVERIFY(pixelsTingidos(img, CorArgb(CorGrafico::VEMed), QRect(44, 5, 34, 15)) > 5);
    QVERIFY(pixelsTingidos(img, CorArgb(CorGrafico::FC), QRect(80, 5, 35, 15)) > 5);
}

void TstRenderer::legendaEncurtaTextoLargo()
{
    OpcoesGrafico todas;
    todas.VE4 = todas.VO2 = true;
    GraficoAoVivo vivo(todas, 200, 200); // 5 columns of Floor(179 / 5) = 35 pixels
    const int topo = vivo.g->LegendTop;
    for (int c = 0; c < 5; ++c) {
        const int x = c * 35;
        // The text starts at x + 20 and may take 20 pixels; up to the next square stays white.
        QCOMPARE(pixelsNaoBrancos(vivo.img, x + 41, topo + 2, x + 45, topo + 17), 0);
        QVERIFY(pixelsNaoBrancos(vivo.img, x + 20, topo + 2, x + 40, topo + 17) > 0);
    }
}

void TstRenderer::desenhoIncrementalTocaSoOsNovosSegmentos()
{
    OpcoesGrafico o;
    o.VEMed = false;
    GraficoAoVivo vivo(o);
    for (int i = 1; i <= 10; ++i)
        vivo.amostra(10 * i, {{8, 30.0 + i}, {13, 100.0 + i}});
    // Marks in the plot, on the heading of the first axis and on the legend frame.
    const QRgb marca = qRgb(1, 2, 3);
    const QPoint titulo = pixelNaoBranco(vivo.img, QRect(2, 5, 39, 12));
    QVERIFY(!titulo.isNull());
    vivo.img.setPixel(500, 60, marca);
    vivo.img.setPixel(titulo, marca);
    vivo.img.setPixel(5, 375, marca);
    const QImage antes = vivo.img;

    vivo.amostra(110, {{8, 41.0}, {13, 111.0}});
    QCOMPARE(vivo.img.pixel(500, 60), marca);
    QCOMPARE(vivo.img.pixel(titulo), marca);
    QCOMPARE(vivo.img.pixel(5, 375), marca);
    // Only the new segments (and the legend text) changed.
    int mudados = 0;
    QRect area;
    for (int y = 0; y < 358; ++y)
        for (int x = 0; x < 600; ++x)
            if (antes.pixel(x, y) != vivo.img.pixel(x, y)) {
                ++mudados;
                area |= QRect(x, y, 1, 1);
            }
    QVERIFY(mudados > 0);
    QVERIFY2(area.left() >= 42 + 55 && area.right() <= 42 + 70,
             qPrintable(QString::number(area.left())));

    // A value beyond the VE scale clears the plot and draws everything again.
    vivo.amostra(120, {{8, 130.0}, {13, 112.0}});
    QCOMPARE(vivo.img.pixel(500, 60), BrancoArgb);
    QVERIFY(vivo.g->YAxis.Series[1].ScaleMax >= 130);
    QCOMPARE(vivo.img.pixel(titulo), marca); // headings only on the first drawing
    QCOMPARE(vivo.img.pixel(5, 375), marca);
    // The second axis' labels, inside the cleared plot, are drawn again.
    const int xEixo2 = vivo.g->XGrid[1];
    QVERIFY(pixelsTingidos(vivo.img, CorArgb(CorGrafico::FC), QRect(xEixo2 - 35, 22, 34, 12)) > 5);
}

void TstRenderer::desenhoIncrementalIgualAoCompleto()
{
    OpcoesGrafico todas;
    todas.VE4 = todas.VO2 = true;
    GraficoAoVivo vivo(todas);
    Avaliacao completa;
    for (int i = 1; i <= 80; ++i) {
        // Each curve in a band of its own, so no curve crosses another.
        const double s = std::abs(std::sin(i / 7.0));
        const std::initializer_list<std::pair<int, double>> v{
            {8, 30 + 15 * s}, {10, 60.0}, {11, 7.5 + s}, {13, 240 + 8 * s}, {16, 2 + 6 * s}};
        vivo.amostra(10 * i, v);
        completa.adicionar(10 * i, v);
    }
    auto g = novoGrafico();
    QImage img = bitmapBranco(600, 400);
    DescreverGraficoAoVivo(*g, todas);
    DrawChart(img, 1, 1, 2, *g, Avaliacao().operator*());
    DrawChart(img, 1, 1, 1, *g, *completa);
    QCOMPARE(vivo.img, img);
}

void TstRenderer::posicaoDeUmPontoDaCurva()
{
    OpcoesGrafico so;
    so.VEMed = so.FC = false;
    GraficoAoVivo vivo(so); // VE alone: plot x 42..594, y 21..358, VE 0..100
    vivo.amostra(100, {{8, 50.0}});
    vivo.amostra(200, {{8, 50.0}});
    // x = 43 + 100 x 550 / 900 = 104.1; y = 356 - 50 x 335 / 100 = 188.5
    QCOMPARE(vivo.img.pixel(104, 189), CorArgb(CorGrafico::VE));
    // The curve starts at the left edge with the value of the first point.
    QCOMPARE(vivo.img.pixel(44, 189), CorArgb(CorGrafico::VE));
    QCOMPARE(vivo.img.pixel(104, 180), BrancoArgb);
}

// The mark of a point: a dashed line at its x and a ring round it; nothing for a point not
// collected or on a bitmap of another size.
void TstRenderer::marcaDeUmPontoNaSuaPosicao()
{
    OpcoesGrafico so;
    so.VEMed = so.FC = false;
    GraficoAoVivo vivo(so); // as above: point 1 at (104, 188)
    vivo.amostra(100, {{8, 50.0}});
    vivo.amostra(200, {{8, 50.0}});
    const QImage antes = vivo.img;
    MarcarPonto(vivo.img, *vivo.g, 0, CorGrafico::Sugestao);
    MarcarPonto(vivo.img, *vivo.g, 3, CorGrafico::Sugestao);
    QImage outra = bitmapBranco(300, 200);
    MarcarPonto(outra, *vivo.g, 1, CorGrafico::Sugestao);
    QCOMPARE(vivo.img, antes);
    QCOMPARE(outra, bitmapBranco(300, 200));

    MarcarPonto(vivo.img, *vivo.g, 1, CorGrafico::Sugestao);
    const QRgb cor = CorArgb(CorGrafico::Sugestao);
    QCOMPARE(vivo.img.pixel(104, 22), cor);        // the line from the top of the plot
    QCOMPARE(vivo.img.pixel(104, 25), BrancoArgb); // dashed
    QCOMPARE(vivo.img.pixel(100, 188), cor);       // the ring, four pixels left of the point
    QCOMPARE(vivo.img.pixel(108, 188), cor);
    QCOMPARE(vivo.img.pixel(150, 188), antes.pixel(150, 188)); // the rest untouched
}

void TstRenderer::mediaMinutoSoEmMinutosInteirosComFaixaDaPrimeira()
{
    OpcoesGrafico o;
    o.FC = false;
    GraficoAoVivo vivo(o); // VE and its per-minute mean
    for (int i = 1; i <= 12; ++i) {
        const bool minuto = (20 * i) % 60 == 0;
        vivo.amostra(20 * i, {{8, 40.0}, {10, minuto ? 150.0 : 0.0}});
    }
    const Texy &ve = vivo.g->YAxis.Series[1];
    const Texy &media = vivo.g->YAxis.Series[2];
    // The range follows VE (40, preset 100), not the mean's own 150.
    QCOMPARE(media.ScaleMax, ve.ScaleMax);
    QCOMPARE(media.ScaleMax, 100.0);
    const QRgb cor = CorArgb(CorGrafico::VEMed);
    QVERIFY(pixelsDaCor(vivo.img, cor, 85, 22, 590, 23) > 100); // clamped to the top line
    // The zeros between whole minutes are not connected (they would reach the bottom line).
    QCOMPARE(pixelsDaCor(vivo.img, cor, 85, 300, 590, 358), 0);
}

void TstRenderer::amostrasRemovidasRecomecamAColeta()
{
    GraficoAoVivo vivo;
    for (int i = 1; i <= 20; ++i)
        vivo.amostra(10 * i, {{8, 30.0}, {13, 100.0}});
    vivo.a.dados->NumAmostras = 10;
    DrawChart(vivo.img, 1, 1, 1, *vivo.g, *vivo.a);
    QCOMPARE(vivo.tempo().PointCount, 10);
    QCOMPARE(vivo.g->YAxis.Series[1].PointCount, 10);
    QCOMPARE(vivo.tempo().NextSample, 11);
    vivo.amostra(110, {{8, 30.0}, {13, 100.0}});
    QCOMPARE(vivo.tempo().PointCount, 11);
    QCOMPARE(vivo.tempo().Values[11], 110.0);
}

void TstRenderer::graficoSemCurvasNaoDesenha()
{
    auto g = novoGrafico();
    DescreverGraficoAvaliacao(*g, 8, true);
    g->YAxis.Count = 0;
    Avaliacao a;
    a.adicionar(10, {{8, 20.0}});
    QImage img = bitmapBranco(300, 200);
    DrawChart(img, 2, 1, 1, *g, *a);
    QCOMPARE(pixelsNaoBrancos(img, 0, 0, 300, 200), 0);
}

void TstRenderer::resetNivel3MantemDescricao()
{
    auto g = novoGrafico();
    DescreverGraficoAvaliacao(*g, 13, true);
    Avaliacao a;
    a.adicionar(10, {{13, 120.0}});
    QImage img = bitmapBranco(300, 200);
    DrawChart(img, 2, 1, 1, *g, *a);
    QVERIFY(g->Drawn);
    ResetChart(3, 0, MaxPontosSerie, *g);
    QVERIFY(!g->Drawn);
    QCOMPARE(g->YAxis.Series[1].PointCount, 0);
    QCOMPARE(g->YAxis.Series[1].DataMin, 9999.0);
    QCOMPARE(g->YAxis.Series[1].Values[1], 0.0);
    QCOMPARE(g->Kind, QStringLiteral("L"));
    QCOMPARE(int(g->YAxis.Series[1].Code), 13);
    ResetChart(1, 1, MaxPontosSerie, *g);
    QVERIFY(g->Kind.isEmpty());
    QCOMPARE(int(g->YAxis.Series[1].Code), 0);
    QCOMPARE(g->YAxis.Series[1].Color, clNone);
    QVERIFY(g->LayoutDirty);
}

void TstRenderer::valoresForaDaFaixaFicamForaDaCurva_data()
{
    QTest::addColumn<QList<double>>("ruins");
    constexpr double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("+inf") << QList<double>{inf};
    QTest::newRow("-inf") << QList<double>{-inf};
    QTest::newRow("NaN") << QList<double>{std::numeric_limits<double>::quiet_NaN()};
    QTest::newRow("1e300") << QList<double>{1e300};
    QTest::newRow("-1e300") << QList<double>{-1e300};
    QTest::newRow("logo acima do int") << QList<double>{2147483648.0};
    QTest::newRow("logo abaixo do int") << QList<double>{-2147483649.0};
    QTest::newRow("misturados") << QList<double>{inf, std::numeric_limits<double>::quiet_NaN(),
                                                 1e300, -inf, -1e300};
}

void TstRenderer::valoresForaDaFaixaFicamForaDaCurva()
{
    // A stored value that is not finite or lies beyond the int range is skipped: the chart is
    // the one of the other samples, in the live chart, the viewer and the report alike.
    QFETCH(QList<double>, ruins);
    Avaliacao comRuins;
    Avaliacao semRuins;
    qsizetype proximoRuim = 0;
    for (int i = 1; i <= 30; ++i) {
        const double ve = 20.0 + 3 * (i % 7);
        // Bad samples from the first on, never the last (which sets the time axis).
        if (i % 6 == 1 && proximoRuim < ruins.size()) {
            const double ruim = ruins.at(proximoRuim++);
            comRuins.adicionar(10 * i, {{8, ruim}, {10, ruim}});
        } else {
            comRuins.adicionar(10 * i, {{8, ve}, {10, ve}});
            semRuins.adicionar(10 * i, {{8, ve}, {10, ve}});
        }
    }
    for (int contexto = 1; contexto <= 3; ++contexto) {
        const Desenho esperado = desenharVE(contexto, *semRuins);
        const Desenho obtido = desenharVE(contexto, *comRuins);
        QCOMPARE(obtido.escalaMin, esperado.escalaMin);
        QCOMPARE(obtido.escalaMax, esperado.escalaMax);
        QVERIFY2(obtido.img == esperado.img, qPrintable(QString::number(contexto)));
    }
}

QTEST_MAIN(TstRenderer)
#include "tst_renderer.moc"
