#pragma once

// Calls back when the application's font changes, as the desktop's does. The
// application is told whether or not its event loop runs yet; its widgets
// only once it does.

#include <QObject>

#include <functional>

class ApplicationFontWatcher : public QObject {
public:
    ApplicationFontWatcher(QObject* parent, std::function<void()> onChange);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> onFontChange;
};
