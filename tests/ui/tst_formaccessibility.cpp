/*
 * Checks what Qt's accessibility interfaces report of the window's input box: text boundaries,
 * selection offsets, character rectangles, attribute runs, and edits made through the
 * editable-text interface. The box, button, form, typeText, openForm and closeForm come from
 * FormFixture. init calls openForm before every test function and cleanup calls closeForm after
 * it, so each test starts from a fresh window in its input state. Most tests type a line with
 * typeText, then query QAccessible::queryAccessibleInterface(edit) for its text interface.
 */
#include "FormFixture.h"

using namespace Qt::StringLiterals;

// What screen readers are shown of the input box.
class FormAccessibilityTest : public FormFixture {
    Q_OBJECT

private slots:
    void init() { openForm(); }
    void cleanup() { closeForm(); }

    // What a screen reader asks of the box: every boundary at every offset,
    // the end and past it included, answers at once.
    void textBoundariesAnswerAtEveryOffset_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("boundary");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        const int word = QAccessible::WordBoundary;
        const int character = QAccessible::CharBoundary;
        const int line = QAccessible::LineBoundary;
        const int sentence = QAccessible::SentenceBoundary;
        // "12 abc привет": words start at 0, 3 and 7; 13 characters.
        const QString text = u"12 abc привет"_s;
        // Each word runs up to the next word's start, its trailing space included. Offset 4 falls
        // in 3..7, which is "abc ". At offset 13 or past it, the last word 7..13 is answered.
        QTest::newRow("word at 0") << text << word << "at" << 0 << 0 << 3;
        QTest::newRow("word inside") << text << word << "at" << 4 << 3 << 7;
        QTest::newRow("word at the end") << text << word << "at" << 13 << 7 << 13;
        QTest::newRow("word past the end") << text << word << "at" << 99 << 7 << 13;
        QTest::newRow("word before") << text << word << "before" << 4 << 0 << 3;
        // Offset 1 lies in the first word, and no word comes before it, so the answer is the empty
        // span 0..0.
        QTest::newRow("word before the first") << text << word << "before" << 1 << 0 << 0;
        QTest::newRow("word after") << text << word << "after" << 4 << 7 << 13;
        QTest::newRow("word after the end") << text << word << "after" << 13 << 13 << 13;
        QTest::newRow("character inside") << text << character << "at" << 4 << 4 << 5;
        // At offset 13, one past the last character, the character span is empty, 13..13; the
        // character before that offset is 12..13.
        QTest::newRow("character at the end") << text << character << "at" << 13 << 13 << 13;
        QTest::newRow("character before the end")
            << text << character << "before" << 13 << 12 << 13;
        QTest::newRow("character after") << text << character << "after" << 4 << 5 << 6;
        QTest::newRow("line at the end") << text << line << "at" << 13 << 0 << 13;
        // The box holds a single line, so no line lies before offset 5; the line at the end is the
        // whole text, 0..13.
        QTest::newRow("line before") << text << line << "before" << 5 << 0 << 0;
        QTest::newRow("sentence at the end") << text << sentence << "at" << 13 << 0 << 13;
        QTest::newRow("sentence past the end") << text << sentence << "after" << 99 << 13 << 13;
        QTest::newRow("word in an empty box") << QString() << word << "at" << 0 << 0 << 0;
        QTest::newRow("sentence in an empty box") << QString() << sentence << "at" << 0 << 0 << 0;
    }
    void textBoundariesAnswerAtEveryOffset() {
        QFETCH(QString, line);
        QFETCH(int, boundary);
        QFETCH(QString, where);
        QFETCH(int, offset);
        QFETCH(int, start);
        QFETCH(int, end);
        typeText(edit, line);
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(edit)->textInterface();
        QVERIFY(text);
        const auto type = QAccessible::TextBoundaryType(boundary);
        // Both out values start at -1, so a call that leaves them unset fails the comparisons
        // below.
        int gotStart = -1;
        int gotEnd = -1;
        const QString got = where == "at" ? text->textAtOffset(offset, type, &gotStart, &gotEnd)
                            : where == "before"
                                ? text->textBeforeOffset(offset, type, &gotStart, &gotEnd)
                                : text->textAfterOffset(offset, type, &gotStart, &gotEnd);
        QCOMPARE(gotStart, start);
        QCOMPARE(gotEnd, end);
        // The returned text must be exactly the slice between the reported offsets; for example,
        // 3..7 of the line gives "abc ".
        QCOMPARE(got, line.mid(start, end - start));
    }

    void accessibleSelectionIsTheTextBetweenItsOffsets() {
        typeText(edit, u"abc привет"_s);
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(edit)->textInterface();
        // Offsets 3..6 of "abc привет" cover the space and the first two Cyrillic letters.
        text->setSelection(0, 3, 6);
        QCOMPARE(edit->selectedText(), u" пр"_s);

        // The caret goes to the end, offset 10, and three Shift+Left presses move it to 7. The
        // selection reads back as 7..10, lower offset first, even though the caret stands at its
        // start.
        edit->end(false);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(edit, Qt::Key_Left, Qt::ShiftModifier);
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(QPoint(start, end), QPoint(7, 10));
    }

    void accessiblePointsAndCharactersMeet() {
        typeText(edit, u"12 abc"_s);
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(edit)->textInterface();
        // Offset 4 of "12 abc" is the letter b: its rectangle is not empty, and the point at its
        // centre maps back to 4. Offset 6, just past the last character, has an empty rectangle.
        const QRect fourth = text->characterRect(4);
        QVERIFY(!fourth.isEmpty());
        QCOMPARE(text->offsetAtPoint(fourth.center()), 4);
        QVERIFY(text->characterRect(6).isEmpty());
    }

    void attributeRunCoversTheText() {
        typeText(edit, u"12 abc"_s);
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(edit)->textInterface();
        for (const int offset : {0, 3, 6}) {
            int start = -1;
            int end = -1;
            text->attributes(offset, &start, &end);
            QCOMPARE(start, 0);
            QCOMPARE(end, 6);
        }
    }

    void accessibleEditingTakesEffectOnlyInTheInputState() {
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(edit);
        // Inserting "1 3", then " 2" at offset 1, gives "1 2 3"; deleting 0..2 leaves "2 3", which
        // the accessible value also reports.
        box->editableTextInterface()->insertText(0, u"1 3"_s);
        box->editableTextInterface()->insertText(1, u" 2"_s);
        box->editableTextInterface()->deleteText(0, 2);
        QCOMPARE(edit->text(), u"2 3"_s);
        QCOMPARE(box->text(QAccessible::Value), u"2 3"_s);
        QCOMPARE(box->role(), QAccessible::EditableText);
        QCOMPARE(box->text(QAccessible::Name), u"Введите строку:"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(form.get())->role(), QAccessible::Window);
        box->setText(QAccessible::Value, u"3 4"_s);
        QCOMPARE(edit->text(), u"3 4"_s);
        QVERIFY(box->state().editable);
        // The click moves the window to its list state. After that, replace, delete, insert and
        // setText through the accessible interfaces leave the text at "3 4", and the box reports
        // read-only and not editable.
        QTest::mouseClick(button, Qt::LeftButton);
        box->editableTextInterface()->replaceText(0, 3, u"9"_s);
        box->editableTextInterface()->deleteText(0, 2);
        box->editableTextInterface()->insertText(0, u"9"_s);
        box->setText(QAccessible::Value, u"9"_s);
        QCOMPARE(edit->text(), u"3 4"_s);
        QVERIFY(box->state().readOnly);
        QVERIFY(!box->state().editable);
    }
};

// QTEST_MAIN supplies main and runs the private slots as tests; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(FormAccessibilityTest)
#include "tst_formaccessibility.moc"
