#pragma once

// Keeps a screen reader on an open menu. A popup menu takes the keyboard,
// and the window system moves the focus from the window to it and back;
// Qt tells every such move of the window's focus as the window being
// activated, which a screen reader follows away from the menu's item it has
// just spoken, and back to the window instead of the control. While a menu
// holds the keyboard those moves are not told; once the focus is back, the
// control that has it is.

#include <QObject>

class QWindow;

class MenuFocusKeeper : public QObject {
    Q_OBJECT

public:
    explicit MenuFocusKeeper(QWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool focusLeftForMenu = false;
};
