/*
 * Each row hands DesktopPalette a plain light or dark theme palette with the desktop's dark and
 * high-contrast wishes. It then checks in turn whether a palette comes back, whether that palette
 * is dark, and whether its weakest text pair reaches the row's aim. When no palette comes back the
 * theme's own is kept, and the later checks are skipped.
 */
#include "Contrast.h"
#include "DesktopPalette.h"

#include <QTest>

// Which palette the desktop's dark style and high contrast give over the
// theme's, and that each of its texts stands out from what it is drawn on.
class DesktopPaletteTest : public QObject {
    Q_OBJECT

private:
    // Theme means no palette is returned; the other three name what the returned palette must be.
    enum class Expected { Theme, Dark, HighContrastLight, HighContrastDark };

    static QPalette themePalette(bool dark) {
        // QPalette builds its other roles from a button and a window colour, so only those two
        // differ between the dark and the light theme.
        return dark ? QPalette(QColor(0x35, 0x35, 0x35), QColor(0x31, 0x31, 0x31))
                    : QPalette(QColor(0xef, 0xef, 0xef), QColor(0xef, 0xef, 0xef));
    }

    static bool isDark(const QPalette& palette) {
        // A palette counts as dark when its window is less luminous than its window text, whatever
        // the actual shades.
        return RelativeLuminance(palette.color(QPalette::Window)) <
               RelativeLuminance(palette.color(QPalette::WindowText));
    }

    // Every text on what it is drawn on, in the active and the inactive
    // window: the least contrast of them all, and which pair that was.
    static std::pair<double, QByteArray> leastTextContrast(const QPalette& palette) {
        using Role = QPalette::ColorRole;
        const std::pair<Role, Role> pairs[] = {
            {QPalette::WindowText, QPalette::Window},
            {QPalette::WindowText, QPalette::Button},
            {QPalette::Text, QPalette::Base},
            {QPalette::Text, QPalette::AlternateBase},
            {QPalette::PlaceholderText, QPalette::Base},
            {QPalette::ButtonText, QPalette::Button},
            {QPalette::HighlightedText, QPalette::Highlight},
            {QPalette::ToolTipText, QPalette::ToolTipBase},
            {QPalette::BrightText, QPalette::Window},
            {QPalette::Link, QPalette::Base},
            {QPalette::LinkVisited, QPalette::Base},
        };
        // 21 is the top of the contrast scale, so the first pair below it replaces this start; a
        // palette where every pair reaches 21 keeps an empty name.
        std::pair<double, QByteArray> least{21, {}};
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            for (const auto& [text, ground] : pairs) {
                const double ratio =
                    ContrastRatio(palette.color(group, text), palette.color(group, ground));
                // Strictly lower, so on a tie the pair met first is kept; the label prints group
                // and roles as their enum numbers, so window text on window in the active group
                // reads 0: 0 on 10.
                if (ratio < least.first)
                    least = {ratio, QByteArray::number(group) + ": " + QByteArray::number(text) +
                                        " on " + QByteArray::number(ground)};
            }
        return least;
    }

private slots:
    void palette_data() {
        QTest::addColumn<bool>("themeDark");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<Expected>("expected");
        QTest::newRow("light theme, no preference") << false << false << false << Expected::Theme;
        QTest::newRow("light theme, dark style") << false << true << false << Expected::Dark;
        QTest::newRow("dark theme, dark style, Qt's own stands")
            << true << true << false << Expected::Theme;
        QTest::newRow("dark theme, no preference") << true << false << false << Expected::Theme;
        QTest::newRow("light theme, high contrast")
            << false << false << true << Expected::HighContrastLight;
        // High contrast with a dark style must give the dark high-contrast palette even over a
        // light theme.
        QTest::newRow("light theme, high contrast, dark style")
            << false << true << true << Expected::HighContrastDark;
        QTest::newRow("dark theme, high contrast")
            << true << false << true << Expected::HighContrastDark;
    }
    void palette() {
        QFETCH(bool, themeDark);
        QFETCH(bool, dark);
        QFETCH(bool, highContrast);
        QFETCH(Expected, expected);
        const std::optional<QPalette> palette =
            DesktopPalette(themePalette(themeDark), {.dark = dark, .highContrast = highContrast});
        // A palette must come back exactly when the row expects anything but the theme's own.
        QCOMPARE(palette.has_value(), expected != Expected::Theme);
        if (!palette)
            return;
        // Only the light high-contrast palette may be light.
        QCOMPARE(isDark(*palette), expected != Expected::HighContrastLight);
        const auto [least, pair] = leastTextContrast(*palette);
        // Plain dark must reach 4.5 to 1 for every text, and both high-contrast palettes 7 to 1.
        const double aim = expected == Expected::Dark ? 4.5 : 7;
        QVERIFY2(least >= aim, (QByteArray::number(least) + " for " + pair).constData());
    }
};

QTEST_MAIN(DesktopPaletteTest)
#include "tst_desktoppalette.moc"
