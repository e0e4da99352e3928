/*
 * Checks PlaceWindow, which yields the window's outer top-left and client size. Its inputs are the
 * stored outer rectangle, the layout's client size, the narrowest client width, the frame the
 * platform reports and a screen's free area. Each row gives the screen in device pixels with its
 * scale, the frame, and the expected result. The screen is turned into logical pixels before the
 * call.
 */
#include "WindowPlacement.h"

#include <QTest>

// Where the window stands, with no window: the layout's outer place and size,
// its client area, a screen's free area given in device pixels at a scale,
// and the frame the platform reports.
class PlacementTest : public QObject {
    Q_OBJECT

    const QRect storedOuter{282, 209, 663, 240};
    // The stored outer size is this client with the layout's 8,31,8,8 frame: 647 + 16 = 663 by 201
    // + 39 = 240.
    const QSize layoutClient{647, 201};
    const int narrowest = 251;

private slots:
    void placement_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QPoint>("topLeft");
        QTest::addColumn<QSize>("client");
        const QRect fullHd(0, 0, 1920, 1080);
        const QMargins layoutFrame(8, 31, 8, 8);
        QTest::newRow("no frame reported yet")
            << fullHd << 1 << QMargins() << QPoint(282, 209) << QSize(647, 201);
        QTest::newRow("the layout's frame")
            << fullHd << 1 << layoutFrame << QPoint(282, 209) << QSize(647, 201);
        // The outer size is kept, so the client is 663 - 2 = 661 wide and 240 - 21 = 219 high.
        QTest::newRow("a thinner frame widens the client")
            << fullHd << 1 << QMargins(1, 20, 1, 1) << QPoint(282, 209) << QSize(661, 219);
        // The width stays 663, but 240 - 60 = 180 is below the layout's 201, so the client keeps
        // 201 and the outer window grows.
        QTest::newRow("a client-side title bar grows the window")
            << fullHd << 1 << QMargins(0, 60, 0, 0) << QPoint(282, 209) << QSize(663, 201);
        QTest::newRow("a frame thicker on every side grows it")
            << fullHd << 1 << QMargins(40, 40, 40, 40) << QPoint(282, 209) << QSize(647, 201);
        QTest::newRow("a panel above the stored place pushes it down")
            << QRect(0, 300, 1920, 780) << 1 << layoutFrame << QPoint(282, 300) << QSize(647, 201);
        // The stored right edge 282 + 663 = 945 passes 800, so x becomes 800 - 663 = 137; the
        // bottom 449 passes 400, so y becomes 160.
        QTest::newRow("a short screen moves it the least")
            << QRect(0, 0, 800, 400) << 1 << layoutFrame << QPoint(137, 160) << QSize(647, 201);
        // Scale 2 gives a free area of 683x384: x = 683 - 663 = 20, y = 384 - 240 = 144.
        QTest::newRow("a small screen at scale 2")
            << QRect(0, 0, 1366, 768) << 2 << layoutFrame << QPoint(20, 144) << QSize(647, 201);
        QTest::newRow("a 4K screen at scale 2 keeps the stored place")
            << QRect(0, 0, 3840, 2160) << 2 << layoutFrame << QPoint(282, 209) << QSize(647, 201);
        // The 600x200 free area is lower than the 240-px window, so the top is 0; the client is
        // 600 - 16 = 584 wide.
        QTest::newRow("a screen lower than the window keeps its top on it, narrowed to fit")
            << QRect(0, 0, 1200, 400) << 2 << layoutFrame << QPoint(0, 0) << QSize(584, 201);
        QTest::newRow("1280x720 at scale 2 narrows the window to the screen")
            << QRect(0, 0, 1280, 720) << 2 << layoutFrame << QPoint(0, 120) << QSize(624, 201);
        QTest::newRow("1024x600 at scale 2")
            << QRect(0, 0, 1024, 600) << 2 << layoutFrame << QPoint(0, 60) << QSize(496, 201);
        QTest::newRow("640x480 keeps the stored top")
            << QRect(0, 0, 640, 480) << 1 << layoutFrame << QPoint(0, 209) << QSize(624, 201);
        QTest::newRow("480x320, the least screen the window fits")
            << QRect(0, 0, 480, 320) << 1 << layoutFrame << QPoint(0, 80) << QSize(464, 201);
        // With no frame, the whole 640-px free width goes to the client.
        QTest::newRow("narrowed before any frame is reported")
            << QRect(0, 0, 640, 480) << 1 << QMargins() << QPoint(0, 209) << QSize(640, 201);
        QTest::newRow("a client-side title bar on a small screen")
            << QRect(0, 0, 640, 480) << 1 << QMargins(0, 60, 0, 0) << QPoint(0, 209)
            << QSize(640, 201);
        // 200 - 16 = 184 would be narrower than 251, so 251 is kept; the top is 400 - 240 = 160.
        QTest::newRow("never narrower than the controls can be laid out")
            << QRect(0, 0, 200, 400) << 1 << layoutFrame << QPoint(0, 160) << QSize(narrowest, 201);
        // The stored x lies off this screen, whose right edge is 0, so the window's right edge is
        // set there: 0 - 663 = -663.
        QTest::newRow("a screen left of the origin")
            << QRect(-1280, 0, 1280, 1024) << 1 << layoutFrame << QPoint(-663, 209)
            << QSize(647, 201);
    }
    void placement() {
        QFETCH(QRect, screen);
        QFETCH(int, scale);
        QFETCH(QMargins, frame);
        QFETCH(QPoint, topLeft);
        QFETCH(QSize, client);
        const QRect freeArea(screen.topLeft() / scale, screen.size() / scale);
        const WindowPlacement place =
            PlaceWindow(storedOuter, layoutClient, narrowest, frame, freeArea);
        QCOMPARE(place.outerTopLeft, topLeft);
        QCOMPARE(place.clientSize, client);
    }
};

QTEST_APPLESS_MAIN(PlacementTest)
#include "tst_placement.moc"
