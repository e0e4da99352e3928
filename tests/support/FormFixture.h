#pragma once

// What the window's widget tests share: the window shown and active, its
// controls, and the ways a user puts text in.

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

// Counts the events of one type that reach the objects it watches.
class EventCounter : public QObject {
public:
    EventCounter(QEvent::Type counted, int& counter) : type(counted), count(counter) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type)
            ++count;
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type;
    int& count;
};

// The real window, driven as a user would: by its controls, found by name.
class FormFixture : public QObject {
protected:
    std::unique_ptr<TFormMain> form;
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* button = nullptr;
    QListWidget* list = nullptr;
    QLabel* cutNotice = nullptr;

    // QTest::keyClicks takes Latin-1 only; this types any text, a key for each
    // character, astral ones included.
    static void typeText(QWidget* widget, const QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype units = text[i].isHighSurrogate() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, units),
                                Qt::NoModifier);
            i += units - 1;
        }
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
        QVERIFY(!cutNotice->isVisible());
        QCOMPARE(listLines(), lines);
        // Focus on a hidden control would let Enter or Space reach it.
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name),
                 QStringLiteral(u"Список"));
    }

    // Pastes text into the input box with the keyboard, as a user does.
    void paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }

    // The input box's context menu, opened from the keyboard.
    QMenu* openContextMenu() const {
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                    edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit, &menuEvent);
        return shownMenu();
    }

    static QMenu* shownMenu() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
                return menu;
        return nullptr;
    }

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

    void openForm() {
        form = std::make_unique<TFormMain>();
        label = form->findChild<QLabel*>("LabelPrompt");
        edit = form->findChild<QLineEdit*>("EditInput");
        button = form->findChild<QPushButton*>("ButtonOK");
        list = form->findChild<QListWidget*>("ListBoxOut");
        cutNotice = form->findChild<QLabel*>("LabelCutNotice");
        QVERIFY(label && edit && button && list && cutNotice);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void closeForm() { form.reset(); }
};
