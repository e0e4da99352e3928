#pragma once

// A settings portal of the test's own on a session bus of its own, answering
// from a thread of its own as a portal answers from its process. Read answers
// with the value in a variant inside the setting's variant, as the portal
// does; a setting it does not hold is never answered. Replies can be held
// back, to show that nobody waits for them, and a change is signalled as the
// portal signals it.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

class FakeSettingsPortal : public QDBusVirtualObject {
public:
    ~FakeSettingsPortal() override {
        thread.quit();
        thread.wait();
        bus.kill();
        bus.waitForFinished();
    }

    static bool canStart() {
        return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();
    }

    // Starts the bus, makes it the session bus of the test, and puts the
    // portal on it; empty where that worked, or what failed.
    QString start() {
        bus.start(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
        if (!bus.waitForStarted())
            return QStringLiteral("the session bus did not start");
        while (!bus.canReadLine())
            if (!bus.waitForReadyRead(30000))
                return QStringLiteral("the session bus reported no address");
        const QByteArray address = bus.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QDBusConnection connection =
            QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("portal"));
        if (!connection.isConnected())
            return QStringLiteral("the portal could not connect to the bus");
        thread.start();
        moveToThread(&thread);
        if (!connection.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                              this) ||
            !connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
            return QStringLiteral("the portal could not take its name");
        return {};
    }

    // Answered from now on; no change is signalled.
    void set(const QString& group, const QString& key, const QVariant& value) {
        const QMutexLocker lock(&mutex);
        values.insert(group + u'\n' + key, value);
    }

    void clear() {
        const QMutexLocker lock(&mutex);
        values.clear();
    }

    // A change made on the desktop: answered from now on, and signalled.
    void change(const QString& group, const QString& key, const QVariant& value) {
        set(group, key, value);
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        portalConnection().send(signal);
    }

    // While held, replies wait for release().
    void hold() {
        const QMutexLocker lock(&mutex);
        holding = true;
    }

    void release() {
        const QMutexLocker lock(&mutex);
        holding = false;
        for (const QDBusMessage& reply : std::as_const(held))
            portalConnection().send(reply);
        held.clear();
    }

    qsizetype heldReplies() {
        const QMutexLocker lock(&mutex);
        return held.size();
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != u"org.freedesktop.portal.Settings" ||
            message.member() != u"Read" || message.arguments().size() != 2)
            return false;
        const QMutexLocker lock(&mutex);
        const QString setting =
            message.arguments()[0].toString() + u'\n' + message.arguments()[1].toString();
        if (!values.contains(setting))
            return true;
        const QDBusMessage reply = message.createReply(
            QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(values[setting])))));
        if (holding)
            held.append(reply);
        else
            connection.send(reply);
        return true;
    }

private:
    static QDBusConnection portalConnection() { return QDBusConnection(QStringLiteral("portal")); }

    QProcess bus;
    QThread thread;
    QMutex mutex;
    QHash<QString, QVariant> values;
    bool holding = false;
    QList<QDBusMessage> held;
};
