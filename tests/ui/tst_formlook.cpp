#include "FormFixture.h"

#include <QStyleFactory>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// WCAG 2.1's relative luminance and contrast ratio.
double luminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b) {
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// How well a control's outline stands out from the window behind it: across
// each side, within a few pixels of the control's edge, the pixel that stands
// out most; along the sides, the weakest of those, so that a frame with a gap
// counts by its gap. The corners, which styles round, are left out.
double outlineContrast(const QImage& image, const QRect& rect, QRgb window) {
    const int band = 3;
    const int corner = 8;
    double weakest = 21;
    const auto across = [&](QPoint from, QPoint inward) {
        double strongest = 1;
        for (int step = 0; step < band; ++step)
            strongest = std::max(strongest, contrast(image.pixel(from + step * inward), window));
        weakest = std::min(weakest, strongest);
    };
    for (int x = rect.left() + corner; x <= rect.right() - corner; ++x) {
        across({x, rect.top()}, {0, 1});
        across({x, rect.bottom()}, {0, -1});
    }
    for (int y = rect.top() + corner; y <= rect.bottom() - corner; ++y) {
        across({rect.left(), y}, {1, 0});
        across({rect.right(), y}, {-1, 0});
    }
    return weakest;
}

// A high-contrast scheme as desktops offer one: white on black, yellow for
// what has the focus or is chosen.
QPalette whiteOnBlack() {
    QPalette palette(Qt::white, Qt::black);
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Highlight, Qt::yellow);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    return palette;
}

// Gathers what a widget is told to paint.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QRegion& region) : painted(region) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return QObject::eventFilter(watched, event);
    }

private:
    QRegion& painted;
};

// What a user sees of a window: the pixels it is drawn with now.
QImage drawn(QWidget& window) {
    return window.grab().toImage();
}

} // namespace

// The window's look beside a bare box and list of the same style and colours,
// as a desktop's own dialogs show them: its colour, the outlines of its box
// (with and without the focus) and list, and what the switch leaves behind.
class FormLookTest : public FormFixture {
    Q_OBJECT

private:
    // A bare window of the same style, its box and list with default fonts
    // and sizes in a layout.
    struct BareControls {
        QWidget window;
        QLineEdit* edit = new QLineEdit;
        QListWidget* list = new QListWidget;
        BareControls() {
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(edit);
            layout->addWidget(list);
            list->addItem(u"12"_s);
        }
    };

    // The outline contrasts of a bare box without and with the focus, and of
    // a bare list with it.
    struct Outlines {
        double edit = 0;
        double focusedEdit = 0;
        double focusedList = 0;
    };

    static Outlines bareOutlines() {
        BareControls bare;
        bare.window.show();
        if (!QTest::qWaitForWindowActive(&bare.window))
            return {};
        const QRgb window = bare.window.palette().color(QPalette::Window).rgb();
        Outlines outlines;
        bare.edit->setFocus();
        outlines.focusedEdit = outlineContrast(drawn(bare.window), bare.edit->geometry(), window);
        bare.list->setFocus();
        const QImage listFocused = drawn(bare.window);
        outlines.edit = outlineContrast(listFocused, bare.edit->geometry(), window);
        outlines.focusedList = outlineContrast(listFocused, bare.list->geometry(), window);
        return outlines;
    }

