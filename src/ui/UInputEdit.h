#pragma once

// The one-line input box. Text that arrives whole (a paste by key, menu or
// middle click, or a drop) has its line breaks made spaces, as the box shows
// them, and is cut to the room left at a whole character, in one edit that
// one undo takes back. Typed text that does not fit is cut at a whole
// character too. cutWhole() reports every such cut. The key for U+FEFF,
// which the X11 and Wayland keyboards hand over with no text, types it.
// Undo and redo tell screen readers what they changed; Shift+F10 opens the
// box's menu as the Menu key does.

#include <QClipboard>
#include <QLineEdit>
#include <QPointer>

#include <functional>

class QMenu;

class TInputEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TInputEdit(QWidget* parent = nullptr);

    // Inserts text at the cursor, in place of any selection, as a paste does.
    void insertWhole(const QString& text);

    // Where the caret stands, for accessibility tools.
    QRect caretRect() const { return cursorRect(); }

signals:
    void cutWhole();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void pasteFrom(QClipboard::Mode mode);
    void undoOrRedo(bool redo);
    void beginUndoStep();
    void rewire(QMenu* menu, const char* name, const char* text,
                const std::function<void()>& handler);
    void typeWhole(const QString& typed, int start, const std::function<void()>& type);

    bool typedWasCut = false;
    QPointer<QMenu> lastMenu;
};
