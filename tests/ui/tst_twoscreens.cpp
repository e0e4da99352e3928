#include "UFormMain.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

// Two screens, a short one at the top and the primary one below it; the
// stored place is on the short one (two-screens.json).
class TwoScreensTest : public QObject {
    Q_OBJECT

private slots:
    // The window fits itself to the screen of its stored place, moving the
    // least it must, not to the primary screen.
    void windowOpensOnTheScreenOfItsStoredPlace() {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        const QScreen* shortScreen = QGuiApplication::screenAt(QPoint(282, 209));
        QVERIFY(shortScreen && shortScreen != QGuiApplication::primaryScreen());
        TFormMain form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect onScreen = shortScreen->availableGeometry();
        QVERIFY2(QTest::qWaitFor([&] { return onScreen.contains(form.frameGeometry()); }),
                 qPrintable(QStringLiteral("the window stands at %1,%2 %3x%4")
                                .arg(form.frameGeometry().x())
                                .arg(form.frameGeometry().y())
                                .arg(form.frameGeometry().width())
                                .arg(form.frameGeometry().height())));
        QCOMPARE(form.frameGeometry().x(), 282);
        QCOMPARE(form.frameGeometry().bottom(), onScreen.bottom());
    }
};

QTEST_MAIN(TwoScreensTest)
#include "tst_twoscreens.moc"
