#include "NarrowedPlace.h"

#include <QTest>

// The controls' places in a client area narrower than the layout's 647 px.
class NarrowedPlaceTest : public QObject {
    Q_OBJECT

    static constexpr int layoutWidth = 647;
    const QRect box{56, 90, 561, 40};
    const QRect button{288, 160, 75, 25};
    const QRect label{224, 27, 235, 36};

private slots:
    void place_data() {
        QTest::addColumn<QRect>("layoutPlace");
        QTest::addColumn<int>("clientWidth");
        QTest::addColumn<int>("leastWidth");
        QTest::addColumn<QRect>("place");
        QTest::newRow("the layout's width keeps the layout's place")
            << box << layoutWidth << layoutWidth / 4 << box;
        QTest::newRow("a wider window keeps it too") << box << 900 << 900 / 4 << box;
        QTest::newRow("the box narrows with the window")
            << box << 464 << 464 / 4 << QRect(40, 90, 402, 40);
        QTest::newRow("the box narrows in proportion in a narrow window")
            << box << 100 << 100 / 4 << QRect(9, 90, 87, 40);
        QTest::newRow("the least width where the proportion would be less")
            << QRect(300, 90, 120, 40) << 400 << 100 << QRect(173, 90, 100, 40);
        QTest::newRow("the button keeps its width, centred in proportion")
            << button << 464 << 75 << QRect(196, 160, 75, 25);
        QTest::newRow("the label keeps its caption's width")
            << label << 464 << 235 << QRect(128, 27, 235, 36);
        QTest::newRow("a label wider than the window gives up width")
            << label << 200 << 235 << QRect(0, 27, 200, 36);
        QTest::newRow("a control kept inside the right edge")
            << QRect(600, 10, 40, 10) << 300 << 40 << QRect(260, 10, 40, 10);
    }
    void place() {
        QFETCH(QRect, layoutPlace);
        QFETCH(int, clientWidth);
        QFETCH(int, leastWidth);
        QFETCH(QRect, place);
        QCOMPARE(NarrowedPlace(layoutPlace, layoutWidth, clientWidth, leastWidth), place);
    }
};

QTEST_APPLESS_MAIN(NarrowedPlaceTest)
#include "tst_narrowedplace.moc"
