#include "Contrast.h"
#include "DesktopLook.h"
#include "FakeSettingsPortal.h"
#include "FormFixture.h"
#include "LayoutScale.h"

#include <optional>

using namespace Qt::StringLiterals;

// Waits are qWaitFor, not QTRY_*: Qt 6.8's macros narrow their timeout.
//
// The window under the dark style, high contrast and GNOME's text scaling
// factor as a settings portal of the test's own gives them, at start and when
// they change while the window is open; the contrast of what is drawn is
// measured from its pixels.
class DesktopLookTest : public FormFixture {
    Q_OBJECT

private:
    FakeSettingsPortal portal;
    std::optional<DesktopLook> look;
    QPalette themePalette;

    static inline const QString appearance = u"org.freedesktop.appearance"_s;
    static inline const QString interface = u"org.gnome.desktop.interface"_s;

    // As the program starts, with the window shown before the portal answers.
    void openLookAndForm() {
        openForm();
        look.emplace();
        connect(&*look, &DesktopLook::textScalingFactorChanged, form.get(),
                &TFormMain::setTextScalingFactor);
    }

    static bool paletteIsDark() {
        const QPalette palette = QGuiApplication::palette();
        return palette.color(QPalette::Window).lightness() <
               palette.color(QPalette::WindowText).lightness();
    }

    static int windowLightness() {
        return QGuiApplication::palette().color(QPalette::Window).lightness();
    }

    QImage drawn() const { return form->grab().toImage(); }

    // Whether the window is drawn dark, not only its palette set so.
    bool drawnDark() const {
        return RelativeLuminance(Background(drawn(), label->geometry())) < 0.18;
    }

    // The contrast of each text drawn, in the input state with text typed
    // and in the list state: the prompt, the box's text, the button's
    // caption, a row and the selected row.
    void verifyTextContrast(double aim) {
        typeText(edit, u"12 abc true"_s);
        const QImage input = drawn();
        const QRect areas[] = {label->geometry(), edit->geometry().adjusted(4, 4, -4, -4),
                               button->geometry().adjusted(3, 3, -3, -3)};
        for (const QRect& area : areas) {
            const double contrast = InkContrast(input, area);
            QVERIFY2(contrast >= aim, qPrintable(QString::number(contrast)));
        }
        QTest::mouseClick(button, Qt::LeftButton);
        const QImage shown = list->viewport()->grab().toImage();
        for (int row : {0, 1}) {
            const double contrast = InkContrast(shown, list->visualItemRect(list->item(row)));
            QVERIFY2(contrast >= aim,
                     qPrintable(QStringLiteral("row %1: %2").arg(row).arg(contrast)));
        }
    }

    // Across a control's left edge, from the window outside to its inside:
    // the outline that stands out most from the window.
    double outlineContrast(QWidget* control) const {
        const QImage image = drawn();
        const QRect place = control->geometry();
        const int y = place.center().y();
        const QColor window = image.pixelColor(place.left() - 3, y);
        double most = 1;
        for (int x = place.left() - 1; x <= place.left() + 2; ++x)
            most = std::max(most, ContrastRatio(image.pixelColor(x, y), window));
        return most;
    }

private slots:
    void initTestCase() {
        if (!FakeSettingsPortal::canStart())
            QSKIP("no dbus-daemon to run a session bus on");
        const QString failure = portal.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        themePalette = QGuiApplication::palette();
    }
    void init() { portal.clear(); }
    void cleanup() {
        closeForm();
        look.reset();
        portal.release();
        QApplication::setPalette(QPalette());
        qApp->setStyleSheet({});
    }

    // The start does not wait for the portal: the window is up, in the
    // theme's palette, before the portal answers; the answer is taken then.
    void startDoesNotWaitForThePortal() {
        portal.set(appearance, u"color-scheme"_s, 1U);
        portal.hold();
        openLookAndForm();
        QVERIFY(form->isVisible());
        QVERIFY(!paletteIsDark());
        portal.release();
        QVERIFY(QTest::qWaitFor([&] { return paletteIsDark(); }));
    }

    // A change signalled while the first answer is on its way is the newer.
    void aChangeOutrunsTheFirstAnswer() {
        portal.set(appearance, u"color-scheme"_s, 1U);
        portal.set(appearance, u"contrast"_s, 0U);
        portal.set(interface, u"text-scaling-factor"_s, 2.0);
        portal.hold();
        openLookAndForm();
        QVERIFY(QTest::qWaitFor([&] { return portal.heldReplies() == 3; }));
        portal.change(appearance, u"color-scheme"_s, 0U);
        portal.release();
        // Answered last: once the window has grown, the other answers are in.
        QVERIFY(QTest::qWaitFor([&] { return form->width() > 647; }));
        QVERIFY(!paletteIsDark());
    }

