#include "FormFixture.h"

using namespace Qt::StringLiterals;

// The input box: what typing, pasting and undo put in it.
class InputBoxTest : public FormFixture {
    Q_OBJECT

private slots:
    void init() { openForm(); }
    void cleanup() { closeForm(); }

    // The X11 and Wayland keyboards hand this key over with no text.
    void byteOrderMarkKeyIsTyped_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("after");
        QTest::newRow("at the end") << "1 " << 2 << u"1 \uFEFF7"_s;
        QTest::newRow("at the caret inside the line") << "ab" << 1 << u"a\uFEFF7b"_s;
    }
    void byteOrderMarkKeyIsTyped() {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, after);
        QTest::keyClicks(edit, before);
        edit->setCursorPosition(cursor);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, 0, 0x100FEFF, 0);
        QApplication::sendEvent(edit, &key);
        QTest::keyClicks(edit, "7");
        QCOMPARE(edit->text(), after);
    }

    void pastedNulStaysInsideItsWord() {
        const QString word = u"a"_s + QChar(0) + u"b"_s;
        paste(word + u" 5"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        verifyListState({word, "5"});
    }

    // Every way text arrives whole in the box; the box shows line breaks as
    // spaces, and so they become.
    void pastedLineBreaksBecomeSpaces_data() {
        QTest::addColumn<QString>("how");
        for (const char* how : {"Ctrl+V", "Shift+Insert", "context menu", "drop"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void pastedLineBreaksBecomeSpaces() {
        QFETCH(QString, how);
        const QString pasted = u"12 34\n56 78\r\nabc\ttrue\nlast\u2028x\u2029y\rz"_s;
        QApplication::clipboard()->setText(pasted);
        typeText(edit, u"0 "_s);
        if (how == "Ctrl+V") {
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else if (how == "Shift+Insert") {
            QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (how == "context menu") {
            QMenu* menu = openContextMenu();
            QVERIFY(menu);
            QAction* paste = nullptr;
            for (QAction* action : menu->actions())
                if (action->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste")))
                    paste = action;
            QVERIFY(paste);
            paste->trigger();
            menu->close();
        } else {
            QMimeData dragged;
            dragged.setText(pasted);
            const QPoint at(edit->width() - 5, 5);
            QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &drop);
        }
        QCOMPARE(edit->text(), u"0 12 34 56 78  abc\ttrue last x y z"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        verifyListState({"0", "12", "34", "56", "78", u"abc\ttrue"_s, "last", "x", "y", "z"});
    }

    // The cut paste is one edit: one undo takes it back whole, and the notice
    // with it; redo brings both back.
    void cutPasteIsUndoneWhole() {
        const int limit = 32767;
        typeText(edit, u"ab"_s);
        paste(QString(limit - 3, 'a') + u"😀 b"_s);
        QVERIFY(QTest::qWaitFor([this] { return cutNotice->isVisible(); }));
        const QString cut = edit->text();
        QCOMPARE(cut, u"ab"_s + QString(limit - 3, 'a'));

        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(edit->text(), u"ab"_s);
        QVERIFY(!cutNotice->isVisible());

        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        QCOMPARE(edit->text(), cut);
    }

    // Undo and redo, by key or from the box's menu, take back the last edit
    // and bring it again (what screen readers are told of them is checked
    // end to end, where a screen reader listens).
    void undoAndRedoTakeBackAndBringAgain_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("keys") << false;
        QTest::newRow("menu") << true;
    }
    void undoAndRedoTakeBackAndBringAgain() {
        QFETCH(bool, fromMenu);
        typeText(edit, u"12 ab"_s);
        edit->setCursorPosition(3);
        typeText(edit, u"xy"_s);
        QCOMPARE(edit->text(), u"12 xyab"_s);
        const auto step = [&](bool redo) {
            if (!fromMenu) {
                QTest::keyClick(edit, Qt::Key_Z,
                                redo ? Qt::ControlModifier | Qt::ShiftModifier
                                     : Qt::ControlModifier);
                return;
            }
            // As a user picks them: Undo first, Redo below it.
            QMenu* menu = openContextMenu();
            QVERIFY(menu);
            if (redo)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        };
        step(false);
        QCOMPARE(edit->text(), u"12 ab"_s);
        step(true);
        QCOMPARE(edit->text(), u"12 xyab"_s);
    }
};

QTEST_MAIN(InputBoxTest)
#include "tst_inputbox.moc"
