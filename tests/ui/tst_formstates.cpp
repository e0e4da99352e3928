/*
 * Drives the main form through Qt Test. Each slot starts from a freshly opened form and closes it
 * afterwards. The slots type into the input box, press the button by mouse, key or direct call,
 * and then check through fixture helpers whether the form is in its input state or its list state.
 * The form, edit, button, label and list pointers come from FormFixture. Each data-driven slot
 * pairs a _data function, which fills a table of rows, with a body that fetches one row and runs
 * once per row.
 */
#include "FormFixture.h"

using namespace Qt::StringLiterals;

// The window's two states, its layout, and the keys that move between and
// out of them.
class FormStatesTest : public FormFixture {
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and every data row, so no check sees a form
    // left over from an earlier one.
    void init() { openForm(); }
    void cleanup() { closeForm(); }

    void opensInInputState() {
        QCOMPARE(form->objectName(), QStringLiteral("FormMain"));
        QCOMPARE(form->windowTitle(), QStringLiteral(u"Задание 3"));
        verifyInputState();
        QVERIFY(edit->text().isEmpty());
        // 32767 is the default maxLength of QLineEdit, so the box sets no length limit of its own.
        QCOMPARE(edit->maxLength(), 32767);
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(button->text(), QStringLiteral(u"ОК"));
        QCOMPARE(label->buddy(), edit);
        // The button is not the default button, and enterInInputBoxDoesNotPressOK checks that
        // Return in the box leaves the input state.
        QVERIFY(!button->isDefault());
    }

    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("topLeft");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("fontPixels");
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
        // Geometry is relative to the parent, so these are positions inside the form.
        QCOMPARE(widget->geometry(), QRect(topLeft, size));
        QCOMPARE(widget->font().pixelSize(), fontPixels);
    }

    void labelSizesToCaptionKeepingTopLeft() {
        QCOMPARE(label->font().pixelSize(), 32);
        QCOMPARE(label->pos(), QPoint(224, 27));
        // A size equal to sizeHint means the label exactly fits its caption. The check is repeated
        // after the click switches states, to show it still fits with the same top-left.
        QCOMPARE(label->size(), label->sizeHint());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(label->pos(), QPoint(224, 27));
        QCOMPARE(label->size(), label->sizeHint());
    }

    void tabOrderIsInputButtonList() {
        // nextInFocusChain follows the order in which Tab moves focus.
        QCOMPARE(edit->nextInFocusChain(), button);
        QCOMPARE(button->nextInFocusChain(), list);
    }

    void clickShowsOneLinePerWord_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("all kinds in order")
            << "12 abc true false" << QStringList{"12", "abc", u"истина"_s, u"ложь"_s};
        QTest::newRow("empty line") << "" << QStringList{};
        QTest::newRow("only spaces") << "     " << QStringList{};
        QTest::newRow("outer and double spaces")
            << "  12 abc true  $1F " << QStringList{"12", "abc", u"истина"_s, "31"};
        // Leading zeros are dropped (007 gives 7), $FF and xbad give 255 and 2989, and -0 gives 0.
        // 2147483648, one past the largest 32-bit int, is kept as written.
        QTest::newRow("values, not typed forms")
            << "007 $FF xbad -0 2147483648" << QStringList{"7", "255", "2989", "0", "2147483648"};
        // U+FEFF neither splits nor is stripped: it stays on its word, and a lone one forms a word
        // of its own.
        QTest::newRow("byte-order mark starting words")
            << u"1 \uFEFF7 a \uFEFF b x \uFEFFfalse"_s
            << QStringList{"1", u"\uFEFF7"_s, "a", u"\uFEFF"_s, "b", "x", u"\uFEFFfalse"_s};
        QTest::newRow("zero-width, bidi and combining marks")
            << u"\u200Btrue\u200D \u202Eabc\u202C \u200F5 e\u0301 \u2066x\u2069"_s
            << QStringList{u"\u200Btrue\u200D"_s, u"\u202Eabc\u202C"_s, u"\u200F5"_s, u"e\u0301"_s,
                           u"\u2066x\u2069"_s};
        QTest::newRow("astral characters and no-break space")
            << u"😀 𝟙𝟚 a\u00A0b \U0010FFFF"_s
            << QStringList{u"😀"_s, u"𝟙𝟚"_s, u"a\u00A0b"_s, u"\U0010FFFF"_s};
        QTest::newRow("cyrillic and punctuation")
            << u"Привет, мир! «ОК» — 5;"_s
            << QStringList{u"Привет,"_s, u"мир!"_s, u"«ОК»"_s, u"—"_s, "5;"};
    }
    void clickShowsOneLinePerWord() {
        QFETCH(QString, typed);
        QFETCH(QStringList, lines);
        typeText(edit, typed);
        // This is checked before the click so that a typing failure is not mistaken for a wrong
        // list.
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
    void keyOnFocusedButtonPressesOK() {
        QFETCH(int, key);
        QTest::keyClicks(edit, "true 1");
        // Per the focus chain, Tab moves focus from the box to the button.
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key(key));
        verifyListState({u"истина"_s, "1"});
    }

    void listStateHasNoWayBack() {
        QTest::keyClicks(edit, "1 2 3");
        QTest::mouseClick(button, Qt::LeftButton);
        verifyListState({"1", "2", "3"});

        // Keys go to whatever holds focus. The repeated Return after Tab and Backtab also reaches
        // the widget that focus moved to.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Tab,
                                  Qt::Key_Backtab, Qt::Key_Return})
            QTest::keyClick(QApplication::focusWidget(), key);
        button->click();
        // animateClick releases the button later on a timer, which is why the wait below is needed
        // before the final check.
        button->animateClick();
        emit button->clicked(); // as a script or test harness would
        QTest::mouseClick(button, Qt::LeftButton);

        // What accessibility tools see of the hidden controls offers nothing.
        QAccessibleInterface* pressable = QAccessible::queryAccessibleInterface(button);
        QVERIFY(pressable->actionInterface()->actionNames().isEmpty());
        pressable->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QAccessibleInterface* editable = QAccessible::queryAccessibleInterface(edit);
        QVERIFY(editable->state().disabled);
        QVERIFY(editable->state().readOnly);
        // Five characters is the whole of "1 2 3". The list check below shows the replacement
        // changed nothing.
        editable->editableTextInterface()->replaceText(0, 5, QStringLiteral("9 9"));

        // An animated click holds the button down until it clicks.
        QVERIFY(QTest::qWaitFor([this] { return !button->isDown(); }));
        verifyListState({"1", "2", "3"});
    }

    void dragOffTheButtonCancelsTheClick() {
        QTest::keyClicks(edit, "1");
        QTest::mousePress(button, Qt::LeftButton);
        // (-20, -20) relative to the button lies outside it, and a release outside a button does
        // not click it.
        QTest::mouseMove(button, QPoint(-20, -20));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-20, -20));
        verifyInputState();
    }

    void firstNavigationKeyMovesFromTheFirstRow_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row");
        QTest::newRow("Down") << int(Qt::Key_Down) << 1;
        QTest::newRow("End") << int(Qt::Key_End) << 9;
        // -1: the last row wholly on the first page, whatever the rows' height.
        QTest::newRow("PgDn") << int(Qt::Key_PageDown) << -1;
    }
    void firstNavigationKeyMovesFromTheFirstRow() {
        QFETCH(int, key);
        QFETCH(int, row);
        // Ten words give rows 0 to 9, so End lands on row 9.
        QTest::keyClicks(edit, "0 1 2 3 4 5 6 7 8 9");
        QTest::mouseClick(button, Qt::LeftButton);
        // Entered at its first row, chosen as a list's focus row is.
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(0)});
        // The loop finds the last row whose bottom is above pageEnd. For example, with 20-pixel
        // rows from top 0 and a 100-pixel viewport, row 4 has bottom 99 and passes, while row 5
        // has bottom 119 and stops the loop, giving 4.
        if (row == -1) {
            const int pageEnd =
                list->visualItemRect(list->item(0)).top() + list->viewport()->height();
            row = 0;
            while (row + 1 < list->count() &&
                   list->visualItemRect(list->item(row + 1)).bottom() < pageEnd)
                ++row;
            // More than one row per page keeps PgDn distinguishable from Down.
            QVERIFY(row > 1);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(list->currentRow(), row);
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(row)});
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
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!form->isVisible());
        // Exactly one Close event reached the form, so it was closed once.
        QCOMPARE(closes, 1);
        QVERIFY(QApplication::quitOnLastWindowClosed());
    }

    void copyKeyCopiesTheCurrentRow() {
        typeText(edit, u"12 мир 😀"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        // Clearing first keeps text left on the clipboard from passing the check.
        QApplication::clipboard()->clear();
        // Down moves from the first row, "12", to "мир".
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), u"мир"_s);
    }

    // The window is sizeable, but never smaller than its controls need.
    void windowKeepsItsControls() {
        // Qt clamps a resize to the minimum size, so the request comes back as 647 by 201.
        form->resize(200, 80);
        QCOMPARE(form->size(), QSize(647, 201));
        for (const QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(form->rect().contains(control->geometry()), qPrintable(control->objectName()));
        // A larger size is kept as asked, so 900 by 400 is within any maximum.
        form->resize(900, 400);
        QCOMPARE(form->size(), QSize(900, 400));
    }

    void showListReleasesEveryElementOnce() {
        int releases = 0;
        // Assigning a fresh list destroys any list ElemList held before.
        ElemList = std::make_unique<TaList>();
        for (const char* line : {"a", "b", "c"})
            ElemList->Add(new TCountedElem(line, releases));
        form->ShowList();
        QCOMPARE(releases, 3);
        verifyListState({"a", "b", "c"});
    }
};

// QTEST_MAIN supplies main, which creates the application and runs every slot. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(FormStatesTest)
#include "tst_formstates.moc"
