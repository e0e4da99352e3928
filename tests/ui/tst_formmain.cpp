/*
 * Drives the real TFormMain window as a user would and checks what it shows. For every test, init
 * makes a fresh window, shows it, waits until it is active, and finds its prompt label, input box,
 * OK button, output list and cut notice by object name; cleanup destroys it. A typical test types
 * or pastes a line, presses OK, and checks the list state, one row per word. Helpers feed text by
 * keys, clipboard and context menu, while verifyInputState and verifyListState tell the two states
 * apart. Other tests cover the 32767-unit limit and its notice, undo, accessibility, tooltips and
 * how rows are drawn; a few read the global InputLine or replace ElemList.
 */
#include "QtTranslations.h"
#include "TCountedElem.h"
#include "UFormMain.h"
#include "interpret/UInterpret.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolTip>
#include <QTranslator>

#include <memory>

using namespace Qt::StringLiterals;

// Counts the events of one type that reach the objects it watches.
class EventCounter : public QObject {
public:
    // Keeps a reference to the caller's counter, so the counter must outlive the filter; the tests
    // declare the counter first, so it does. Qt removes a destroyed filter object from the objects
    // it watched.
    EventCounter(QEvent::Type counted, int& counter) : type(counted), count(counter) {}

protected:
    // Counts without consuming the event: the base eventFilter returns false, so each event still
    // reaches the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type)
            ++count;
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type;
    int& count;
};

// Drives the real window as a user would: by its controls, found by name.
class FormMainTest : public QObject {
    Q_OBJECT

private:
    // Owns the current test's window. The five pointers below are its children; they are set in
    // init and left dangling once cleanup resets this.
    std::unique_ptr<TFormMain> form;
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* button = nullptr;
    QListWidget* list = nullptr;
    // The label the window shows when text is cut at the box's limit.
    QLabel* cutNotice = nullptr;

    // QTest::keyClicks takes Latin-1 only; this types any text, a key for each
    // character, astral ones included.
    static void typeText(QWidget* widget, const QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A high surrogate takes its low partner along, so "a😀" is sent as two key events:
            // "a", then the surrogate pair. A lone high surrogate at the very end is sent alone,
            // since mid stops at the string's end.
            const qsizetype units = text[i].isHighSurrogate() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, units),
                                Qt::NoModifier);
            // Together with the loop's ++i, this skips the low surrogate that was already sent.
            i += units - 1;
        }
    }

    // The list's rows in order, for comparison with an expected list of lines.
    QStringList listLines() const {
        QStringList lines;
        for (int row = 0; row < list->count(); ++row)
            lines << list->item(row)->text();
        return lines;
    }

    // Checks the input state: prompt caption shown, box and button visible, list hidden.
    void verifyInputState() const {
        QCOMPARE(label->text(), QStringLiteral(u"Введите строку:"));
        QVERIFY(edit->isVisible());
        QVERIFY(button->isVisible());
        QVERIFY(!list->isVisible());
    }

    // Checks the list state: list caption shown, box and button hidden, list visible, cut notice
    // gone, rows equal to lines, and the list focused and named for screen readers.
    void verifyListState(const QStringList& lines) const {
        QCOMPARE(label->text(), QStringLiteral(u"Список:"));
        QVERIFY(!edit->isVisible());
        QVERIFY(!button->isVisible());
        QVERIFY(list->isVisible());
        QVERIFY(!cutNotice->isVisible());
        QCOMPARE(listLines(), lines);
        // Focus on a hidden control would let Enter or Space reach it.
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name),
                 QStringLiteral(u"Список"));
    }

    // Pastes text into the input box with the keyboard, as a user does.
    void paste(const QString& text) {
        // Replaces the system clipboard's content, then pastes it into the box with Ctrl+V.
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }

    // The input box's context menu, opened from the keyboard.
    QMenu* openContextMenu() const {
        // A keyboard-reason event at (5, 5) in the box, with its global position mapped from that
        // point, is delivered synchronously. The menu is then looked up among the visible
        // top-level widgets.
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                    edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit, &menuEvent);
        return shownMenu();
    }

    static QMenu* shownMenu() {
        // Returns the first visible QMenu among the top-level widgets, or null when none is shown.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
                return menu;
        return nullptr;
    }

    // One of the standard menu's actions: by the name Qt gives it, or by its
    // text where Qt names none (6.4).
    static QAction* menuAction(QMenu* menu, const QString& name, const char* text) {
        // The text is translated in the QLineEdit context, so it still matches under an installed
        // translator. The shortcut after a tab is dropped before comparing, so "&Undo\tCtrl+Z" is
        // compared as "&Undo".
        const QString translated = QCoreApplication::translate("QLineEdit", text);
        for (QAction* action : menu->actions())
            if (action->objectName() == name || action->text().section(u'\t', 0, 0) == translated)
                return action;
        return nullptr;
    }

    // True when a high surrogate has no low one after it, or a low surrogate has no high one
    // before it. An empty text, or one made only of whole astral characters, gives false.
    static bool hasSplitCharacter(const QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() &&
                (i + 1 == text.size() || !text[i + 1].isLowSurrogate()))
                return true;
            if (text[i].isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate()))
                return true;
        }
        return false;
    }

