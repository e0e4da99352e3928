#pragma once

// Follows the desktop's settings that Qt leaves to the program, from the
// settings portal, without waiting for it at start: the dark style and high
// contrast (org.freedesktop.appearance's color-scheme and contrast) as the
// application's palette (DesktopPalette), and GNOME's text scaling factor,
// told to whoever lays out text. A change made while the program runs is
// followed; where no portal answers, Qt's palette and the factor 1 stand.

#include "DesktopPalette.h"
#include "SettingsPortal.h"

class DesktopLook : public QObject {
    Q_OBJECT

public:
    explicit DesktopLook(QObject* parent = nullptr);

signals:
    void textScalingFactorChanged(qreal factor);

private:
    void settingChanged(const QString& group, const QString& key, const QVariant& value);
    void applyPalette();

    SettingsPortal portal;
    DesktopAppearance appearance;
    // Whether the palette set is the program's own, over the theme's.
    bool paletteSet = false;
};
