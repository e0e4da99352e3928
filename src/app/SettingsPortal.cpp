/*
 * Reads settings from the desktop's settings portal over the session bus in one of two ways. One
 * is a single blocking call bounded by a timeout. The other is a SettingsPortal object, which asks
 * for each watched setting asynchronously and relays both the answers and the portal's
 * SettingChanged signals as settingChanged. Both paths build the same Read call and unwrap values
 * the same way. A change signal marks its setting in changedSinceAsked, and a Read answer for that
 * setting arriving afterwards is dropped, so an older value never overrides a newer one.
 */
#include "SettingsPortal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <algorithm>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

// Long enough for a portal started on demand, short enough not to hold the
// window back long where none answers.
constexpr int readTimeoutMs = 2000;

QDBusMessage readMessage(const PortalSetting& setting) {
    QDBusMessage read =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    read << setting.first << setting.second;
    return read;
}

// Read wraps the setting's value in a variant of its own, inside the one its
// signature gives; SettingChanged does not.
QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

QVariant replyValue(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return unwrapped(reply.arguments().constFirst());
}

} // namespace

QVariant ReadPortalSetting(const PortalSetting& setting) {
    return replyValue(
        QDBusConnection::sessionBus().call(readMessage(setting), QDBus::Block, readTimeoutMs));
}

SettingsPortal::SettingsPortal(std::vector<PortalSetting> settings, QObject* parent)
    : QObject(parent), watched(std::move(settings)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus nothing is asked or subscribed, so settingChanged is never emitted.
    if (!bus.isConnected())
        return;
    // Subscribed before asking, so that no change falls between an answer and
    // the subscription.
    bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                SLOT(changed(QDBusMessage)));
    for (const PortalSetting& setting : watched) {
        auto* call = new QDBusPendingCallWatcher(bus.asyncCall(readMessage(setting)), this);
        connect(
            call, &QDBusPendingCallWatcher::finished, this,
            [this, setting](QDBusPendingCallWatcher* finished) { answered(finished, setting); });
    }
}

void SettingsPortal::answered(QDBusPendingCallWatcher* call, const PortalSetting& setting) {
    // Deleted later rather than at once, since the watcher is still emitting finished when this
    // runs.
    call->deleteLater();
    const QVariant value = replyValue(call->reply());
    // A setting that changed before its answer came already had a newer value reported, so the
    // answer is dropped.
    const bool stale = std::find(changedSinceAsked.begin(), changedSinceAsked.end(), setting) !=
                       changedSinceAsked.end();
    // An error reply, a timeout or a reply with no arguments gives an invalid value and nothing is
    // emitted.
    if (value.isValid() && !stale)
        emit settingChanged(setting.first, setting.second, value);
}

void SettingsPortal::changed(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // SettingChanged carries group, key and value; a message of any other shape is ignored.
    if (arguments.size() != 3)
        return;
    const PortalSetting setting{arguments[0].toString(), arguments[1].toString()};
    if (std::find(watched.begin(), watched.end(), setting) == watched.end())
        return;
    if (std::find(changedSinceAsked.begin(), changedSinceAsked.end(), setting) ==
        changedSinceAsked.end())
        changedSinceAsked.push_back(setting);
    emit settingChanged(setting.first, setting.second, unwrapped(arguments[2]));
}