private slots:
    void init() {
        // Makes a new window for each test and finds every control by its object name; if any is
        // absent, the QVERIFY below fails the test before the window is shown.
        form = std::make_unique<TFormMain>();
        label = form->findChild<QLabel*>("LabelPrompt");
        edit = form->findChild<QLineEdit*>("EditInput");
        button = form->findChild<QPushButton*>("ButtonOK");
        list = form->findChild<QListWidget*>("ListBoxOut");
        cutNotice = form->findChild<QLabel*>("LabelCutNotice");
        QVERIFY(label && edit && button && list && cutNotice);
        form->show();
        // Waiting for activation ensures key events and focus checks reach this window.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    // Destroying the window gives the next test a fresh one; the control pointers are stale until
    // init sets them again.
    void cleanup() { form.reset(); }

    void opensInInputState() {
        QCOMPARE(form->objectName(), QStringLiteral("FormMain"));
        QCOMPARE(form->windowTitle(), QStringLiteral(u"Задание 3"));
        verifyInputState();
        QVERIFY(edit->text().isEmpty());
        // 32767, QLineEdit's default maximum length, is the limit at which the paste tests below
        // cut.
        QCOMPARE(edit->maxLength(), 32767);
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(button->text(), QStringLiteral(u"ОК"));
        // The label is the box's buddy, and OK is not the default button.
        QCOMPARE(label->buddy(), edit);
        QVERIFY(!button->isDefault());
    }

    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("topLeft");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("fontPixels");
        // Geometry is compared as one QRect of top-left and size; for example, the box at (56,
        // 90), 561 by 40, spans x 56..616.
        QTest::newRow("input box") << "EditInput" << QPoint(56, 90) << QSize(561, 40) << 27;
        QTest::newRow("button") << "ButtonOK" << QPoint(288, 160) << QSize(75, 25) << 11;
        QTest::newRow("list box") << "ListBoxOut" << QPoint(216, 88) << QSize(233, 97) << 11;
    }
    void layout() {
        QFETCH(QString, name);
        QFETCH(QPoint, topLeft);
        QFETCH(QSize, size);
        QFETCH(int, fontPixels);
        const auto* widget = form->findChild<QWidget*>(name);
        QCOMPARE(widget->geometry(), QRect(topLeft, size));
        QCOMPARE(widget->font().pixelSize(), fontPixels);
    }

    void labelSizesToCaptionKeepingTopLeft() {
        QCOMPARE(label->font().pixelSize(), 32);
        // The label keeps its 32 px font and its top-left at (224, 27) and takes its size hint in
        // both states, so it resizes to each caption around a fixed corner.
        QCOMPARE(label->pos(), QPoint(224, 27));
        QCOMPARE(label->size(), label->sizeHint());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(label->pos(), QPoint(224, 27));
        QCOMPARE(label->size(), label->sizeHint());
    }

    void tabOrderIsInputButtonList() {
        // Tab order runs box, then button, then list.
        QCOMPARE(edit->nextInFocusChain(), button);
        QCOMPARE(button->nextInFocusChain(), list);
    }

    void clickShowsOneLinePerWord_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("lines");
        // Words are split at spaces only. true and false show as Russian words and numbers by
        // their values, so $1F shows as 31; outer or doubled spaces make no rows.
        QTest::newRow("all kinds in order")
            << "12 abc true false" << QStringList{"12", "abc", u"истина"_s, u"ложь"_s};
        QTest::newRow("empty line") << "" << QStringList{};
        QTest::newRow("only spaces") << "     " << QStringList{};
        QTest::newRow("outer and double spaces")
            << "  12 abc true  $1F " << QStringList{"12", "abc", u"истина"_s, "31"};
        // Rows show values, not spellings: 007 is 7, $FF is 255, xbad is 2989 (11·256 + 10·16 +
        // 13), -0 is 0, and 2147483648 appears as typed.
        QTest::newRow("values, not typed forms")
            << "007 $FF xbad -0 2147483648" << QStringList{"7", "255", "2989", "0", "2147483648"};
        QTest::newRow("byte-order mark starting words")
            << u"1 \uFEFF7 a \uFEFF b x \uFEFFfalse"_s
            << QStringList{"1", u"\uFEFF7"_s, "a", u"\uFEFF"_s, "b", "x", u"\uFEFFfalse"_s};
        QTest::newRow("zero-width, bidi and combining marks")
            << u"\u200Btrue\u200D \u202Eabc\u202C \u200F5 e\u0301 \u2066x\u2069"_s
            << QStringList{u"\u200Btrue\u200D"_s, u"\u202Eabc\u202C"_s, u"\u200F5"_s, u"e\u0301"_s,
                           u"\u2066x\u2069"_s};
        // Only the plain space splits words: a no-break space joins "a" and "b", and astral
        // characters stay whole.
        QTest::newRow("astral characters and no-break space")
            << u"😀 𝟙𝟚 a\u00A0b \U0010FFFF"_s
            << QStringList{u"😀"_s, u"𝟙𝟚"_s, u"a\u00A0b"_s, u"\U0010FFFF"_s};
        // Punctuation stays with the word it touches, so "5;" is not read as a number.
        QTest::newRow("cyrillic and punctuation")
            << u"Привет, мир! «ОК» — 5;"_s
            << QStringList{u"Привет,"_s, u"мир!"_s, u"«ОК»"_s, u"—"_s, "5;"};
    }
    void clickShowsOneLinePerWord() {
        QFETCH(QString, typed);
        QFETCH(QStringList, lines);
        typeText(edit, typed);
        // Before OK is pressed, the box must hold exactly what was typed, key by key.
        QCOMPARE(edit->text(), typed);
        QTest::mouseClick(button, Qt::LeftButton);
        verifyListState(lines);
        // The line reaches the interpretation as typed, byte for byte.
        QCOMPARE(QByteArray::fromStdString(InputLine), typed.trimmed().toUtf8() + ' ');
    }

    void enterInInputBoxDoesNotPressOK_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    // Return and keypad Enter in the box leave the window in its input state with the text
    // untouched.
    void enterInInputBoxDoesNotPressOK() {
        QFETCH(int, key);
        QTest::keyClicks(edit, "1 2");
        QTest::keyClick(edit, Qt::Key(key));
        verifyInputState();
        QCOMPARE(edit->text(), QStringLiteral("1 2"));
    }

    void keyOnFocusedButtonPressesOK_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    // Tab moves the focus to the button; Space, Return or keypad Enter on the button then switches
    // to the list state.
    void keyOnFocusedButtonPressesOK() {
        QFETCH(int, key);
        QTest::keyClicks(edit, "true 1");
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key(key));
        verifyListState({u"истина"_s, "1"});
    }

    void listStateHasNoWayBack() {
        QTest::keyClicks(edit, "1 2 3");
        QTest::mouseClick(button, Qt::LeftButton);
        verifyListState({"1", "2", "3"});

        // Keys go to whatever has the focus, which is the list. None of them brings the input
        // state back, and Tab and Backtab must leave the focus on the list, as the final check
        // requires.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Tab,
                                  Qt::Key_Backtab, Qt::Key_Return})
            QTest::keyClick(QApplication::focusWidget(), key);
        // Every way of pressing the hidden button, including emitting clicked directly and a mouse
        // click, must leave the rows unchanged.
        button->click();
        button->animateClick();
        emit button->clicked(); // as a script or test harness would
        QTest::mouseClick(button, Qt::LeftButton);

        // What accessibility tools see of the hidden controls offers nothing.
        QAccessibleInterface* pressable = QAccessible::queryAccessibleInterface(button);
        // The hidden button offers no accessible actions, and invoking press anyway changes
        // nothing. The hidden box reports disabled and read-only and ignores a replace.
        QVERIFY(pressable->actionInterface()->actionNames().isEmpty());
        pressable->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QAccessibleInterface* editable = QAccessible::queryAccessibleInterface(edit);
        QVERIFY(editable->state().disabled);
        QVERIFY(editable->state().readOnly);
        editable->editableTextInterface()->replaceText(0, 5, QStringLiteral("9 9"));

        QTest::qWait(200); // animateClick releases after 100 ms
        verifyListState({"1", "2", "3"});
    }

    void dragOffTheButtonCancelsTheClick() {
        QTest::keyClicks(edit, "1");
        // Pressing on the button and releasing 20 pixels above and to the left of it, outside the
        // button, emits no click, so the window stays in its input state.
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseMove(button, QPoint(-20, -20));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-20, -20));
        verifyInputState();
    }

    void firstNavigationKeyMovesFromTheFirstRow_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row");
        // Ten words give rows 0..9: Down goes to row 1, End to row 9, and PgDn to a row computed
        // in the test.
        QTest::newRow("Down") << int(Qt::Key_Down) << 1;
        QTest::newRow("End") << int(Qt::Key_End) << 9;
        // -1: the last row wholly on the first page, whatever the rows' height.
        QTest::newRow("PgDn") << int(Qt::Key_PageDown) << -1;
    }
    void firstNavigationKeyMovesFromTheFirstRow() {
        QFETCH(int, key);
        QFETCH(int, row);
        QTest::keyClicks(edit, "0 1 2 3 4 5 6 7 8 9");
        QTest::mouseClick(button, Qt::LeftButton);
        // Entered at its first row, chosen as a list's focus row is.
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(0)});
        // PgDn must reach the last row whose bottom lies above the first row's top plus the
        // viewport height. For example, with 13 px rows from y 0 and a viewport 93 px high, row 6
        // ends at y 90 and row 7 at y 103, so the answer is row 6.
        if (row == -1) {
            const int pageEnd =
                list->visualItemRect(list->item(0)).top() + list->viewport()->height();
            row = 0;
            while (row + 1 < list->count() &&
                   list->visualItemRect(list->item(row + 1)).bottom() < pageEnd)
                ++row;
            // More than two rows must fit on the page, or PgDn could not be told apart from Down.
            QVERIFY(row > 1);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(list->currentRow(), row);
        // The key press moves both the current row and the single selected row.
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(row)});
    }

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
        // A key press with no Qt key and no text, only a native virtual key, as these keyboards
        // send it. The box must still insert the mark at the caret.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, 0, 0x100FEFF, 0);
        QApplication::sendEvent(edit, &key);
        QTest::keyClicks(edit, "7");
        QCOMPARE(edit->text(), after);
    }

    void pastedNulStaysInsideItsWord() {
        // A NUL in the middle of a pasted word is kept and neither ends nor splits the word.
        const QString word = u"a"_s + QChar(0) + u"b"_s;
        paste(word + u" 5"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        verifyListState({word, "5"});
    }

    void pasteOverTheLimitIsCutWholeAndTold_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        // The characters the full box holds, which the notice tells.
        QTest::addColumn<int>("told");
        // The limit is 32767 units, the box's maximum. told counts the characters a reader sees in
        // the kept text, so it equals the unit count only when each character is one unit.
        const int limit = 32767;
        const QString smiley = u"😀"_s;
        QTest::newRow("plain text cut")
            << QString() << 0 << QString(limit + 10, 'a') << QString(limit, 'a') << 32767;
        // 32766 a's leave one unit of room, and the two-unit smiley does not fit, so it and
        // everything after it are dropped rather than halved.
        QTest::newRow("character split at the limit")
            << QString() << 0 << QString(limit - 1, 'a') + smiley + "b" << QString(limit - 1, 'a')
            << 32766;
        // 32767 smileys are 65534 units. 16383 of them fill 32766 units, and the next would need
        // two more, so told is 16383.
        QTest::newRow("astral characters cut between them")
            << QString() << 0 << smiley.repeated(limit) << smiley.repeated(limit / 2) << 16383;
        // "xy" plus 32764 a's plus a two-unit smiley would be 32768 units. The smiley goes, and
        // "y", the text after the caret, is kept.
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
        // 32761 a's, e with its accent (2 units) and one flag (4 units) fill exactly 32767 units.
        // The second flag goes, and told is 32761 + 1 + 1 = 32763.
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
        // Sizes are compared first, so a mismatch is reported as two numbers rather than two texts
        // of some 32 000 units.
        QCOMPARE(edit->text().size(), after.size());
        QCOMPARE(edit->text(), after);
        // The kept text has no lone surrogate, and the focus stays in the box.
        QVERIFY(!hasSplitCharacter(edit->text()));
        QCOMPARE(QApplication::focusWidget(), edit);

        QCOMPARE(cutNotice->text(), u"Строка обрезана: в поле помещается не больше "_s +
                                        QString::number(told) + u" знаков."_s);
        // The notice is exposed with the Notification role and its caption as its name.
        QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(cutNotice);
        QCOMPARE(notice->role(), QAccessible::Notification);
        QCOMPARE(notice->text(QAccessible::Name), cutNotice->text());
        verifyInputState();

        // Pressing OK hides the notice, and no row carries half of a surrogate pair.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!cutNotice->isVisible());
        QVERIFY(!hasSplitCharacter(listLines().join(' ')));
    }

    // Appearing again is what makes a screen reader read the notice again.
    void everyCutPasteShowsTheNoticeAnew() {
        int appearances = 0;
        EventCounter counter(QEvent::Show, appearances);
        cutNotice->installEventFilter(&counter);
        // 32770 a's are three units too many, so the first paste is cut and the notice appears
        // once.
        paste(QString(32770, 'a'));
        QVERIFY(QTest::qWaitFor([this] { return cutNotice->isVisible(); }));
        QCOMPARE(appearances, 1);
        edit->clear();
        paste(QString(32770, 'b'));
        // A second Show event means the notice was hidden and shown again between the two pastes;
        // the wait allows this to happen in a later turn of the event loop.
        QVERIFY(QTest::qWaitFor([&appearances] { return appearances == 2; }));
        QVERIFY(cutNotice->isVisible());
    }

    // "ОК" pressed in the same turn of the event loop as a cut paste: the
    // list gets whole characters, and the notice does not stand over the list.
    void okInTheSameTurnAsACutPasteTakesWholeCharacters() {
        const int limit = 32767;
        // 32766 a's plus a smiley make 32768 units, so the smiley and " b" are dropped. OK pressed
        // before any further event must list only the a's, with the notice hidden.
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
        // This leaves the box with exactly one unit of room: a two-unit smiley leaves 32766 a's,
        // while a plain b leaves a full box of 32767.
        const int before = limit - int(typed.size()) + 1;
        // This paste fits, so no notice may show before the typed text arrives.
        paste(QString(before, 'a'));
        QVERIFY(!cutNotice->isVisible());
        if (inputMethod) {
            // An input method's commit carries the text as one string, with no key event.
            QInputMethodEvent commit;
            commit.setCommitString(typed);
            QApplication::sendEvent(edit, &commit);
        } else {
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, typed, Qt::NoModifier);
        }
        // The box keeps only the a's, the notice shows at once, and OK pressed straight after
        // lists them as one row.
        QCOMPARE(edit->text(), QString(before, 'a'));
        QVERIFY(cutNotice->isVisible());
        button->click();
        verifyListState({QString(before, 'a')});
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
        // A newline, CR, U+2028 and U+2029 each become a space, and CR LF becomes two; the tab
        // stays.
        const QString pasted = u"12 34\n56 78\r\nabc\ttrue\nlast\u2028x\u2029y\rz"_s;
        QApplication::clipboard()->setText(pasted);
        // The paste lands after "0 ", at the end of the line.
        typeText(edit, u"0 "_s);
        if (how == "Ctrl+V") {
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else if (how == "Shift+Insert") {
            QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (how == "context menu") {
            QMenu* menu = openContextMenu();
            QVERIFY(menu);
            QAction* paste = nullptr;
            // Matched by prefix, since the action's text may carry its shortcut after a tab.
            for (QAction* action : menu->actions())
                if (action->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste")))
                    paste = action;
            QVERIFY(paste);
            paste->trigger();
            menu->close();
        } else {
            QMimeData dragged;
            dragged.setText(pasted);
            // Drag entry and drop both happen 5 px from the box's right edge, past the end of "0
            // "; the entry must be accepted.
            const QPoint at(edit->width() - 5, 5);
            QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &drop);
        }
        QCOMPARE(edit->text(), u"0 12 34 56 78  abc\ttrue last x y z"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        // The double space makes no empty row, and the tab keeps "abc\ttrue" as one word.
        verifyListState({"0", "12", "34", "56", "78", u"abc\ttrue"_s, "last", "x", "y", "z"});
    }

    // The cut paste is one edit: one undo takes it back whole, and the notice
    // with it; redo brings both back.
    void cutPasteIsUndoneWhole() {
        const int limit = 32767;
        typeText(edit, u"ab"_s);
        // "ab" plus 32764 a's is 32766 units. The two-unit smiley does not fit, so it and " b" are
        // dropped.
        paste(QString(limit - 3, 'a') + u"😀 b"_s);
        QVERIFY(QTest::qWaitFor([this] { return cutNotice->isVisible(); }));
        const QString cut = edit->text();
        QCOMPARE(cut, u"ab"_s + QString(limit - 3, 'a'));

        // One Ctrl+Z takes the whole cut paste back to "ab" and hides the notice. Pending events
        // are processed first so that any deferred update has run.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(edit->text(), u"ab"_s);
        QVERIFY(!cutNotice->isVisible());

        // Ctrl+Shift+Z redoes the cut paste, giving the same text as before.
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
        // Typing "xy" at offset 3 of "12 ab" gives "12 xyab"; one undo removes both letters, and
        // one redo puts them back.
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
            // From the menu, actions are found by Qt's object name or translated text. A failing
            // QVERIFY here returns from the lambda only, but the failure is still recorded.
            QMenu* menu = openContextMenu();
            QAction* action = redo ? menuAction(menu, u"edit-redo"_s, "&Redo")
                                   : menuAction(menu, u"edit-undo"_s, "&Undo");
            QVERIFY(action && action->isEnabled());
            action->trigger();
            menu->close();
        };
        step(false);
        QCOMPARE(edit->text(), u"12 ab"_s);
        step(true);
        QCOMPARE(edit->text(), u"12 xyab"_s);
    }

    void quitKeyClosesTheWindow_data() {
        QTest::addColumn<bool>("listState");
        QTest::newRow("input state") << false;
        QTest::newRow("list state") << true;
    }
    void quitKeyClosesTheWindow() {
        QFETCH(bool, listState);
        if (listState)
            QTest::mouseClick(button, Qt::LeftButton);
        // Closed, not just hidden: the program ends with its last window closed.
        int closes = 0;
        EventCounter counter(QEvent::Close, closes);
        form->installEventFilter(&counter);
        // Ctrl+Q goes to whatever has the focus, in either state; the window must end hidden after
        // exactly one Close event.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!form->isVisible());
        QCOMPARE(closes, 1);
        // With quitOnLastWindowClosed set, closing the last window ends the program.
        QVERIFY(QApplication::quitOnLastWindowClosed());
    }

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
        // Words span up to the next word's start, trailing space included: "12 " is 0..3, "abc "
        // is 3..7, and "привет" is 7..13.
        QTest::newRow("word at 0") << text << word << "at" << 0 << 0 << 3;
        QTest::newRow("word inside") << text << word << "at" << 4 << 3 << 7;
        QTest::newRow("word at the end") << text << word << "at" << 13 << 7 << 13;
        // An offset past the end is answered as at the end, with the last word.
        QTest::newRow("word past the end") << text << word << "at" << 99 << 7 << 13;
        QTest::newRow("word before") << text << word << "before" << 4 << 0 << 3;
        // No word comes before the first one, so before offset 1 the span is empty, 0..0.
        QTest::newRow("word before the first") << text << word << "before" << 1 << 0 << 0;
        QTest::newRow("word after") << text << word << "after" << 4 << 7 << 13;
        // After the end there is nothing, so the span is 13..13.
        QTest::newRow("word after the end") << text << word << "after" << 13 << 13 << 13;
        QTest::newRow("character inside") << text << character << "at" << 4 << 4 << 5;
        // The character at 13, past the last one, is empty; the character before 13 is 12..13.
        QTest::newRow("character at the end") << text << character << "at" << 13 << 13 << 13;
        QTest::newRow("character before the end")
            << text << character << "before" << 13 << 12 << 13;
        QTest::newRow("character after") << text << character << "after" << 4 << 5 << 6;
        QTest::newRow("line at the end") << text << line << "at" << 13 << 0 << 13;
        // There is a single line: nothing lies before it, and at the end it is the whole text,
        // 0..13.
        QTest::newRow("line before") << text << line << "before" << 5 << 0 << 0;
        QTest::newRow("sentence at the end") << text << sentence << "at" << 13 << 0 << 13;
        QTest::newRow("sentence past the end") << text << sentence << "after" << 99 << 13 << 13;
        // An empty box answers 0..0 for both boundaries asked here.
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
        // Starting at -1, the out values fail the checks if they are left unset.
        int gotStart = -1;
        int gotEnd = -1;
        // "at" calls textAtOffset, "before" calls textBeforeOffset, and any other value calls
        // textAfterOffset.
        const QString got = where == "at" ? text->textAtOffset(offset, type, &gotStart, &gotEnd)
                            : where == "before"
                                ? text->textBeforeOffset(offset, type, &gotStart, &gotEnd)
                                : text->textAfterOffset(offset, type, &gotStart, &gotEnd);
        QCOMPARE(gotStart, start);
        QCOMPARE(gotEnd, end);
        // The text must be the slice between the reported offsets, for example "abc " for 3..7.
        QCOMPARE(got, line.mid(start, end - start));
    }

    void accessibleSelectionIsTheTextBetweenItsOffsets() {
        typeText(edit, u"abc привет"_s);
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(edit)->textInterface();
        // Offsets 3..6 of "abc привет" select " пр".
        text->setSelection(0, 3, 6);
        QCOMPARE(edit->selectedText(), u" пр"_s);

        // The caret at the end, offset 10, moves three left to 7; the selection reads 7..10, lower
        // offset first.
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
        // Offset 4 of "12 abc" is b, and its centre maps back to 4; offset 6, past the end, has an
        // empty rectangle.
        const QRect fourth = text->characterRect(4);
        QVERIFY(!fourth.isEmpty());
        QCOMPARE(text->offsetAtPoint(fourth.center()), 4);
        QVERIFY(text->characterRect(6).isEmpty());
    }

    void attributeRunCoversTheText() {
        typeText(edit, u"12 abc"_s);
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(edit)->textInterface();
        // Every offset, the end included, lies in one run over all six characters.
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
        // Inserting "1 3", then " 2" at offset 1, gives "1 2 3"; deleting 0..2 leaves "2 3".
        box->editableTextInterface()->insertText(0, u"1 3"_s);
        box->editableTextInterface()->insertText(1, u" 2"_s);
        box->editableTextInterface()->deleteText(0, 2);
        QCOMPARE(edit->text(), u"2 3"_s);
        QCOMPARE(box->text(QAccessible::Value), u"2 3"_s);
        QCOMPARE(box->role(), QAccessible::EditableText);
        // The box's name is the prompt's caption, and the window's role is Window.
        QCOMPARE(box->text(QAccessible::Name), u"Введите строку:"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(form.get())->role(), QAccessible::Window);
        box->setText(QAccessible::Value, u"3 4"_s);
        QCOMPARE(edit->text(), u"3 4"_s);
        QVERIFY(box->state().editable);
        // In the list state every accessible edit is ignored: the text stays "3 4", and the box is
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

    void contextMenuSpeaksRussianUnderARussianLocale() {
        // Skipped when Qt's Russian catalogue is absent; if the catalogue exists but fails to
        // load, the test fails.
        const QString catalogue =
            QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_ru.qm"_s;
        if (!QFile::exists(catalogue))
            QSKIP("Qt's Russian translation is not installed (qt6-translations-l10n)");
        QTranslator* translator = InstallQtTranslations(QLocale(u"ru_RU"_s));
        QVERIFY2(translator, "Qt's Russian translation is installed, but was not loaded");
        QMenu* menu = openContextMenu();
        QVERIFY(menu);
        QStringList texts;
        // Menu texts are compared without their shortcut and ampersand, so "&Paste\tCtrl+V" is
        // compared as "Paste".
        for (const QAction* action : menu->actions())
            texts << action->text().section(u'\t', 0, 0).remove(u'&');
        menu->close();
        // The translator is removed and freed so that later tests see untranslated menus.
        QCoreApplication::removeTranslator(translator);
        delete translator;
        QVERIFY2(texts.contains(u"Вставить"_s) && texts.contains(u"Выделить всё"_s),
                 qPrintable(texts.join(u", "_s)));
    }

    void copyKeyCopiesTheCurrentRow() {
        typeText(edit, u"12 мир 😀"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        // Cleared so that text left over from earlier cannot pass the comparison.
        QApplication::clipboard()->clear();
        // The rows are "12", "мир" and "😀". Down moves from row 0 to row 1, and Ctrl+C copies that
        // row's text.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), u"мир"_s);
    }

    void rowTooLongForTheBoxShowsItsTextAsTooltip_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("tooltip");
        QTest::newRow("long row") << QString(200, 'w') << true;
        QTest::newRow("short row") << u"12"_s << false;
    }
    void rowTooLongForTheBoxShowsItsTextAsTooltip() {
        QFETCH(QString, word);
        QFETCH(bool, tooltip);
        typeText(edit, word);
        QTest::mouseClick(button, Qt::LeftButton);
        // A tooltip help event at the centre of row 0 is sent to the viewport. A tooltip with the
        // full text must show for the 200-w row, and none for "12".
        const QPoint row = list->visualItemRect(list->item(0)).center();
        QHelpEvent help(QEvent::ToolTip, row, list->viewport()->mapToGlobal(row));
        QApplication::sendEvent(list->viewport(), &help);
        QCOMPARE(QToolTip::isVisible(), tooltip);
        if (tooltip)
            QCOMPARE(QToolTip::text(), word);
        // Hidden so that the next check starts without a tooltip.
        QToolTip::hideText();
    }

    // The list draws a row's text between a margin on each side of the box's
    // width; a row a hair wider than that is drawn cut, and tells its text.
    void rowJustWiderThanTheTextAreaShowsItsTextAsTooltip() {
        typeText(edit, u"1"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        // The margin on each side is the style's focus-frame margin plus one pixel; room is the
        // viewport width less both margins.
        const int margin =
            list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        const int room = list->viewport()->width() - 2 * margin;
        const QFontMetrics metrics(list->font());
        QString fits;
        // Filled greedily with w, then i, then hair spaces, so fits stops less than one hair
        // space's advance short of room.
        for (const QChar filler : {QChar(u'w'), QChar(u'i'), QChar(0x200A)})
            while (metrics.horizontalAdvance(fits + filler) <= room)
                fits += filler;
        const QString cut = fits + QChar(0x200A);
        // One more hair space must overflow by at most a pixel, so the cut row is as narrow as
        // possible while still not fitting.
        QVERIFY2(metrics.horizontalAdvance(cut) - room <= 1,
                 "the font has no hair space a pixel wide");
        for (const QString& word : {fits, cut}) {
            list->item(0)->setText(word);
            const QPoint row = list->visualItemRect(list->item(0)).center();
            QHelpEvent help(QEvent::ToolTip, row, list->viewport()->mapToGlobal(row));
            QApplication::sendEvent(list->viewport(), &help);
            // Only the overflowing text shows a tooltip.
            QCOMPARE(QToolTip::isVisible(), word == cut);
            QToolTip::hideText();
        }
    }

    void pasteWithinTheLimitIsWholeAndUntold_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("pasted");
        const int limit = 32767;
        // 32765 a's and a smiley fill the 32767 units exactly, so no notice shows.
        QTest::newRow("exactly the limit") << QString() << QString(limit - 2, 'a') + u"😀"_s;
        // The paste replaces a full box with everything selected, and the result fits.
        QTest::newRow("over a full box, all selected") << QString(limit, 'b') << u"12 34"_s;
    }
    void pasteWithinTheLimitIsWholeAndUntold() {
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        paste(before);
        // Events are processed after each paste so that a notice shown later would still be seen.
        QCoreApplication::processEvents();
        edit->selectAll();
        paste(pasted);
        QCoreApplication::processEvents();
        QCOMPARE(edit->text(), pasted);
        QVERIFY(!cutNotice->isVisible());
    }

    // Each row under a right-to-left desktop is drawn as the same row under a
    // left-to-right one: left-aligned, its sign before its number.
    void rowsReadLeftToRightOnARightToLeftDesktop() {
        const QString line = u"-5 -2147483648 x- שלום abc-שלום שלום123 12"_s;
        // Builds one window under the given direction, installing the Hebrew Qt catalogue where
        // present, and grabs each row as drawn. Before returning, it removes the translator and
        // restores left-to-right.
        const auto rowImages = [&line](Qt::LayoutDirection direction) {
            QGuiApplication::setLayoutDirection(direction);
            QTranslator hebrew;
            if (direction == Qt::RightToLeft &&
                hebrew.load(u"qtbase_he"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
                QCoreApplication::installTranslator(&hebrew);
            TFormMain window;
            window.show();
            window.findChild<QLineEdit*>("EditInput")->setText(line);
            window.findChild<QPushButton*>("ButtonOK")->click();
            auto* rows = window.findChild<QListWidget*>("ListBoxOut");
            QList<QImage> images;
            for (int row = 0; row < rows->count(); ++row)
                images << rows->viewport()->grab(rows->visualItemRect(rows->item(row))).toImage();
            QCoreApplication::removeTranslator(&hebrew);
            QGuiApplication::setLayoutDirection(Qt::LeftToRight);
            return images;
        };
        const QList<QImage> leftToRight = rowImages(Qt::LeftToRight);
        const QList<QImage> rightToLeft = rowImages(Qt::RightToLeft);
        // The line has seven words, so there are seven rows; each must match its left-to-right
        // drawing pixel for pixel.
        QCOMPARE(rightToLeft.size(), 7);
        for (qsizetype row = 0; row < leftToRight.size(); ++row)
            QVERIFY2(rightToLeft[row] == leftToRight[row],
                     qPrintable(u"row "_s + line.split(u' ')[row] + u" is drawn otherwise"_s));
    }

    // Drawn in a rectangle taller at both ends, with the text in the same
    // place, a row puts no ink outside its own rectangle: none was cut.
    void rowsCutNoGlyph_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixels");
        // The fonts the package lets Debian choose from, and a script whose
        // words reach far above and below the line.
        const QStringList families{u"DejaVu Sans"_s, u"Liberation Sans"_s, u"Noto Sans"_s,
                                   u"FreeSans"_s, u"Noto Nastaliq Urdu"_s};
        // Only fonts present on the machine make rows, so with none of them the test has no rows.
        for (const QString& family : families) {
            if (!QFontDatabase::families().contains(family))
                continue;
            for (const int pixels : {8, 9, 10, 11, 12, 14, 17})
                QTest::addRow("%s %d px", qPrintable(family), pixels) << family << pixels;
        }
    }
    void rowsCutNoGlyph() {
        QFETCH(QString, family);
        QFETCH(int, pixels);
        QFont font(family);
        font.setPixelSize(pixels);
        list->setFont(font);
        // Words whose glyphs reach above or below the line: descenders, accented capitals, stacked
        // marks and scripts with tall marks.
        paste(u"gjpqy ЙЁруф ệ ที่ कि 12 g\u0330\u0330\u0330 e\u0302\u0302\u0302 اُردُو العربيّة"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        // Ink is what the text adds to the row as drawn without it, whatever
        // the style paints behind the text (a panel). No focus frame: the
        // style sizes it to the text's line, which an empty row's differs from.
        const int margin = 20;
        // Paints a row through the list's delegate into a transparent image that is taller by
        // margin at top and bottom. Because the text is vertically centred, it lands in the same
        // place relative to the row.
        const auto paintRow = [&](int row, const QRect& rect) {
            QStyleOptionViewItem option;
            option.initFrom(list->viewport());
            option.state &= ~QStyle::State_HasFocus;
            option.widget = list;
            option.font = font;
            option.fontMetrics = QFontMetrics(font);
            option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            option.rect = QRect(0, 0, rect.width(), rect.height() + 2 * margin);
            QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            list->itemDelegate()->paint(&painter, option, list->model()->index(row, 0));
            return image;
        };
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem* item = list->item(row);
            const QString text = item->text();
            const QRect rect = list->visualItemRect(item);
            // Each row is painted with its text and again empty, then the text is restored. Any
            // difference outside the band margin..margin+height-1 is ink the list would cut; a 13
            // px row gives a 53 px image whose rows 20..32 are skipped.
            const QImage drawn = paintRow(row, rect);
            item->setText(QString());
            const QImage blank = paintRow(row, rect);
            item->setText(text);
            for (int y = 0; y < drawn.height(); ++y) {
                if (y >= margin && y < margin + rect.height())
                    continue;
                for (int x = 0; x < drawn.width(); ++x)
                    QVERIFY2(drawn.pixel(x, y) == blank.pixel(x, y),
                             qPrintable(u"row %1 of %2 px cuts ink at y %3"_s.arg(text)
                                            .arg(rect.height())
                                            .arg(y - margin)));
            }
        }
    }

    // The layout's 13 px stand where every row's line and ink fit in them.
    void rowsKeepTheLayoutsHeightWhereTheyFit() {
        // At 8 px, every row of "12", "abc" and "ложь" must be 13 px tall.
        QFont font = list->font();
        font.setPixelSize(8);
        list->setFont(font);
        typeText(edit, u"12 abc ложь"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        for (int row = 0; row < list->count(); ++row)
            QCOMPARE(list->visualItemRect(list->item(row)).height(), 13);
    }

    // A word of stacked marks takes a taller row of its own, never more than
    // four plain rows, and draws nothing over its neighbours: their rows keep
    // their height and look as beside a plain word. How far marks stack is the
    // font's to say (DejaVu stops stacking them past 20), so the bound is also
    // reached by a word of eleven lines.
    void stackedMarksTakeOnlyTheirOwnRow_data() {
        QTest::addColumn<QString>("middle");
        QTest::addColumn<bool>("taller");
        QTest::addColumn<bool>("bounded");
        // Ten marks must make the row taller. A hundred need not, since the font may stop
        // stacking, but must stay within four rows. Eleven lines reach exactly four rows.
        QTest::newRow("10 marks above and below")
            << u"Z"_s + u"\u0301\u0316"_s.repeated(5) << true << false;
        QTest::newRow("100 marks above and below")
            << u"Z"_s + u"\u0301\u0316"_s.repeated(50) << false << false;
        QTest::newRow("eleven lines, cut at the bound")
            << u"Z"_s + u"\u2028Z"_s.repeated(10) << true << true;
    }
    void stackedMarksTakeOnlyTheirOwnRow() {
        QFETCH(QString, middle);
        QFETCH(bool, taller);
        QFETCH(bool, bounded);
        // Each list shown alone, active, its rows grabbed as drawn.
        const auto rowsOf = [](const QString& word) {
            TFormMain window;
            window.show();
            if (!QTest::qWaitForWindowActive(&window))
                return QList<QImage>();
            window.findChild<QLineEdit*>("EditInput")->setText(u"abc "_s + word + u" gjy"_s);
            window.findChild<QPushButton*>("ButtonOK")->click();
            auto* rows = window.findChild<QListWidget*>("ListBoxOut");
            QList<QImage> images;
            for (int row = 0; row < rows->count(); ++row)
                images << rows->viewport()->grab(rows->visualItemRect(rows->item(row))).toImage();
            return images;
        };
        // Each run builds its own active window with the word between "abc" and "gjy". An inactive
        // window yields no rows, which fails the size checks.
        const QList<QImage> plain = rowsOf(u"x"_s);
        const QList<QImage> beside = rowsOf(middle);
        QCOMPARE(plain.size(), 3);
        QCOMPARE(beside.size(), 3);
        // Row 1 holds the word under test; rows 0 and 2 must look exactly as they do beside "x".
        const int plainHeight = plain[1].height();
        const int stackedHeight = beside[1].height();
        if (taller)
            QVERIFY2(stackedHeight > plainHeight, qPrintable(QString::number(stackedHeight)));
        QVERIFY(stackedHeight <= 4 * plainHeight);
        if (bounded)
            QCOMPARE(stackedHeight, 4 * plainHeight);
        for (const int row : {0, 2})
            QVERIFY2(beside[row] == plain[row], qPrintable(u"row %1 is drawn over"_s.arg(row)));
    }

    // An input method may commit a line separator, which the style draws as
    // a line break: that row holds both lines.
    void wordAcrossALineSeparatorHoldsBothLines() {
        QInputMethodEvent commit;
        commit.setCommitString(u"gj\u2028pq 1"_s);
        // An input method commits U+2028 inside a word, and the list keeps it as one word.
        QApplication::sendEvent(edit, &commit);
        QTest::mouseClick(button, Qt::LeftButton);
        verifyListState({u"gj\u2028pq"_s, u"1"_s});
        const int oneLine = list->visualItemRect(list->item(1)).height();
        // Row 0 is at least two font lines tall; row 1 is less than two.
        QVERIFY(list->visualItemRect(list->item(0)).height() >=
                2 * QFontMetrics(list->font()).height());
        QVERIFY(oneLine < 2 * QFontMetrics(list->font()).height());
    }

    // Each row is as wide as the style measures its text, so that the list
    // scrolls to the end of its longest row.
    void rowsAreAsWideAsTheirText() {
        typeText(edit, u"1 abc Привет,_мир! ที่ g\u0330\u0330 -2147483648"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        // A plain QStyledItemDelegate is the reference: for the same option, each row's width from
        // the list's delegate must equal its width.
        QStyledItemDelegate styleMeasure;
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.font = list->font();
        option.fontMetrics = QFontMetrics(list->font());
        for (int row = 0; row < list->count(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            QCOMPARE(list->itemDelegate()->sizeHint(option, index).width(),
                     styleMeasure.sizeHint(option, index).width());
        }
    }

    // The window is sizeable, but never smaller than its controls need.
    void windowKeepsItsControls() {
        form->resize(200, 80);
        // A size that is too small is raised to 647 by 201, and every direct child stays inside
        // the window; a larger size is kept.
        QCOMPARE(form->size(), QSize(647, 201));
        for (const QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(form->rect().contains(control->geometry()), qPrintable(control->objectName()));
        form->resize(900, 400);
        QCOMPARE(form->size(), QSize(900, 400));
    }

    // Opened from the keyboard, by either menu key, the menu starts at its
    // first item, which a screen reader speaks as the menu opens.
    void keyboardOpensTheMenuAtItsFirstItem_data() {
        QTest::addColumn<bool>("shiftF10");
        QTest::addColumn<QString>("typed");
        QTest::newRow("Menu key") << false << u"12"_s;
        QTest::newRow("Shift+F10") << true << u"12"_s;
        // Undo, Redo, Cut, Copy and Delete are disabled; Paste is the first.
        QTest::newRow("Menu key, empty box") << false << QString();
        QTest::newRow("Shift+F10, empty box") << true << QString();
    }
    void keyboardOpensTheMenuAtItsFirstItem() {
        QFETCH(bool, shiftF10);
        QFETCH(QString, typed);
        // Something to paste, so that Paste is enabled even when the box is empty.
        QApplication::clipboard()->setText(u"34"_s);
        typeText(edit, typed);
        QMenu* menu = nullptr;
        // Shift+F10 is sent as a key; the Menu key path sends a keyboard-reason context-menu event
        // instead.
        if (shiftF10) {
            QTest::keyClick(edit, Qt::Key_F10, Qt::ShiftModifier);
            menu = shownMenu();
        } else {
            menu = openContextMenu();
        }
        QVERIFY(menu);
        QAction* first = nullptr;
        // The first enabled item that is not a separator must be the active one as the menu opens.
        for (QAction* action : menu->actions())
            if (first == nullptr && action->isEnabled() && !action->isSeparator())
                first = action;
        QVERIFY(first);
        QCOMPARE(menu->activeAction(), first);
        if (typed.isEmpty())
            QCOMPARE(first, menuAction(menu, u"edit-paste"_s, "&Paste"));
        menu->close();
    }

    void showListReleasesEveryElementOnce() {
        int releases = 0;
        // Replaces the global ElemList with three elements that share one counter. After ShowList,
        // the counter must read 3 and the list must show a, b and c.
        ElemList = std::make_unique<TaList>();
        for (const char* line : {"a", "b", "c"})
            ElemList->Add(new TCountedElem(line, releases));
        form->ShowList();
        QCOMPARE(releases, 3);
        verifyListState({"a", "b", "c"});
    }
};

// QTEST_MAIN supplies main and runs the private slots as tests; the .moc include is needed for the
// Q_OBJECT class declared in this .cpp file.
QTEST_MAIN(FormMainTest)
#include "tst_formmain.moc"
