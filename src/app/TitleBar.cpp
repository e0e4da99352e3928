#include "TitleBar.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>

namespace {

// Long enough for a portal started on demand, short enough not to hold the
// window back long where none answers.
constexpr int portalTimeoutMs = 2000;

// Qt's Adwaita bar takes a layout of a left and a right part.
bool IsButtonLayout(const QString& layout) {
    return layout.count(u':') == 1;
}

} // namespace

QByteArray TitleBarDecoration(const QString& platform, const QByteArray& chosenDecoration,
                              const QByteArray& currentDesktop,
                              const std::function<QString()>& portalButtonLayout) {
    const bool gnome = currentDesktop.toUpper().split(':').contains("GNOME");
    if (!platform.startsWith(u"wayland") || !chosenDecoration.isEmpty() || !gnome ||
        IsButtonLayout(portalButtonLayout()))
        return {};
    return "bradient";
}

QString PortalButtonLayout() {
    QDBusMessage read = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    read << QStringLiteral("org.gnome.desktop.wm.preferences") << QStringLiteral("button-layout");
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(read, QDBus::Block, portalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // The portal wraps the setting's value in a variant of its own.
    QVariant value = reply.arguments().constFirst();
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toString();
}

void ChooseTitleBar() {
    const QByteArray decoration =
        TitleBarDecoration(QGuiApplication::platformName(), qgetenv("QT_WAYLAND_DECORATION"),
                           qgetenv("XDG_CURRENT_DESKTOP"), PortalButtonLayout);
    if (!decoration.isEmpty())
        qputenv("QT_WAYLAND_DECORATION", decoration);
}
