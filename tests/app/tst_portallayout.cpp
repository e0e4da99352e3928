#include "TitleBar.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <memory>

// A settings portal of the test's own, answering from a thread of its own as
// a portal answers from its process: the button layout in a variant inside
// the setting's variant, or, silent, nothing at all.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    bool silent = false;

public slots:
    QDBusVariant Read(const QString& group, const QString& key) {
        if (silent || group != u"org.gnome.desktop.wm.preferences" || key != u"button-layout") {
            setDelayedReply(true);
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QStringLiteral("appmenu:close"))));
    }
};

// The portal's button layout read over a session bus of the test's own.
class PortalLayoutTest : public QObject {
    Q_OBJECT

private:
    QProcess bus;
    QThread portalThread;
    std::unique_ptr<FakePortal> portal;

private slots:
    void initTestCase() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("no dbus-daemon to run a session bus on");
        bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForStarted());
        while (!bus.canReadLine())
            QVERIFY2(bus.waitForReadyRead(30000), "the session bus reported no address");
        const QByteArray address = bus.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QDBusConnection connection =
            QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("portal"));
        QVERIFY(connection.isConnected());
        portal = std::make_unique<FakePortal>();
        portalThread.start();
        portal->moveToThread(&portalThread);
        QVERIFY(connection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                          portal.get(), QDBusConnection::ExportAllSlots));
        QVERIFY(connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
    void cleanupTestCase() {
        portalThread.quit();
        portalThread.wait();
        portal.reset();
        bus.kill();
        bus.waitForFinished();
    }

    void layoutIsReadThroughBothVariants() {
        portal->silent = false;
        QCOMPARE(PortalButtonLayout(), QStringLiteral("appmenu:close"));
    }

    // A portal that never answers holds the start for the call's own short
    // bound, not D-Bus's 25 s; the limit leaves room for a loaded machine.
    void silentPortalIsGivenUpSoon() {
        portal->silent = true;
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(PortalButtonLayout(), QString());
        QVERIFY2(waited.elapsed() < 15000, qPrintable(QString::number(waited.elapsed())));
    }
};

QTEST_GUILESS_MAIN(PortalLayoutTest)
#include "tst_portallayout.moc"
