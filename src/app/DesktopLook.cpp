#include "DesktopLook.h"

#include <QApplication>
#include <QWidget>

namespace {

const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString contrastKey = QStringLiteral("contrast");
const QString textScalingKey = QStringLiteral("text-scaling-factor");

// The portal's color-scheme: 0 no preference, 1 dark, 2 light; contrast: 0
// normal, 1 high.
constexpr uint preferDark = 1;
constexpr uint highContrast = 1;

// Under high contrast, every control's outline in the text's colour, and the
// focus as a thicker one in the highlight's: the styles draw theirs from the
// window's colour, a shade that stands out from it less than 3:1. Border and
// padding together keep the contents where they are.
const QString highContrastOutlines = QStringLiteral(
    "QLineEdit, QAbstractItemView, QPushButton"
    " { border: 1px solid palette(window-text); padding: 1px; }"
    "QLineEdit:focus, QAbstractItemView:focus, QPushButton:focus"
    " { border: 2px solid palette(highlight); padding: 0px; }"
    "QPushButton { background: palette(button); color: palette(button-text); }"
    "QPushButton:pressed { background: palette(highlight); color: palette(highlighted-text); }");

} // namespace

DesktopLook::DesktopLook(QObject* parent)
    : QObject(parent), portal({{appearanceGroup, colorSchemeKey},
                               {appearanceGroup, contrastKey},
                               {interfaceGroup, textScalingKey}}) {
    connect(&portal, &SettingsPortal::settingChanged, this, &DesktopLook::settingChanged);
}

void DesktopLook::settingChanged(const QString& group, const QString& key, const QVariant& value) {
    if (group == interfaceGroup && key == textScalingKey) {
        const qreal factor = value.toReal();
        if (factor > 0)
            emit textScalingFactorChanged(factor);
        return;
    }
    if (key == colorSchemeKey)
        appearance.dark = value.toUInt() == preferDark;
    else if (key == contrastKey)
        appearance.highContrast = value.toUInt() == highContrast;
    applyPalette();
}

// The theme's palette is judged as the theme gives it: the program's own is
// taken back first. A palette with no role set follows the theme again.
void DesktopLook::applyPalette() {
    if (paletteSet)
        QApplication::setPalette(QPalette());
    const std::optional<QPalette> palette = DesktopPalette(QApplication::palette(), appearance);
    paletteSet = palette.has_value();
    if (paletteSet)
        QApplication::setPalette(*palette);
    // Windows already shown kept the palette they had under Qt 6.4, each of
    // their widgets its own; told, each window takes the new one down to its
    // controls.
    QEvent changed(QEvent::ApplicationPaletteChange);
    for (QWidget* window : QApplication::topLevelWidgets())
        QApplication::sendEvent(window, &changed);
    const QString outlines = appearance.highContrast ? highContrastOutlines : QString();
    if (qApp->styleSheet() != outlines)
        qApp->setStyleSheet(outlines);
}