    void lightOrNoPreferenceKeepsTheTheme_data() {
        QTest::addColumn<uint>("colorScheme");
        QTest::newRow("no preference") << 0U;
        QTest::newRow("light") << 2U;
    }
    void lightOrNoPreferenceKeepsTheTheme() {
        QFETCH(uint, colorScheme);
        portal.set(appearance, u"color-scheme"_s, colorScheme);
        portal.set(appearance, u"contrast"_s, 0U);
        // Asked for last: once the window has grown with it, the portal's
        // other answers are in.
        portal.set(interface, u"text-scaling-factor"_s, 2.0);
        const QSize unscaled(647, 201);
        openLookAndForm();
        QVERIFY(QTest::qWaitFor([&] { return form->width() > unscaled.width(); }));
        QCOMPARE(QGuiApplication::palette(), themePalette);
        QVERIFY(qApp->styleSheet().isEmpty());
    }

    void textsStandOut_data() {
        QTest::addColumn<uint>("colorScheme");
        QTest::addColumn<uint>("contrast");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("aim");
        QTest::newRow("dark style") << 1U << 0U << true << 4.5;
        QTest::newRow("high contrast") << 0U << 1U << false << 7.0;
        QTest::newRow("high contrast, dark style") << 1U << 1U << true << 7.0;
    }
    void textsStandOut() {
        QFETCH(uint, colorScheme);
        QFETCH(uint, contrast);
        QFETCH(bool, dark);
        QFETCH(double, aim);
        portal.set(appearance, u"color-scheme"_s, colorScheme);
        portal.set(appearance, u"contrast"_s, contrast);
        openLookAndForm();
        QVERIFY(QTest::qWaitFor([&] { return paletteIsDark() == dark; }));
        // Both answers are in once the palette is what both ask for.
        const int window = dark ? 0 : 255;
        if (contrast == 1)
            QVERIFY(QTest::qWaitFor([&] { return windowLightness() == window; }));
        QCOMPARE(drawnDark(), dark);
        verifyTextContrast(aim);
    }

    void highContrastOutlines_data() {
        QTest::addColumn<uint>("colorScheme");
        QTest::newRow("light") << 0U;
        QTest::newRow("dark") << 1U;
    }
    void highContrastOutlines() {
        QFETCH(uint, colorScheme);
        portal.set(appearance, u"color-scheme"_s, colorScheme);
        portal.set(appearance, u"contrast"_s, 1U);
        openLookAndForm();
        const int window = colorScheme == 1 ? 0 : 255;
        QVERIFY(QTest::qWaitFor([&] { return windowLightness() == window; }));
        for (QWidget* control : {static_cast<QWidget*>(edit), static_cast<QWidget*>(button)}) {
            const double outline = outlineContrast(control);
            QVERIFY2(outline >= 3,
                     qPrintable(control->objectName() + u' ' + QString::number(outline)));
        }
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY2(outlineContrast(list) >= 3, qPrintable(QString::number(outlineContrast(list))));
    }

    // Made on the desktop while the window is open, and taken back.
    void followsChangesWhileOpen() {
        openLookAndForm();
        QCOMPARE(QGuiApplication::palette(), themePalette);
        portal.change(appearance, u"color-scheme"_s, 1U);
        QVERIFY(QTest::qWaitFor([&] { return paletteIsDark(); }));
        QVERIFY(drawnDark());
        portal.change(appearance, u"contrast"_s, 1U);
        QVERIFY(QTest::qWaitFor([&] { return windowLightness() == 0; }));
        portal.change(appearance, u"color-scheme"_s, 0U);
        QVERIFY(QTest::qWaitFor([&] { return windowLightness() == 255; }));
        QVERIFY(!drawnDark());
        portal.change(appearance, u"contrast"_s, 0U);
        QVERIFY(QTest::qWaitFor([&] { return QGuiApplication::palette() == themePalette; }));
        QCOMPARE(form->palette().color(QPalette::Window), themePalette.color(QPalette::Window));
    }

    void textScalingFactorGrowsTheWindow() {
        portal.set(interface, u"text-scaling-factor"_s, 1.5);
        openLookAndForm();
        const qreal scale = LayoutScale(QApplication::font(), form->logicalDpiY(), 1.5);
        QVERIFY(scale > 1);
        QVERIFY(QTest::qWaitFor(
            [&] { return form->size() == QSize(Scaled(647, scale), Scaled(201, scale)); }));
        QCOMPARE(edit->geometry(), Scaled(QRect(56, 90, 561, 40), scale));
        portal.change(interface, u"text-scaling-factor"_s, 1.0);
        QVERIFY(QTest::qWaitFor([&] { return form->size() == QSize(647, 201); }));
    }
};

QTEST_MAIN(DesktopLookTest)
#include "tst_desktoplook.moc"
