/*
 * Chooses the palette the application sets over the theme's for the desktop's dark style and high
 * contrast. DesktopPalette judges the theme's palette dark or light, then picks the high-contrast
 * palette, the dark palette or none. Both palettes are filled from one Colours set by PaletteOf,
 * which gives every colour group the same colours except the disabled group's texts.
 */
#include "DesktopPalette.h"

namespace {

// A palette counts as dark when its window background is less light than its window text. The
// whole palette is judged by this one pair of roles.
bool IsDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

// A palette's colours, the same in every group but the disabled one's texts.
struct Colours {
    QColor window, text, base, alternateBase, button, highlight, highlightedText, placeholder,
        disabledText, light, mid, dark, link, linkVisited;
};

// The two-colour constructor derives every role from the button and window colours; the loops
// below then overwrite each role the set names.
QPalette PaletteOf(const Colours& c) {
    QPalette palette(c.button, c.window);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText,
          QPalette::ToolTipText}) {
        // This sets the text colour in every group, so the disabled group's override must come
        // after it; reversing the two calls would lose the grey disabled text.
        palette.setColor(role, c.text);
        palette.setColor(QPalette::Disabled, role, c.disabledText);
    }
    // These roles are set in every group, so inactive and disabled controls share them.
    // ToolTipBase reuses base, Midlight reuses light and Shadow reuses dark.
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::Window, c.window},
        {QPalette::Base, c.base},
        {QPalette::AlternateBase, c.alternateBase},
        {QPalette::Button, c.button},
        {QPalette::ToolTipBase, c.base},
        {QPalette::Highlight, c.highlight},
        {QPalette::HighlightedText, c.highlightedText},
        {QPalette::PlaceholderText, c.placeholder},
        {QPalette::Light, c.light},
        {QPalette::Midlight, c.light},
        {QPalette::Mid, c.mid},
        {QPalette::Dark, c.dark},
        {QPalette::Shadow, c.dark},
        {QPalette::Link, c.link},
        {QPalette::LinkVisited, c.linkVisited},
    };
    for (const auto& [role, colour] : roles)
        palette.setColor(role, colour);
    return palette;
}

QPalette DarkPalette() {
    return PaletteOf({.window = QColor(0x2d, 0x2d, 0x2d),
                      .text = QColor(0xf0, 0xf0, 0xf0),
                      .base = QColor(0x1e, 0x1e, 0x1e),
                      .alternateBase = QColor(0x26, 0x26, 0x26),
                      .button = QColor(0x3a, 0x3a, 0x3a),
                      .highlight = QColor(0x1f, 0x5f, 0xa8),
                      .highlightedText = QColor(0xff, 0xff, 0xff),
                      .placeholder = QColor(0xa0, 0xa0, 0xa0),
                      .disabledText = QColor(0x80, 0x80, 0x80),
                      .light = QColor(0x50, 0x50, 0x50),
                      .mid = QColor(0x24, 0x24, 0x24),
                      .dark = QColor(0x14, 0x14, 0x14),
                      .link = QColor(0x8a, 0xb4, 0xf8),
                      .linkVisited = QColor(0xc5, 0x8a, 0xf9)});
}

// Frames and bevels (light, mid, dark) take the text's colour, so outlines have the same contrast
// as text.
QPalette HighContrastPalette(bool dark) {
    const QColor black(0, 0, 0);
    const QColor white(0xff, 0xff, 0xff);
    if (dark)
        return PaletteOf({.window = black,
                          .text = white,
                          .base = black,
                          .alternateBase = black,
                          .button = black,
                          .highlight = QColor(0xff, 0xd7, 0x00),
                          .highlightedText = black,
                          .placeholder = QColor(0xc0, 0xc0, 0xc0),
                          .disabledText = QColor(0xa0, 0xa0, 0xa0),
                          .light = white,
                          .mid = white,
                          .dark = white,
                          .link = QColor(0x80, 0xc0, 0xff),
                          .linkVisited = QColor(0xe0, 0xa0, 0xff)});
    return PaletteOf({.window = white,
                      .text = black,
                      .base = white,
                      .alternateBase = white,
                      .button = white,
                      .highlight = QColor(0x00, 0x00, 0xa0),
                      .highlightedText = white,
                      .placeholder = QColor(0x4d, 0x4d, 0x4d),
                      .disabledText = QColor(0x60, 0x60, 0x60),
                      .light = black,
                      .mid = black,
                      .dark = black,
                      .link = QColor(0x00, 0x00, 0xc0),
                      .linkVisited = QColor(0x60, 0x00, 0xa0)});
}

} // namespace

std::optional<QPalette> DesktopPalette(const QPalette& themePalette, DesktopAppearance appearance) {
    const bool themeDark = IsDark(themePalette);
    // High contrast wins over the dark style. Its background is black when either the desktop asks
    // for dark or the theme already is dark.
    if (appearance.highContrast)
        return HighContrastPalette(appearance.dark || themeDark);
    // The dark palette replaces only a light theme. Where the theme is already dark, or nothing is
    // asked, the theme's own palette stands.
    if (appearance.dark && !themeDark)
        return DarkPalette();
    return std::nullopt;
}
