#include "RowHeight.h"

#include <QTest>

// A row's height from its line and the rows of pixels its ink reaches,
// counted from the line's top.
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
};

QTEST_APPLESS_MAIN(RowHeightTest)
#include "tst_rowheight.moc"
