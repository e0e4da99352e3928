/*
 * Filters events sent to the application object for ApplicationFontChange and calls the stored
 * callback, letting every event through; the filter is installed on construction.
 */
#include "ApplicationFontWatcher.h"

#include <QCoreApplication>
#include <QEvent>

ApplicationFontWatcher::ApplicationFontWatcher(QObject* parent, std::function<void()> onChange)
    : QObject(parent), onFontChange(std::move(onChange)) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool ApplicationFontWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationFontChange)
        onFontChange();
    return QObject::eventFilter(watched, event);
}
