/*
 * Each row gives TitleBarDecoration the platform, the user's chosen decoration, the desktop name
 * and a lambda standing for the portal. It then compares the decoration returned and whether the
 * lambda ran; an empty decoration means none is asked for. The portal is asked only on a Wayland
 * GNOME session with no choice made. There, a layout of exactly two colon-separated parts asks for
 * none, and anything else gives bradient.
 */
#include "TitleBar.h"

#include <QTest>

// Which title bar is asked for, from the platform, the user's own choice, the
// desktop and the portal's button layout; and whether the portal is asked.
class TitleBarTest : public QObject {
    Q_OBJECT

private slots:
    void decoration_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QByteArray>("decoration");
        QTest::addColumn<bool>("portalAsked");
        const QString gnomeLayout = QStringLiteral("appmenu:minimize,maximize,close");
        QTest::newRow("GNOME on Wayland, the portal's layout")
            << "wayland" << QByteArray() << QByteArray("GNOME") << gnomeLayout << QByteArray()
            << true;
        // An empty right half still counts as a layout.
        QTest::newRow("GNOME on Wayland, layout without a close button, as chosen")
            << "wayland" << QByteArray() << QByteArray("GNOME") << "appmenu:" << QByteArray()
            << true;
        QTest::newRow("GNOME on Wayland, no portal")
            << "wayland" << QByteArray() << QByteArray("GNOME") << QString()
            << QByteArray("bradient") << true;
        // The desktop name is a colon-separated list, and any entry equal to GNOME counts.
        QTest::newRow("a derived GNOME session, no portal")
            << "wayland" << QByteArray() << QByteArray("ubuntu:GNOME") << QString()
            << QByteArray("bradient") << true;
        // The match ignores case.
        QTest::newRow("desktop named in lower case, no portal")
            << "wayland" << QByteArray() << QByteArray("gnome") << QString()
            << QByteArray("bradient") << true;
        // wayland-egl counts as Wayland too.
        QTest::newRow("Wayland named with its compositor's protocol, no portal")
            << "wayland-egl" << QByteArray() << QByteArray("GNOME") << QString()
            << QByteArray("bradient") << true;
        QTest::newRow("a layout of no two parts is none")
            << "wayland" << QByteArray() << QByteArray("GNOME") << "close" << QByteArray("bradient")
            << true;
        QTest::newRow("a layout of three parts is none")
            << "wayland" << QByteArray() << QByteArray("GNOME") << "appmenu:close:minimize"
            << QByteArray("bradient") << true;
        // A decoration the user chose gives an empty result, and the portal is never asked.
        QTest::newRow("the user's own decoration stands")
            << "wayland" << QByteArray("adwaita") << QByteArray("GNOME") << QString()
            << QByteArray() << false;
        QTest::newRow("another desktop keeps Qt's choice")
            << "wayland" << QByteArray() << QByteArray("KDE") << QString() << QByteArray() << false;
        // Entries are matched whole, not by substring.
        QTest::newRow("a desktop whose name holds GNOME is not GNOME")
            << "wayland" << QByteArray() << QByteArray("GNOME-Flashback-X") << QString()
            << QByteArray() << false;
        // On xcb nothing is asked for, and the portal is not asked either.
        QTest::newRow("X11 draws no title bar of Qt's")
            << "xcb" << QByteArray() << QByteArray("GNOME") << QString() << QByteArray() << false;
    }
    void decoration() {
        QFETCH(QString, platform);
        QFETCH(QByteArray, chosen);
        QFETCH(QByteArray, desktop);
        QFETCH(QString, layout);
        QFETCH(QByteArray, decoration);
        QFETCH(bool, portalAsked);
        bool asked = false;
        // Records that the portal ran, so a skipped portal can be told from an empty answer.
        const auto portal = [&] {
            asked = true;
            return layout;
        };
        QCOMPARE(TitleBarDecoration(platform, chosen, desktop, portal), decoration);
        QCOMPARE(asked, portalAsked);
    }
};

QTEST_APPLESS_MAIN(TitleBarTest)
#include "tst_titlebar.moc"
