#include "MenuFocusKeeper.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

// Counts the focus events that reach the window past the keeper: it sees
// them only where the keeper, installed after it and so asked first, lets
// them through.
class PassedFocus : public QObject {
public:
    int in = 0;
    int out = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            ++in;
        if (event->type() == QEvent::FocusOut)
            ++out;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The window's own focus moves, as the window system sends them, with and
// without a menu holding the keyboard.
class MenuFocusKeeperTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QLineEdit> box;
    QWindow* window = nullptr;
    PassedFocus passed;

    void sendFocus(QEvent::Type type) {
        QFocusEvent focus(type, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(window, &focus);
    }

private slots:
    void init() {
        box = std::make_unique<QLineEdit>();
        box->show();
        QVERIFY(QTest::qWaitForWindowActive(box.get()));
        QCOMPARE(QApplication::focusWidget(), box.get());
        window = box->windowHandle();
        passed.in = passed.out = 0;
        window->installEventFilter(&passed);
        new MenuFocusKeeper(window);
    }
    void cleanup() { box.reset(); }

    // Where no menu is open, the window's focus moves are told as they come,
    // however often.
    void movesWithoutAMenuPass() {
        for (int round = 1; round <= 2; ++round) {
            sendFocus(QEvent::FocusOut);
            sendFocus(QEvent::FocusIn);
            QCOMPARE(passed.out, round);
            QCOMPARE(passed.in, round);
        }
    }

    // The focus going to an open menu and coming back is not told as the
    // window's (what the control is told instead, a screen reader shows end to
    // end); the moves after the menu has gone are told again.
    void movesForAMenuAreKeptFromScreenReaders() {
        QMenu menu;
        menu.addAction(QStringLiteral("item"));
        menu.popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        sendFocus(QEvent::FocusOut);
        menu.close();
        sendFocus(QEvent::FocusIn);
        QCOMPARE(passed.out, 0);
        QCOMPARE(passed.in, 0);

        sendFocus(QEvent::FocusOut);
        sendFocus(QEvent::FocusIn);
        QCOMPARE(passed.out, 1);
        QCOMPARE(passed.in, 1);
    }
};

QTEST_MAIN(MenuFocusKeeperTest)
#include "tst_menufocuskeeper.moc"
