#pragma once

// The palette for the desktop's dark style and high contrast, which GNOME
// gives through its settings portal and Qt 6.4 to 6.8 do not follow in the
// window's content. The dark style over a light palette gives a dark one
// whose texts stand out 4.5:1 or more; high contrast gives black on white, or
// white on black under the dark style or over a dark palette, every text 7:1
// or more. Where the theme's palette already is what the desktop asks for (a
// platform theme that follows the dark style itself), it stands.

#include <QPalette>

#include <optional>

struct DesktopAppearance {
    bool dark = false;
    bool highContrast = false;
};

// The palette to set over the theme's, or none where the theme's stands.
std::optional<QPalette> DesktopPalette(const QPalette& themePalette, DesktopAppearance appearance);
