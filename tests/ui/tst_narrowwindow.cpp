#include "CutNotice.h"
#include "FormFixture.h"

#include <QScreen>

#include <cmath>
#include <vector>

// A narrowed control's width: the window's share of its layout width, its
// layout width whole, or its caption's.
enum class KeptWidth { InProportion, Layout, Caption };
Q_DECLARE_METATYPE(KeptWidth)

// The window on a screen narrower than its narrowest (small-screen.json): it
// opens at the narrowest, and a user may make it wider from there, up to the
// layout's width and past it.
class NarrowWindowTest : public FormFixture {
    Q_OBJECT

    static constexpr int layoutWidth = 647;
    static constexpr int margin = 8;

    struct Control {
        const char* name;
        const char* tag;
        bool listState;
        // The layout's place (UFormMain.ui); the label's size is its caption's.
        QRect layoutPlace;
        KeptWidth keptWidth;
    };
    // The controls that show, or may show, in each state: the notice shows
    // under the box once a line is cut.
    const std::vector<Control> controls{
        {"LabelPrompt", "the prompt", false, {224, 27, 0, 0}, KeptWidth::Caption},
        {"EditInput", "the box", false, {56, 90, 561, 40}, KeptWidth::InProportion},
        {"ButtonOK", "the button", false, {288, 160, 75, 25}, KeptWidth::Layout},
        {"LabelCutNotice", "the cut notice", false, {56, 134, 561, 20}, KeptWidth::InProportion},
        {"LabelPrompt", "the list's caption", true, {224, 27, 0, 0}, KeptWidth::Caption},
        {"ListBoxOut", "the list", true, {216, 88, 233, 97}, KeptWidth::InProportion},
    };

    static void addControlColumns() {
        QTest::addColumn<int>("clientWidth");
        QTest::addColumn<bool>("listState");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("layoutPlace");
        QTest::addColumn<KeptWidth>("keptWidth");
    }

    void addControlRows(int clientWidth, const char* width) {
        for (const Control& control : controls)
            QTest::addRow("%s: %s", width, control.tag)
                << clientWidth << control.listState << QString::fromLatin1(control.name)
                << control.layoutPlace << control.keptWidth;
    }

    // The window made the row's width, then switched to the row's state; the
    // control's layout place with the label's size its caption's.
    QWidget* controlAtWidth(int clientWidth, bool listState, const QString& name,
                            QRect& layoutPlace, KeptWidth keptWidth) {
        form->resize(clientWidth, form->height());
        if (listState)
            QTest::mouseClick(button, Qt::LeftButton);
        auto* control = form->findChild<QWidget*>(name);
        if (keptWidth == KeptWidth::Caption)
            layoutPlace.setSize(control->sizeHint());
        return control;
    }

    static QString described(const QRect& place) {
        return QStringLiteral("%1,%2 %3x%4")
            .arg(place.x())
            .arg(place.y())
            .arg(place.width())
            .arg(place.height());
    }

private slots:
    void init() { openForm(); }
    void cleanup() { closeForm(); }

    // The prompt is the widest caption; the window narrows no further than it
    // and a margin on either side, and holds it there whole, centred.
    void opensAtTheNarrowestHoldingThePromptWithMargins() {
        QVERIFY(form->screen()->availableGeometry().width() < form->frameGeometry().width());
        QCOMPARE(label->size(), label->sizeHint());
        QCOMPARE(form->width(), label->width() + 2 * margin);
        QCOMPARE(label->x(), margin);
    }

    // On the least screen the window fits, 480x320 under an 8-px frame, the
    // notice of a cut tells the longest count whole.
    void cutNoticeIsWholeOnTheLeastScreen() {
        form->resize(464, form->height());
        paste(QString(32768, 'a'));
        QVERIFY(QTest::qWaitFor([this] { return cutNotice->isVisible(); }));
        QCOMPARE(cutNotice->text(), CutNoticeText(QString(32767, 'a')));
        QVERIFY2(cutNotice->sizeHint().width() <= cutNotice->width(),
                 qPrintable(QStringLiteral("the notice needs %1 px of %2")
                                .arg(cutNotice->sizeHint().width())
                                .arg(cutNotice->width())));
    }

    // Narrower than the layout, each control narrows about its centre, moved
    // in proportion to the window's width, to the nearest pixel. The box, the
    // list and the notice give up width in proportion too; the button keeps
    // its layout's, which holds its caption, and the label its caption's.
    // Each stays a margin clear of the window's edges. The window is made
    // wider than the layout first, so that it narrows from there.
    void controlsNarrowWithTheWindow_data() {
        addControlColumns();
        addControlRows(360, "360 px");
        addControlRows(464, "464 px, a 480x320 screen's");
        addControlRows(501, "an odd 501 px");
        addControlRows(624, "624 px, a 640x480 screen's under an 8-px frame");
    }
    void controlsNarrowWithTheWindow() {
        QFETCH(int, clientWidth);
        QFETCH(bool, listState);
        QFETCH(QString, name);
        QFETCH(QRect, layoutPlace);
        QFETCH(KeptWidth, keptWidth);
        form->resize(900, form->height());
        const QWidget* control =
            controlAtWidth(clientWidth, listState, name, layoutPlace, keptWidth);
        QCOMPARE(form->width(), clientWidth);
        const QRect place = control->geometry();
        const QString where = QStringLiteral("%1 stands at %2 for a layout place of %3")
                                  .arg(name, described(place), described(layoutPlace));
        QVERIFY2(QRect(margin, 0, clientWidth - 2 * margin, form->height()).contains(place),
                 qPrintable(where));
        QCOMPARE(place.top(), layoutPlace.top());
        QCOMPARE(place.height(), layoutPlace.height());
        const double scale = double(clientWidth) / layoutWidth;
        if (keptWidth == KeptWidth::InProportion)
            QVERIFY2(std::abs(place.width() - layoutPlace.width() * scale) <= 0.5,
                     qPrintable(where));
        else
            QCOMPARE(place.width(), layoutPlace.width());
        const double centre = (layoutPlace.x() + layoutPlace.width() / 2.0) * scale;
        QVERIFY2(std::abs(place.x() + place.width() / 2.0 - centre) <= 0.5, qPrintable(where));
    }

    // Made as wide as the layout or wider, the window takes its layout back.
    void widenedWindowTakesBackTheLayout_data() {
        addControlColumns();
        addControlRows(layoutWidth, "the layout's 647 px");
        addControlRows(900, "900 px");
    }
    void widenedWindowTakesBackTheLayout() {
        QFETCH(int, clientWidth);
        QFETCH(bool, listState);
        QFETCH(QString, name);
        QFETCH(QRect, layoutPlace);
        QFETCH(KeptWidth, keptWidth);
        const QWidget* control =
            controlAtWidth(clientWidth, listState, name, layoutPlace, keptWidth);
        QCOMPARE(form->width(), clientWidth);
        QCOMPARE(control->geometry(), layoutPlace);
    }
};

QTEST_MAIN(NarrowWindowTest)
#include "tst_narrowwindow.moc"
