#include "FormFixture.h"

using namespace Qt::StringLiterals;

// The input box's limit: a line over it cut between whole characters, and
// the notice that tells so.
class BoxLimitTest : public FormFixture {
    Q_OBJECT

private slots:
    void init() { openForm(); }
    void cleanup() { closeForm(); }

    void pasteOverTheLimitIsCutWholeAndTold_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        // The characters the full box holds, which the notice tells.
        QTest::addColumn<int>("told");
        const int limit = 32767;
        const QString smiley = u"😀"_s;
        QTest::newRow("plain text cut")
            << QString() << 0 << QString(limit + 10, 'a') << QString(limit, 'a') << 32767;
        QTest::newRow("character split at the limit")
            << QString() << 0 << QString(limit - 1, 'a') + smiley + "b" << QString(limit - 1, 'a')
            << 32766;
        QTest::newRow("astral characters cut between them")
            << QString() << 0 << smiley.repeated(limit) << smiley.repeated(limit / 2) << 16383;
        QTest::newRow("pasted between two letters") << "xy" << 1 << QString(limit - 3, 'a') + smiley
                                                    << "x" + QString(limit - 3, 'a') + "y" << 32766;
        // A character as its reader sees it is never split either.
        const QString accented = u"e\u0301"_s;
        const QString flag = u"🇷🇺"_s;
        const QString joined = u"👩\u200D💻"_s;
        const QString jamo = u"\u1100\u1161\u11A8"_s;
        QTest::newRow("letter whose accent does not fit")
            << QString() << 0 << QString(limit - 1, 'a') + accented + "b" << QString(limit - 1, 'a')
            << 32766;
        QTest::newRow("flag of two regional indicators")
            << QString() << 0 << QString(limit - 2, 'a') + flag << QString(limit - 2, 'a') << 32765;
        QTest::newRow("emoji joined by U+200D")
            << QString() << 0 << QString(limit - 3, 'a') + joined << QString(limit - 3, 'a')
            << 32764;
        QTest::newRow("Hangul syllable of three jamo")
            << QString() << 0 << QString(limit - 2, 'a') + jamo << QString(limit - 2, 'a') << 32765;
        QTest::newRow("whole clusters kept before the cut one")
            << QString() << 0 << QString(limit - 6, 'a') + accented + flag + u"🇩🇪"_s
            << QString(limit - 6, 'a') + accented + flag << 32763;
    }
    void pasteOverTheLimitIsCutWholeAndTold() {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        QFETCH(int, told);
        typeText(edit, before);
        edit->setCursorPosition(cursor);
        paste(pasted);
        // qWaitFor, not QTRY_VERIFY: Qt 6.8's macro narrows its timeout.
        QVERIFY(QTest::qWaitFor([this] { return cutNotice->isVisible(); }));
        QCOMPARE(edit->text().size(), after.size());
        QCOMPARE(edit->text(), after);
        QVERIFY(!hasSplitCharacter(edit->text()));
        QCOMPARE(QApplication::focusWidget(), edit);

        QCOMPARE(cutNotice->text(), u"Строка обрезана: в поле помещается не больше "_s +
                                        QString::number(told) + u" знаков."_s);
        QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(cutNotice);
        QCOMPARE(notice->role(), QAccessible::Notification);
        QCOMPARE(notice->text(QAccessible::Name), cutNotice->text());
        verifyInputState();

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!cutNotice->isVisible());
        QVERIFY(!hasSplitCharacter(listLines().join(' ')));
    }

    // Appearing again is what makes a screen reader read the notice again.
    void everyCutPasteShowsTheNoticeAnew() {
        int appearances = 0;
        EventCounter counter(QEvent::Show, appearances);
        cutNotice->installEventFilter(&counter);
        paste(QString(32770, 'a'));
        QVERIFY(QTest::qWaitFor([this] { return cutNotice->isVisible(); }));
        QCOMPARE(appearances, 1);
        edit->clear();
        paste(QString(32770, 'b'));
        QVERIFY(QTest::qWaitFor([&appearances] { return appearances == 2; }));
        QVERIFY(cutNotice->isVisible());
    }

    // "ОК" pressed in the same turn of the event loop as a cut paste: the
    // list gets whole characters, and the notice does not stand over the list.
    void okInTheSameTurnAsACutPasteTakesWholeCharacters() {
        const int limit = 32767;
        paste(QString(limit - 1, 'a') + u"😀 b"_s);
        button->click();
        QCoreApplication::processEvents();
        verifyListState({QString(limit - 1, 'a')});
    }

    // What the box cuts as it is typed, by a key or an input method's commit,
    // where the first unit of the text takes the last unit of room: no part of
    // a character stays, the cut is told, and "ОК" at once lists what stays.
    void typedTextCutAtTheLimitKeepsWholeCharacters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("inputMethod");
        for (const bool inputMethod : {false, true}) {
            const char* how = inputMethod ? "input method" : "key";
            QTest::addRow("%s: astral character", how) << u"😀"_s << inputMethod;
            QTest::addRow("%s: a letter on the full box", how) << u"b"_s << inputMethod;
            QTest::addRow("%s: letter with its accent", how) << u"e\u0301"_s << inputMethod;
            QTest::addRow("%s: flag", how) << u"🇷🇺"_s << inputMethod;
        }
    }
    void typedTextCutAtTheLimitKeepsWholeCharacters() {
        QFETCH(QString, typed);
        QFETCH(bool, inputMethod);
        const int limit = 32767;
        const int before = limit - int(typed.size()) + 1;
        paste(QString(before, 'a'));
        QVERIFY(!cutNotice->isVisible());
        if (inputMethod) {
            QInputMethodEvent commit;
            commit.setCommitString(typed);
            QApplication::sendEvent(edit, &commit);
        } else {
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, typed, Qt::NoModifier);
        }
        QCOMPARE(edit->text(), QString(before, 'a'));
        QVERIFY(cutNotice->isVisible());
        button->click();
        verifyListState({QString(before, 'a')});
    }

    // Where Qt keeps only a part of what is typed, the part of a character at
    // its end goes, measured from where the typed text went in: the start of
    // the selection it replaced, or the text an input method replaced before
    // the cursor.
    void typedOverTextCutAtTheLimitKeepsWholeCharacters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("inputMethod");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("replacedBefore");
        QTest::addColumn<QString>("kept");
        for (const bool inputMethod : {false, true}) {
            const char* how = inputMethod ? "input method" : "key";
            QTest::addRow("%s: over the last letter, selected from the left", how)
                << u"😀"_s << inputMethod << 1 << 0 << QString();
            QTest::addRow("%s: letters, then a character cut in two", how)
                << u"bc😀"_s << inputMethod << 0 << 0 << u"bc"_s;
        }
        QTest::newRow("input method: replacing the letter before the cursor")
            << u"😀"_s << true << 0 << 1 << QString();
    }
    void typedOverTextCutAtTheLimitKeepsWholeCharacters() {
        QFETCH(QString, typed);
        QFETCH(bool, inputMethod);
        QFETCH(int, selected);
        QFETCH(int, replacedBefore);
        QFETCH(QString, kept);
        const int limit = 32767;
        const int before = selected + replacedBefore > 0 ? limit : limit - 3;
        paste(QString(before, 'a'));
        edit->setSelection(before - selected, selected);
        if (inputMethod) {
            QInputMethodEvent commit;
            commit.setCommitString(typed, -replacedBefore, replacedBefore);
            QApplication::sendEvent(edit, &commit);
        } else {
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, typed, Qt::NoModifier);
        }
        QVERIFY2(!hasSplitCharacter(edit->text()), "a character is cut in two");
        QCOMPARE(edit->text(), QString(before - selected - replacedBefore, 'a') + kept);
        QVERIFY(cutNotice->isVisible());
    }

    void pasteWithinTheLimitIsWholeAndUntold_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("pasted");
        const int limit = 32767;
        QTest::newRow("exactly the limit") << QString() << QString(limit - 2, 'a') + u"😀"_s;
        QTest::newRow("over a full box, all selected") << QString(limit, 'b') << u"12 34"_s;
    }
    void pasteWithinTheLimitIsWholeAndUntold() {
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        paste(before);
        QCoreApplication::processEvents();
        edit->selectAll();
        paste(pasted);
        QCoreApplication::processEvents();
        QCOMPARE(edit->text(), pasted);
        QVERIFY(!cutNotice->isVisible());
    }
};

QTEST_MAIN(BoxLimitTest)
#include "tst_boxlimit.moc"
