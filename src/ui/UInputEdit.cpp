#include "UInputEdit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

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

} // namespace

TInputEdit::TInputEdit(QWidget* parent) : QLineEdit(parent) {}

void TInputEdit::insertWhole(const QString& text) {
    QString whole = text;
    for (QChar& unit : whole)
        if (isLineBreak(unit))
            unit = u' ';
    beginUndoStep();
    const qsizetype room = maxLength() - (this->text().size() - selectedText().size());
    const bool cut = whole.size() > room;
    if (cut) {
        qsizetype kept = std::max<qsizetype>(room, 0);
        if (kept > 0 && whole[kept - 1].isHighSurrogate())
            --kept;
        whole.truncate(kept);
    }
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
    if (isLostByteOrderMark(*event)) {
        insert(QString(byteOrderMark));
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// Qt's own menu, whose Paste goes through insertWhole like the key does.
void TInputEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    const QString pasteText = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction* action : menu->actions()) {
        if (action->text().section(u'\t', 0, 0) == pasteText) {
            disconnect(action, nullptr, this, nullptr);
            connect(action, &QAction::triggered, this,
                    [this] { pasteFrom(QClipboard::Clipboard); });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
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
