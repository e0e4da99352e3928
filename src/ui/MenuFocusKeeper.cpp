#include "MenuFocusKeeper.h"

#include <QAccessible>
#include <QApplication>
#include <QWidget>
#include <QWindow>

MenuFocusKeeper::MenuFocusKeeper(QWindow* window) : QObject(window) {
    window->installEventFilter(this);
}

// A window's own focus events do nothing but tell its active state to
// accessibility tools; the controls' focus is Qt's, apart from them.
bool MenuFocusKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && QApplication::activePopupWidget() != nullptr) {
        focusLeftForMenu = true;
        return true;
    }
    if (event->type() == QEvent::FocusIn && focusLeftForMenu) {
        focusLeftForMenu = false;
        if (QWidget* control = QApplication::focusWidget()) {
            QAccessibleEvent focus(control, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}
