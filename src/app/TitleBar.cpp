/*
 * Decides, before the first window is shown, whether to ask Qt's Wayland integration for the
 * bradient decoration instead of its own choice, by setting QT_WAYLAND_DECORATION.
 */
#include "TitleBar.h"

#include "SettingsPortal.h"

#include <QGuiApplication>

namespace {

// Qt's Adwaita bar takes a layout of a left and a right part.
bool IsButtonLayout(const QString& layout) {
    return layout.count(u':') == 1;
}

} // namespace

QByteArray TitleBarDecoration(const QString& platform, const QByteArray& chosenDecoration,
                              const QByteArray& currentDesktop,
                              const std::function<QString()>& portalButtonLayout) {
    // XDG_CURRENT_DESKTOP is a colon-separated list, matched here case-insensitively, so
    // "ubuntu:GNOME" counts as GNOME.
    const bool gnome = currentDesktop.toUpper().split(':').contains("GNOME");
    // The portal is read only once the cheaper checks have passed, since || stops at the first
    // true operand.
    if (!platform.startsWith(u"wayland") || !chosenDecoration.isEmpty() || !gnome ||
        IsButtonLayout(portalButtonLayout()))
        return {};
    return "bradient";
}

QString PortalButtonLayout() {
    return ReadPortalSetting({QStringLiteral("org.gnome.desktop.wm.preferences"),
                              QStringLiteral("button-layout")})
        .toString();
}

void ChooseTitleBar() {
    const QByteArray decoration =
        TitleBarDecoration(QGuiApplication::platformName(), qgetenv("QT_WAYLAND_DECORATION"),
                           qgetenv("XDG_CURRENT_DESKTOP"), PortalButtonLayout);
    if (!decoration.isEmpty())
        qputenv("QT_WAYLAND_DECORATION", decoration);
}
