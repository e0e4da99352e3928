/*
 * Checks NarrowedPlace, which maps a control's rectangle in the 647-px layout to a client width.
 * At the layout's width or wider, the place is kept. Narrower, the control's centre moves in
 * proportion, its width scales but not below the least width, and it stays a margin inside the
 * edges. Each row gives the layout place, client width, least width and margin, then the expected
 * place.
 */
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
        QTest::addColumn<int>("margin");
        QTest::addColumn<QRect>("place");
        QTest::newRow("the layout's width keeps the layout's place")
            << box << layoutWidth << layoutWidth / 4 << 8 << box;
        QTest::newRow("a wider window keeps it too") << box << 900 << 900 / 4 << 8 << box;
        // At 464 px the scale is 464/647, about 0.717: 561 px becomes 402.3, so 402, and the
        // centre 336.5 becomes 241.3, so the left is 241.3 - 201 = 40.
        QTest::newRow("the box narrows with the window")
            << box << 464 << 464 / 4 << 8 << QRect(40, 90, 402, 40);
        // A width of 87 px leaves 13 px, less than two 8-px margins, so the expected left of 7
        // splits the rest nearly evenly.
        QTest::newRow("the box narrows in proportion in a narrow window, margins evened")
            << box << 100 << 100 / 4 << 8 << QRect(7, 90, 87, 40);
        // 120 px at scale 400/647 is 74, under the least 100, so 100 is used; the centre 360
        // becomes 222.6, giving a left of 173.
        QTest::newRow("the least width where the proportion would be less")
            << QRect(300, 90, 120, 40) << 400 << 100 << 8 << QRect(173, 90, 100, 40);
        QTest::newRow("the button keeps its width, centred in proportion")
            << button << 464 << 75 << 8 << QRect(196, 160, 75, 25);
        // The centre is 313.93: a left of 276 puts the button's centre 0.43 px
        // from it, 277 0.57 px.
        QTest::newRow("an odd width centred to the nearest pixel, not half a pixel right")
            << button << 624 << 75 << 8 << QRect(276, 160, 75, 25);
        QTest::newRow("the label keeps its caption's width")
            << label << 464 << 235 << 8 << QRect(127, 27, 235, 36);
        QTest::newRow("the narrowest window holds the label a margin from either edge")
            << label << 235 + 2 * 8 << 235 << 8 << QRect(8, 27, 235, 36);
        QTest::newRow("room for less than two margins shared evenly")
            << label << 245 << 235 << 8 << QRect(5, 27, 235, 36);
        QTest::newRow("a label wider than the window gives up width and margins")
            << label << 200 << 235 << 8 << QRect(0, 27, 200, 36);
        // The scaled centre 620 × 300/647 ≈ 287.5 would put the right edge at 307.5, past the
        // window, so the right edge is held at 300 - 8.
        QTest::newRow("a control kept a margin inside the right edge")
            << QRect(600, 10, 40, 10) << 300 << 40 << 8 << QRect(252, 10, 40, 10);
        QTest::newRow("a control kept inside the right edge where there is no margin")
            << QRect(600, 10, 40, 10) << 300 << 40 << 0 << QRect(260, 10, 40, 10);
        QTest::newRow("a control kept a margin inside the left edge")
            << QRect(0, 10, 40, 10) << 300 << 40 << 8 << QRect(8, 10, 40, 10);
    }
    void place() {
        QFETCH(QRect, layoutPlace);
        QFETCH(int, clientWidth);
        QFETCH(int, leastWidth);
        QFETCH(int, margin);
        QFETCH(QRect, place);
        QCOMPARE(NarrowedPlace(layoutPlace, layoutWidth, clientWidth, leastWidth, margin), place);
    }
};

QTEST_APPLESS_MAIN(NarrowedPlaceTest)
#include "tst_narrowedplace.moc"
