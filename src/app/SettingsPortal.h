#pragma once

// The desktop's settings portal (org.freedesktop.portal.Settings), the one
// place the program reads desktop settings from that Qt does not read itself.
// A setting is read either at once, waiting a short bound for the answer (what
// must be known before the window is shown), or without waiting: a
// SettingsPortal asks for its settings when made and reports each answer, and
// then every change the portal signals, as settingChanged().

#include <QObject>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

class QDBusMessage;
class QDBusPendingCallWatcher;

// A setting's group ("org.freedesktop.appearance", say) and key.
using PortalSetting = std::pair<QString, QString>;

// The setting's value, or an invalid one where no portal answers in time.
QVariant ReadPortalSetting(const PortalSetting& setting);

class SettingsPortal : public QObject {
    Q_OBJECT

public:
    explicit SettingsPortal(std::vector<PortalSetting> settings, QObject* parent = nullptr);

signals:
    void settingChanged(const QString& group, const QString& key, const QVariant& value);

private slots:
    // A slot, as D-Bus takes a signal's receiver by name only.
    void changed(const QDBusMessage& message);

private:
    void answered(QDBusPendingCallWatcher* call, const PortalSetting& setting);

    std::vector<PortalSetting> watched;
    // Settings changed since they were asked for: an answer that comes later
    // is older than the change.
    std::vector<PortalSetting> changedSinceAsked;
};
