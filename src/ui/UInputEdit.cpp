#include "UInputEdit.h"

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

constexpr QChar byteOrderMark(0xFEFF);
constexpr quint32 byteOrderMarkKeysym = 0x1000000 | 0xFEFF;

// Qt's X11 and Wayland keyboards decode a key's text from UTF-8 in a way that
// drops U+FEFF, so the key for it arrives with no text at all.
bool isLostByteOrderMark(const QKeyEvent& key) {
    return key.text().isEmpty() && key.nativeVirtualKey() == byteOrderMarkKeysym;
}

bool isLineBreak(QChar unit) {
    return unit == u'\n' || unit == u'\r' || unit == QChar(0x2028) || unit == QChar(0x2029);
}

// How much of text ends at a whole character, as its reader sees one (a
// grapheme cluster: a letter with its marks, a flag, a joined emoji), when
// no more than room units fit.
qsizetype wholeCharactersWithin(const QString& text, qsizetype room) {
    if (room >= text.size())
        return text.size();
    if (room <= 0)
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(room);
    return finder.isAtBoundary() ? room : std::max<qsizetype>(finder.toPreviousBoundary(), 0);
}

} // namespace

TInputEdit::TInputEdit(QWidget* parent) : QLineEdit(parent) {
    // Qt cuts what is typed at maxLength() and says so only by this signal.
    connect(this, &QLineEdit::inputRejected, this, [this] { typedWasCut = true; });
}

void TInputEdit::insertWhole(const QString& text) {
    QString whole = text;
    for (QChar& unit : whole)
        if (isLineBreak(unit))
            unit = u' ';
    beginUndoStep();
    const qsizetype room = maxLength() - (this->text().size() - selectedText().size());
    const bool cut = whole.size() > room;
    whole.truncate(wholeCharactersWithin(whole, room));
    insert(whole);
    if (cut)
        emit cutWhole();
}

// Qt closes an undo step where the cursor moves, so that what is typed next
// is undone apart; a move there and back keeps the cursor and selection.
void TInputEdit::beginUndoStep() {
    const int cursor = cursorPosition();
    const int start = selectionStart();
    const int length = int(selectedText().size());
    if (text().isEmpty())
        return;
    setCursorPosition(cursor == 0 ? 1 : 0);
    if (length == 0)
        setCursorPosition(cursor);
    else if (cursor == start)
        setSelection(start + length, -length);
    else
        setSelection(start, length);
}

// Qt's undo and redo change the text without telling accessibility tools, so
// a screen reader would stay silent: the change goes out as any edit's does,
// the text taken out and the text put in.
void TInputEdit::undoOrRedo(bool redo) {
    const QString before = text();
    if (redo)
        QLineEdit::redo();
    else
        QLineEdit::undo();
    const QString after = text();
    if (after == before)
        return;
    qsizetype start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start])
        ++start;
    qsizetype end = 0;
    while (end < before.size() - start && end < after.size() - start &&
           before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    QAccessibleTextUpdateEvent change(this, int(start),
                                      before.mid(start, before.size() - start - end),
                                      after.mid(start, after.size() - start - end));
    QAccessible::updateAccessibility(&change);
}

void TInputEdit::pasteFrom(QClipboard::Mode mode) {
    if (!isReadOnly())
        insertWhole(QGuiApplication::clipboard()->text(mode));
}

void TInputEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        // As Qt does: on X11, Ctrl+Shift+Insert pastes the selection.
        const bool selection = QGuiApplication::platformName() == QLatin1String("xcb") &&
                               event->key() == Qt::Key_Insert &&
                               event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
        pasteFrom(selection ? QClipboard::Selection : QClipboard::Clipboard);
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        if (!isReadOnly())
            undoOrRedo(event->matches(QKeySequence::Redo));
        event->accept();
        return;
    }
    // The menu key of every Linux desktop, beside the Menu key Qt knows.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        const QPoint at = cursorRect().center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, at, mapToGlobal(at));
        contextMenuEvent(&menuEvent);
        event->accept();
        return;
    }
    if (isLostByteOrderMark(*event)) {
        insert(QString(byteOrderMark));
        event->accept();
        return;
    }
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    typeWhole(event->text(), start, [this, event] { QLineEdit::keyPressEvent(event); });
}

void TInputEdit::inputMethodEvent(QInputMethodEvent* event) {
    const int start =
        (hasSelectedText() ? selectionStart() : cursorPosition()) + event->replacementStart();
    typeWhole(event->commitString(), start, [this, event] { QLineEdit::inputMethodEvent(event); });
}

// What Qt kept of a typed text cut at the limit ends at the cursor; a part of
// a character there is taken out again, and the cut is told.
void TInputEdit::typeWhole(const QString& typed, int start, const std::function<void()>& type) {
    typedWasCut = false;
    type();
    if (!typedWasCut)
        return;
    typedWasCut = false;
    const qsizetype kept = cursorPosition() - start;
    if (kept > 0 && kept <= typed.size()) {
        const qsizetype whole = wholeCharactersWithin(typed, kept);
        if (whole < kept) {
            setSelection(start + int(whole), int(kept - whole));
            del();
        }
    }
    emit cutWhole();
}

// Qt's own menu, whose Paste, Undo and Redo go where the keys go. Opened
// from the keyboard, it starts at its first item, which a screen reader then
// speaks as the menu appears.
void TInputEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The last menu stays until the next one opens: while a screen reader
    // listens, Qt holds the key that closed it until the accessibility
    // registry answers, and leaks that key if the menu is gone by then.
    delete lastMenu;
    QMenu* menu = createStandardContextMenu();
    lastMenu = menu;
    rewire(menu, "edit-paste", "&Paste", [this] { pasteFrom(QClipboard::Clipboard); });
    rewire(menu, "edit-undo", "&Undo", [this] { undoOrRedo(false); });
    rewire(menu, "edit-redo", "&Redo", [this] { undoOrRedo(true); });
    menu->popup(event->globalPos());
    if (event->reason() == QContextMenuEvent::Keyboard) {
        for (QAction* action : menu->actions()) {
            if (action->isEnabled() && !action->isSeparator()) {
                menu->setActiveAction(action);
                break;
            }
        }
    }
}

// Qt names the menu's actions; Qt 6.4 does not yet, and there its catalogue's
// text is all that tells them apart.
void TInputEdit::rewire(QMenu* menu, const char* name, const char* text,
                        const std::function<void()>& handler) {
    const QList<QAction*> actions = menu->actions();
    const bool named = std::any_of(actions.begin(), actions.end(), [](const QAction* action) {
        return !action->objectName().isEmpty();
    });
    const QString translated = QCoreApplication::translate("QLineEdit", text);
    for (QAction* action : actions) {
        if (named ? action->objectName() == QLatin1String(name)
                  : action->text().section(u'\t', 0, 0) == translated) {
            disconnect(action, nullptr, this, nullptr);
            connect(action, &QAction::triggered, this, handler);
        }
    }
}

void TInputEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        pasteFrom(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

// Text dragged from elsewhere arrives like a paste; the box's own text moved
// within it is left to Qt.
void TInputEdit::dropEvent(QDropEvent* event) {
    if (event->source() == this || isReadOnly() || !event->mimeData()->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    deselect();
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    insertWhole(event->mimeData()->text());
    event->acceptProposedAction();
    setFocus(Qt::MouseFocusReason);
}
