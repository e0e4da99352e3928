#pragma once

// Where the compositor leaves the title bar to the program (GNOME's, on
// Wayland), Qt draws it itself, and on a GNOME desktop picks an Adwaita-like
// bar that takes its buttons from the desktop's settings portal. Where no
// portal gives them (a minimal install, another compositor that calls itself
// GNOME), that bar has no button at all, not even the one that closes the
// window; there Qt's plain title bar, whose buttons are always there, is
// asked for instead. A decoration the user chose (QT_WAYLAND_DECORATION)
// stands.

#include <QByteArray>
#include <QString>

#include <functional>

// The decoration to ask Qt for, or an empty one to leave Qt's choice. The
// portal's button layout is asked for only where it decides.
QByteArray TitleBarDecoration(const QString& platform, const QByteArray& chosenDecoration,
                              const QByteArray& currentDesktop,
                              const std::function<QString()>& portalButtonLayout);

// The portal's button layout ("appmenu:minimize,close", say), or an empty
// string where no portal answers in time.
QString PortalButtonLayout();

// Asks Qt for the decoration that TitleBarDecoration() gives, before the
// first window is shown.
void ChooseTitleBar();
