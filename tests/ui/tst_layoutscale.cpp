/*
 * Checks the layout's scale that LayoutScale derives from a font, a DPI and a text scaling factor,
 * and the rectangles that Scaled makes at a given scale, each from rows of data. By the expected
 * values, the scale is the font's point size times the factor, over the layout's own 10 pt, and
 * never below 1. A size given in pixels counts as pixels × 72 / dpi points.
 */
#include "LayoutScale.h"

#include <QFont>
#include <QTest>

// How much the layout grows with the desktop's general font and GNOME's text
// scaling factor, and how its places grow with it.
class LayoutScaleTest : public QObject {
    Q_OBJECT

private slots:
    void scale_data() {
        QTest::addColumn<qreal>("points");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<qreal>("dpi");
        QTest::addColumn<qreal>("factor");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("10 pt, the layout's own") << 10.0 << -1 << 96.0 << 1.0 << 1.0;
        QTest::newRow("9 pt, Qt's default, not shrunk") << 9.0 << -1 << 96.0 << 1.0 << 1.0;
        QTest::newRow("6 pt, not shrunk") << 6.0 << -1 << 96.0 << 1.0 << 1.0;
        QTest::newRow("10.5 pt grows a little") << 10.5 << -1 << 96.0 << 1.0 << 1.05;
        QTest::newRow("16 pt") << 16.0 << -1 << 96.0 << 1.0 << 1.6;
        QTest::newRow("10 pt at text scaling 1.25") << 10.0 << -1 << 96.0 << 1.25 << 1.25;
        QTest::newRow("11 pt at text scaling 2") << 11.0 << -1 << 96.0 << 2.0 << 2.2;
        // 12 pt × 0.8 = 9.6 pt, which is under 10 pt, so the scale stays 1.
        QTest::newRow("12 pt at text scaling 0.8, under 10") << 12.0 << -1 << 96.0 << 0.8 << 1.0;
        QTest::newRow("16 pt at text scaling 0.75") << 16.0 << -1 << 96.0 << 0.75 << 1.2;
        QTest::newRow("13 px at 96 dpi, under 10 pt") << -1.0 << 13 << 96.0 << 1.0 << 1.0;
        QTest::newRow("20 px at 96 dpi, 15 pt") << -1.0 << 20 << 96.0 << 1.0 << 1.5;
        // 20 px × 72 / 120 dpi = 12 pt, so the scale is 1.2.
        QTest::newRow("20 px at 120 dpi, 12 pt") << -1.0 << 20 << 120.0 << 1.0 << 1.2;
    }
    void scale() {
        QFETCH(qreal, points);
        QFETCH(int, pixels);
        QFETCH(qreal, dpi);
        QFETCH(qreal, factor);
        QFETCH(qreal, scale);
        QFont font;
        // Each row gives points or pixels and leaves the other at -1, so only the positive one is
        // set on the font.
        if (points > 0)
            font.setPointSizeF(points);
        else
            font.setPixelSize(pixels);
        // QCOMPARE of qreal values is fuzzy, so a computed 1.05 or 1.2 need not match bit for bit.
        QCOMPARE(LayoutScale(font, dpi, factor), scale);
    }

    void places_data() {
        QTest::addColumn<QRect>("place");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QRect>("scaled");
        QTest::newRow("unscaled") << QRect(56, 90, 561, 40) << 1.0 << QRect(56, 90, 561, 40);
        QTest::newRow("doubled") << QRect(56, 90, 561, 40) << 2.0 << QRect(112, 180, 1122, 80);
        // Left edge 288 × 1.6 = 460.8 rounds to 461, and right edge 363 × 1.6 = 580.8 rounds to
        // 581, which gives a width of 120.
        QTest::newRow("1.6, edges rounded")
            << QRect(288, 160, 75, 25) << 1.6 << QRect(461, 256, 120, 40);
        // 1.5 × 3 and 1.5 × 5 round up to 5 and 8: the width of 3 from the
        // rounded edges, not the 1.5 × 2 of the width alone.
        QTest::newRow("1.5, width from the edges") << QRect(3, 0, 2, 1) << 1.5 << QRect(5, 0, 3, 2);
    }
    void places() {
        QFETCH(QRect, place);
        QFETCH(qreal, scale);
        QFETCH(QRect, scaled);
        QCOMPARE(Scaled(place, scale), scaled);
    }
};

QTEST_GUILESS_MAIN(LayoutScaleTest)
#include "tst_layoutscale.moc"
