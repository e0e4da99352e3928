#include "RowHeight.h"

#include <QTest>

// A row's height from its line and the rows of device pixels its ink
// reaches, counted from the device row the line's top falls in, at each of
// the ratio's phases.
class RowHeightTest : public QObject {
    Q_OBJECT

private slots:
    void phases_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("phases");
        QTest::newRow("1") << 1.0 << 1;
        QTest::newRow("2") << 2.0 << 1;
        QTest::newRow("1.25: quarters") << 1.25 << 4;
        QTest::newRow("1.5: halves") << 1.5 << 2;
        QTest::newRow("1.75") << 1.75 << 4;
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("1.1: tenths, too many") << 1.1 << 0;
    }
    void phases() {
        QFETCH(qreal, ratio);
        QFETCH(int, phases);
        QCOMPARE(DevicePhases(ratio), phases);
    }

    void height_data() {
        QTest::addColumn<QList<QRect>>("ink");
        QTest::addColumn<int>("lineHeight");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("height");
        const auto rows = [](int top, int bottom) { return QRect(0, top, 1, bottom - top + 1); };
        const QList<QRect> none{QRect()};
        QTest::newRow("no ink: the least height") << none << 11 << 1.0 << 13;
        QTest::newRow("no ink: a line taller than the least") << none << 15 << 1.0 << 15;
        QTest::newRow("ink inside the line") << QList{rows(1, 12)} << 14 << 1.0 << 14;
        QTest::newRow("ink filling the line to its last row")
            << QList{rows(0, 13)} << 14 << 1.0 << 14;
        QTest::newRow("one row below the line: room on both sides")
            << QList{rows(2, 14)} << 14 << 1.0 << 16;
        QTest::newRow("two rows above the line") << QList{rows(-2, 10)} << 14 << 1.0 << 18;
        QTest::newRow("the farther side counts") << QList{rows(-1, 16)} << 14 << 1.0 << 20;
        QTest::newRow("room needed within the least height")
            << QList{rows(-1, 9)} << 10 << 1.0 << 13;
        QTest::newRow("ratio 2: two device rows a logical row")
            << QList{rows(0, 25)} << 13 << 2.0 << 13;
        QTest::newRow("ratio 2: one device row past each side")
            << QList{rows(-1, 26)} << 13 << 2.0 << 15;
        // 13 rows are 19.5 device rows: a row whose top falls half a device
        // row down is clipped from device row 1, while a line at its top
        // inks device row 0.
        QTest::newRow("ratio 1.5: a full line, wherever the row stands")
            << QList{rows(0, 18), rows(0, 19)} << 13 << 1.5 << 15;
        QTest::newRow("ratio 1.5: a line inside its rows at both phases")
            << QList{rows(1, 18), rows(1, 18)} << 13 << 1.5 << 13;
        QTest::newRow("ratio 1.5: the clip's bottom edge rounded half a device row up")
            << QList{rows(1, 19), rows(1, 18)} << 13 << 1.5 << 13;
        QTest::newRow("ratio 1.1: room for any phase") << QList{rows(0, 10)} << 13 << 1.1 << 17;
    }
    void height() {
        QFETCH(QList<QRect>, ink);
        QFETCH(int, lineHeight);
        QFETCH(qreal, ratio);
        QFETCH(int, height);
        QCOMPARE(RowHeightHolding(ink, lineHeight, 13, ratio), height);
        QVERIFY(RowHolds(ink, lineHeight, height, ratio));
    }
};

QTEST_APPLESS_MAIN(RowHeightTest)
#include "tst_rowheight.moc"