    // The window's look is that of the style and colours of the row; both
    // apply to windows made after they are set.
    static void applyRow() {
        QFETCH_GLOBAL(QString, style);
        QFETCH_GLOBAL(bool, highContrast);
        QApplication::setStyle(QStyleFactory::create(style));
        if (highContrast)
            QApplication::setPalette(whiteOnBlack());
    }

private slots:
    // Fusion is Qt's own and always there; Breeze is KDE's, where installed.
    // Each with the colours the platform gives and with high contrast.
    void initTestCase_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("highContrast");
        for (const QString& style : {u"Fusion"_s, u"Breeze"_s}) {
            if (!QStyleFactory::keys().contains(style, Qt::CaseInsensitive))
                continue;
            QTest::addRow("%s", qPrintable(style)) << style << false;
            QTest::addRow("%s, white on black", qPrintable(style)) << style << true;
        }
    }
    // Run under a desktop's platform theme, the test is there for it.
    void initTestCase() {
        struct Theme {
            const char* name;
            const char* plugin;
            const char* missing;
        };
        for (const Theme& theme :
             {Theme{"kde", "KDEPlasmaPlatformTheme6.so",
                    "KDE's platform theme for Qt 6 is not installed (Debian 13 ships it, with "
                    "Breeze for Qt 6, as plasma-integration and breeze)"},
              Theme{"gtk3", "libqgtk3.so",
                    "GTK's platform theme is not installed (qt6-gtk-platformtheme)"}})
            if (qEnvironmentVariable("QT_QPA_PLATFORMTHEME") == QLatin1StringView(theme.name) &&
                !QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                               u"/platformthemes/"_s + QLatin1StringView(theme.plugin)))
                QSKIP(theme.missing);
    }
    void init() {
        applyRow();
        openForm();
    }
    void cleanup() {
        closeForm();
        QApplication::setPalette(QPalette());
    }

    // A dialog's face is the palette's window colour, which a style may set
    // apart from its buttons' (Breeze does).
    void windowHasTheWindowColour_data() {
        QTest::addColumn<bool>("listState");
        QTest::newRow("input state") << false;
        QTest::newRow("list state") << true;
    }
    void windowHasTheWindowColour() {
        QFETCH(bool, listState);
        closeForm();
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Button, QColor(252, 252, 252));
        palette.setColor(QPalette::Window, QColor(239, 239, 239));
        QApplication::setPalette(palette);
        openForm();
        if (listState)
            QTest::mouseClick(button, Qt::LeftButton);
        const QImage image = drawn(*form);
        for (const QPoint corner : {QPoint(2, 2), QPoint(image.width() - 3, image.height() - 3)})
            QCOMPARE(QColor(image.pixel(corner)), QColor(239, 239, 239));
    }

    // Whether or not it has the focus, the box shows an outline that stands
    // out from the window as a bare box's does; with it, one that differs
    // from the outline without it, its focus ring.
    void boxOutlineStandsOutAsABareOne() {
        const Outlines bare = bareOutlines();
        QVERIFY(bare.focusedEdit > 0);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        edit->setFocus();
        const QRgb window = form->palette().color(QPalette::Window).rgb();
        const QImage focused = drawn(*form);
        button->setFocus();
        const QImage unfocused = drawn(*form);
        const double focusedEdit = outlineContrast(focused, edit->geometry(), window);
        const double plainEdit = outlineContrast(unfocused, edit->geometry(), window);
        qInfo("%s on %s: box outline contrast %.2f, focused %.2f; bare box %.2f, focused %.2f",
              qPrintable(form->style()->name()), qPrintable(QColor(window).name()), plainEdit,
              focusedEdit, bare.edit, bare.focusedEdit);
        QVERIFY(plainEdit >= std::min(3.0, bare.edit));
        QVERIFY(focusedEdit >= std::min(3.0, bare.focusedEdit));
        const QRect ring = edit->geometry();
        QVERIFY2(focused.copy(ring) != unfocused.copy(ring), "the focus leaves the box as it is");
    }

    // In the list state, where it has the focus, the list shows its frame as
    // a bare list with the focus does.
    void listOutlineStandsOutAsABareOne() {
        const Outlines bare = bareOutlines();
        QVERIFY(bare.focusedList > 0);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        typeText(edit, u"12 abc"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), list);
        const double focusedList = outlineContrast(drawn(*form), list->geometry(),
                                                   form->palette().color(QPalette::Window).rgb());
        qInfo("list outline contrast %.2f; bare list %.2f", focusedList, bare.focusedList);
        QVERIFY(focusedList >= std::min(3.0, bare.focusedList));
    }

    // The switch redraws the places of the controls it hides and a pixel
    // around them, which a fractional scale may have tinted: nothing of them
    // is left behind the list state.
    void switchRedrawsWhatItUncovers() {
        QRegion painted;
        PaintRecorder recorder(painted);
        form->installEventFilter(&recorder);
        const QRegion uncovered = QRegion(edit->geometry().adjusted(-1, -1, 1, 1)) +
                                  button->geometry().adjusted(-1, -1, 1, 1);
        QTest::mouseClick(button, Qt::LeftButton);
        // The list covers its own place.
        const QRegion left = uncovered - QRegion(list->geometry());
        QVERIFY(QTest::qWaitFor([&] { return (left - painted).isEmpty(); }));
    }
};

QTEST_MAIN(FormLookTest)
#include "tst_formlook.moc"
