#include "TCountedElem.h"
#include "UFormMain.h"
#include "interpret/UInterpret.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

// Drives the real window as a user would: by its controls, found by name.
class FormMainTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TFormMain> form;
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* button = nullptr;
    QListWidget* list = nullptr;

    // QTest::keyClicks takes Latin-1 only; this types any text, key by key.
    static void typeText(QWidget* widget, const QString& text) {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }

    QStringList listLines() const {
        QStringList lines;
        for (int row = 0; row < list->count(); ++row)
            lines << list->item(row)->text();
        return lines;
    }

    void verifyInputState() const {
        QCOMPARE(label->text(), QStringLiteral(u"Введите строку:"));
        QVERIFY(edit->isVisible());
        QVERIFY(button->isVisible());
        QVERIFY(!list->isVisible());
    }

    void verifyListState(const QStringList& lines) const {
        QCOMPARE(label->text(), QStringLiteral(u"Список:"));
        QVERIFY(!edit->isVisible());
        QVERIFY(!button->isVisible());
        QVERIFY(list->isVisible());
        QCOMPARE(listLines(), lines);
    }

private slots:
    void init() {
        form = std::make_unique<TFormMain>();
        label = form->findChild<QLabel*>("LabelPrompt");
        edit = form->findChild<QLineEdit*>("EditInput");
        button = form->findChild<QPushButton*>("ButtonOK");
        list = form->findChild<QListWidget*>("ListBoxOut");
        QVERIFY(label && edit && button && list);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() { form.reset(); }

    void opensInInputState() {
        QCOMPARE(form->objectName(), QStringLiteral("FormMain"));
        QCOMPARE(form->windowTitle(), QStringLiteral(u"Задание 3"));
        verifyInputState();
        QVERIFY(edit->text().isEmpty());
        QCOMPARE(edit->maxLength(), 32767);
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(button->text(), QStringLiteral(u"ОК"));
        QCOMPARE(label->buddy(), edit);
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
        QCOMPARE(widget->geometry(), QRect(topLeft, size));
        QCOMPARE(widget->font().pixelSize(), fontPixels);
    }

    void labelSizesToCaptionKeepingTopLeft() {
        QCOMPARE(label->font().pixelSize(), 32);
        QCOMPARE(label->pos(), QPoint(224, 27));
        QCOMPARE(label->size(), label->sizeHint());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(label->pos(), QPoint(224, 27));
        QCOMPARE(label->size(), label->sizeHint());
    }

    void tabOrderIsInputButtonList() {
        QCOMPARE(edit->nextInFocusChain(), button);
        QCOMPARE(button->nextInFocusChain(), list);
    }

    void clickShowsOneLinePerWord_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("all kinds in order")
            << "12 abc true false" << QStringList{"12", "abc", u"истина"_qs, u"ложь"_qs};
        QTest::newRow("empty line") << "" << QStringList{};
        QTest::newRow("only spaces") << "     " << QStringList{};
        QTest::newRow("outer and double spaces")
            << "  12 abc true  $1F " << QStringList{"12", "abc", u"истина"_qs, "31"};
        QTest::newRow("values, not typed forms")
            << "007 $FF xbad -0 2147483648" << QStringList{"7", "255", "2989", "0", "2147483648"};
        QTest::newRow("cyrillic and punctuation")
            << u"Привет, мир! «ОК» — 5;"_qs
            << QStringList{u"Привет,"_qs, u"мир!"_qs, u"«ОК»"_qs, u"—"_qs, "5;"};
    }
    void clickShowsOneLinePerWord() {
        QFETCH(QString, typed);
        QFETCH(QStringList, lines);
        typeText(edit, typed);
        QCOMPARE(edit->text(), typed);
        QTest::mouseClick(button, Qt::LeftButton);
        verifyListState(lines);
        for (int row = 0; row < list->count(); ++row)
            QCOMPARE(list->visualItemRect(list->item(row)).height(), 13);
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
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key(key));
        verifyListState({u"истина"_qs, "1"});
    }

    void listStateHasNoWayBack() {
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(list, Qt::Key_Return);
        QTest::keyClick(list, Qt::Key_Tab);
        verifyListState({});
    }

    void showListReleasesEveryElementOnce() {
        int releases = 0;
        ElemList = std::make_unique<TaList>();
        for (const char* line : {"a", "b", "c"})
            ElemList->Add(new TCountedElem(line, releases));
        form->ShowList();
        QCOMPARE(releases, 3);
        verifyListState({"a", "b", "c"});
    }
};

QTEST_MAIN(FormMainTest)
#include "tst_formmain.moc"
