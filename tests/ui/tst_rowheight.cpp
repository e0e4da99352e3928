#include "RowHeight.h"

#include <QTest>

// A row's height from its line and the rows of pixels its ink reaches,
// counted from the line's top, and those rows from the device's.
class RowHeightTest : public QObject {
    Q_OBJECT

private slots:
    void height_data() {
        QTest::addColumn<QRect>("ink");
        QTest::addColumn<int>("lineHeight");
        QTest::addColumn<int>("height");
        const auto rows = [](int top, int bottom) { return QRect(0, top, 1, bottom - top + 1); };
        QTest::newRow("no ink: the least height") << QRect() << 11 << 13;
        QTest::newRow("no ink: a line taller than the least") << QRect() << 15 << 15;
        QTest::newRow("ink inside the line") << rows(1, 12) << 14 << 14;
        QTest::newRow("ink filling the line to its last row") << rows(0, 13) << 14 << 14;
        QTest::newRow("one row below the line: room on both sides") << rows(2, 14) << 14 << 16;
        QTest::newRow("two rows above the line") << rows(-2, 10) << 14 << 18;
        QTest::newRow("the farther side counts") << rows(-1, 16) << 14 << 20;
        QTest::newRow("room needed within the least height") << rows(-1, 9) << 10 << 13;
    }
    void height() {
        QFETCH(QRect, ink);
        QFETCH(int, lineHeight);
        QFETCH(int, height);
        QCOMPARE(RowHeightHolding(ink, lineHeight, 13), height);
    }

    // The logical rows that hold ink drawn on these device rows, wherever
    // the row stands on the device's pixel grid.
    void logicalRows_data() {
        QTest::addColumn<QRect>("deviceRows");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QRect>("logicalRows");
        const auto rows = [](int top, int bottom) { return QRect(0, top, 1, bottom - top + 1); };
        QTest::newRow("no ink") << QRect() << 1.5 << QRect();
        QTest::newRow("ratio 1: the same rows") << rows(-2, 14) << 1.0 << rows(-2, 14);
        QTest::newRow("ratio 2: two device rows a row") << rows(2, 25) << 2.0 << rows(1, 12);
        QTest::newRow("ratio 2: one device row reaches a row")
            << rows(-1, 26) << 2.0 << rows(-1, 13);
        QTest::newRow("ratio 1.5: room for the glyphs' shift and the clip's rounding")
            << rows(0, 19) << 1.5 << rows(-1, 14);
        QTest::newRow("ratio 1.25") << rows(4, 16) << 1.25 << rows(2, 15);
    }
    void logicalRows() {
        QFETCH(QRect, deviceRows);
        QFETCH(qreal, ratio);
        QFETCH(QRect, logicalRows);
        QCOMPARE(LogicalInkRows(deviceRows, ratio), logicalRows);
    }
};

QTEST_APPLESS_MAIN(RowHeightTest)
#include "tst_rowheight.moc"
