// The display column's layout rule, the value font table, the shared slot's toggle order and
// the dialog placement arithmetic.
#include "app/display_layout.h"
#include "widgets/dialog_style.h"

#include <QTest>

class TstDisplayLayout : public QObject
{
    Q_OBJECT
private slots:
    void columnRule_data();
    void columnRule();
    void gapNeverAbove30();
    void valueFontFollowsLabelHeight_data();
    void valueFontFollowsLabelHeight();
    void toggleOrder_data();
    void toggleOrder();
    void dialogPlacement();
};

void TstDisplayLayout::columnRule_data()
{
    QTest::addColumn<int>("altura");
    QTest::addColumn<int>("painel");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("fonte");
    // H - 165 = 335 < 420: P = 335 div 4, gap 10, label 58 -> 32 pt.
    QTest::newRow("500") << 500 << 83 << 10 << 32;
    // H - 165 = 435 >= 420: P = 105, gap = 55 div 4.
    QTest::newRow("600") << 600 << 105 << 13 << 32;
    // gap = 255 div 4 = 63, limited to 30.
    QTest::newRow("800") << 800 << 105 << 30 << 32;
    // Just below the threshold: 584 - 165 = 419.
    QTest::newRow("584") << 584 << 104 << 10 << 32;
    // Small column: label 55 - 25 = 30 -> 28 pt.
    QTest::newRow("385") << 385 << 55 << 10 << 28;
    // Label 24 -> 26 pt.
    QTest::newRow("361") << 361 << 49 << 10 << 26;
}

void TstDisplayLayout::columnRule()
{
    QFETCH(int, altura);
    QFETCH(int, painel);
    QFETCH(int, gap);
    QFETCH(int, fonte);
    const LayoutColuna l = calcularLayoutColuna(altura, 8, 105);
    QCOMPARE(l.alturaPainel, painel);
    QCOMPARE(l.gap, gap);
    QCOMPARE(l.alturaValor, painel - 25);
    QCOMPARE(l.fonteValor, fonte);
    QCOMPARE(l.topoVE, 8);
    QCOMPARE(l.topoVEMed, 8 + painel + gap);
    QCOMPARE(l.topoFC, l.topoVEMed + painel + gap);
    QCOMPARE(l.topoPFCMax, l.topoFC + 105 + gap); // the heart-rate panel keeps its 105
    QCOMPARE(l.topoSlot, l.topoPFCMax + painel + gap);
    // Every panel ends inside the column.
    QVERIFY(l.topoSlot + l.alturaPainel <= altura);
}

void TstDisplayLayout::gapNeverAbove30()
{
    for (int h = 300; h <= 2000; h += 7)
        QVERIFY2(calcularLayoutColuna(h).gap <= 30, qPrintable(QString::number(h)));
}

void TstDisplayLayout::valueFontFollowsLabelHeight_data()
{
    QTest::addColumn<int>("altura");
    QTest::addColumn<int>("pontos");
    QTest::newRow("19") << 19 << 32;
    QTest::newRow("20") << 20 << 26;
    QTest::newRow("29") << 29 << 26;
    QTest::newRow("30") << 30 << 28;
    QTest::newRow("33") << 33 << 28;
    QTest::newRow("34") << 34 << 30;
    QTest::newRow("35") << 35 << 30;
    QTest::newRow("36") << 36 << 32;
    QTest::newRow("80") << 80 << 32;
}

void TstDisplayLayout::valueFontFollowsLabelHeight()
{
    QFETCH(int, altura);
    QFETCH(int, pontos);
    QCOMPARE(fonteValorParaAltura(altura), pontos);
}

void TstDisplayLayout::toggleOrder_data()
{
    QTest::addColumn<int>("tipoErgometro");
    QTest::addColumn<QList<int>>("sequencia");
    QTest::newRow("ciclo") << 1 << QList<int>{1, 3, 1, 3};
    QTest::newRow("esteira") << 2 << QList<int>{1, 2, 3, 1, 2};
    QTest::newRow("sem protocolo") << 0 << QList<int>{1, 3, 1};
}

void TstDisplayLayout::toggleOrder()
{
    QFETCH(int, tipoErgometro);
    QFETCH(QList<int>, sequencia);
    ModoDisplay modo = ModoDisplay::Carga;
    for (int i = 1; i < sequencia.size(); ++i) {
        QCOMPARE(static_cast<int>(modo), sequencia[i - 1]);
        modo = proximoModoDisplay(modo, tipoErgometro);
    }
    QCOMPARE(static_cast<int>(modo), sequencia.last());
}

void TstDisplayLayout::dialogPlacement()
{
    // Main window frame 1000x700 at (100, 50), client 650 high (caption and menu take 50),
    // chart area 600 high; dialog 301x201.
    const QPoint p = posicaoDialogo(QRect(100, 50, 1000, 700), 650, 600, QSize(301, 201));
    QCOMPARE(p.x(), 100 + 500 - 150);
    QCOMPARE(p.y(), 50 + 50 + 300 - 100 + 42);
}

QTEST_GUILESS_MAIN(TstDisplayLayout)
#include "tst_display_layout.moc"
