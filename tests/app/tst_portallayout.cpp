#include "FakeSettingsPortal.h"
#include "TitleBar.h"

#include <QElapsedTimer>
#include <QTest>

// The portal's button layout read over a session bus of the test's own.
class PortalLayoutTest : public QObject {
    Q_OBJECT

private:
    FakeSettingsPortal portal;

private slots:
    void initTestCase() {
        if (!FakeSettingsPortal::canStart())
            QSKIP("no dbus-daemon to run a session bus on");
        const QString failure = portal.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void layoutIsReadThroughBothVariants() {
        portal.set(QStringLiteral("org.gnome.desktop.wm.preferences"),
                   QStringLiteral("button-layout"), QStringLiteral("appmenu:close"));
        QCOMPARE(PortalButtonLayout(), QStringLiteral("appmenu:close"));
    }

    // A portal that never answers holds the start for the call's own short
    // bound, not D-Bus's 25 s; the limit leaves room for a loaded machine.
    void silentPortalIsGivenUpSoon() {
        portal.clear();
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(PortalButtonLayout(), QString());
        QVERIFY2(waited.elapsed() < 15000, qPrintable(QString::number(waited.elapsed())));
    }
};

QTEST_GUILESS_MAIN(PortalLayoutTest)
#include "tst_portallayout.moc"
