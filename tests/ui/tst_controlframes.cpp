#include "ControlFrames.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QTest>

#include <memory>

namespace {

// Fusion, but with a box's frame left out where the box is lower than its
// font's line and two frame widths, as Breeze does.
class FramesTallBoxesOnly : public QProxyStyle {
public:
    static constexpr int frameWidth = 6;
    FramesTallBoxesOnly() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelLineEdit &&
            option->rect.height() < 2 * frameWidth + option->fontMetrics.height()) {
            painter->fillRect(option->rect, option->palette.base());
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

} // namespace

// The box's place where its style frames it, and how the style is asked.
class ControlFramesTest : public QObject {
    Q_OBJECT

    const QRect box{56, 90, 561, 40};

private slots:
    void place_data() {
        QTest::addColumn<bool>("framedThere");
        QTest::addColumn<int>("askedHeight");
        QTest::addColumn<QRect>("place");
        QTest::newRow("framed at the layout's height, asking for more") << true << 51 << box;
        QTest::newRow("unframed, asking for more: grown upward")
            << false << 51 << QRect(56, 79, 561, 51);
        QTest::newRow("unframed, asking for the layout's height") << false << 40 << box;
        QTest::newRow("unframed, asking for less: never lowered") << false << 30 << box;
    }
    void place() {
        QFETCH(bool, framedThere);
        QFETCH(int, askedHeight);
        QFETCH(QRect, place);
        QCOMPARE(FramedBoxPlace(box, framedThere, askedHeight), place);
    }

    // A style is asked by drawing the box's panel: Fusion frames a box of
    // any height, the stand-in for Breeze only one tall enough.
    void styleIsAskedWhetherItFramesTheBox_data() {
        QTest::addColumn<bool>("breezeLike");
        QTest::addColumn<int>("spare");
        QTest::addColumn<bool>("framed");
        QTest::newRow("Fusion, lower than the line") << false << -10 << true;
        QTest::newRow("Fusion, just tall enough") << false << 0 << true;
        QTest::newRow("frames tall boxes only, a pixel too low") << true << -1 << false;
        QTest::newRow("frames tall boxes only, just tall enough") << true << 0 << true;
    }
    void styleIsAskedWhetherItFramesTheBox() {
        QFETCH(bool, breezeLike);
        QFETCH(int, spare);
        QFETCH(bool, framed);
        // The widget does not own its style: it goes after the widget.
        const std::unique_ptr<QStyle> style(
            breezeLike ? new FramesTallBoxesOnly : QStyleFactory::create(QStringLiteral("Fusion")));
        QLineEdit edit;
        QFont font = edit.font();
        font.setPixelSize(27);
        edit.setFont(font);
        edit.setStyle(style.get());
        const int tallEnough = 2 * FramesTallBoxesOnly::frameWidth + edit.fontMetrics().height();
        QCOMPARE(StyleFramesBox(edit, tallEnough + spare), framed);
    }
};

QTEST_MAIN(ControlFramesTest)
#include "tst_controlframes.moc"
