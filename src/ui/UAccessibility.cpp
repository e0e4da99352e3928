/*
 * Gives Qt's accessibility layer its own interfaces for three of the window's classes, chosen by a
 * factory that matches the class name Qt asks about and returns null for any other. The notice
 * label is a notification named by its text, and the form is a window. The input box answers the
 * text and editable-text interfaces itself: every offset is first held inside the text, boundary
 * pieces are found by stepping a QTextBoundaryFinder one position at a time, and edits select
 * their span before deleting or inserting. InstallAccessibleInterfaces registers the factory once,
 * however often it is called.
 */
#include "UAccessibility.h"

#include "UFormMain.h"
#include "UInputEdit.h"
#include "UNoticeLabel.h"

#include <QAccessibleWidget>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace {

// Named by the label's text; every other kind of text is QAccessibleWidget's.
class NotificationLabelAccessible : public QAccessibleWidget {
public:
    explicit NotificationLabelAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::Notification) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

using Span = std::pair<int, int>;

class InputEditAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface {
public:
    explicit InputEditAccessible(TInputEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText) {}

    // The object has three bases, and each static_cast yields the pointer of the base asked for,
    // which under multiple inheritance differs from this; that is how tools reach the text and
    // editing calls.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return edit()->text();
        return QAccessibleWidget::text(kind);
    }

    // The value is set by replacing the whole text, so the read-only check in replaceText holds
    // here too.
    void setText(QAccessible::Text kind, const QString& text) override {
        if (kind == QAccessible::Value)
            replaceText(0, characterCount(), text);
        else
            QAccessibleWidget::setText(kind, text);
    }

    // Editable and read-only always mirror the box's own read-only flag; its text is selectable
    // either way.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = edit()->isReadOnly();
        state.editable = !edit()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    // Text.

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // The box has at most one selection; any other index, or no selected text, reports the
        // empty span 0 to 0.
        if (selectionIndex == 0 && edit()->hasSelectedText()) {
            *startOffset = edit()->selectionStart();
            *endOffset = edit()->selectionEnd();
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    // A second selection cannot exist, so adding one replaces the current selection.
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0)
            return;
        const auto [start, end] = clamped(startOffset, endOffset);
        edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override {
        // One offset clamped as a span of itself, which holds it within 0 to the length.
        edit()->setCursorPosition(clamped(position, position).first);
    }
    QString text(int startOffset, int endOffset) const override {
        const auto [start, end] = clamped(startOffset, endOffset);
        return edit()->text().mid(start, end - start);
    }
    int characterCount() const override { return int(edit()->text().size()); }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override {
        return spanText(spanAt(at(offset), boundary), startOffset, endOffset);
    }
    // The piece before is found from the character just before the start of the piece holding
    // offset; at the text's start it is the empty span at 0.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override {
        const int start = spanAt(at(offset), boundary).first;
        const Span before = start > 0 ? spanAt(start - 1, boundary) : Span(0, 0);
        return spanText(before, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override {
        // The piece after begins where the one holding offset ends; at the text's end it is the
        // empty span at the length.
        const int end = spanAt(at(offset), boundary).second;
        const int length = characterCount();
        const Span after = end < length ? spanAt(end, boundary) : Span(length, length);
        return spanText(after, startOffset, endOffset);
    }

    // The box has no formatting: one run of no attributes covers the text.
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // Qt places the cursor rectangle 5 pixels left of the caret; every other
    // offset stands as far from the caret as the text's own layout says.
    QRect characterRect(int offset) const override {
        const QString text = edit()->text();
        // Only an offset that has a character gets a rectangle; the end of the text has none.
        if (offset < 0 || offset >= text.size())
            return {};
        QTextLayout layout(text, edit()->font());
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const QRect caret = edit()->caretRect();
        // Worked through: with the caret at x 20 in the box, the caret at 30 in the layout and the
        // character running from 10 to 18, x is 20 + 5 - 20 = 5 and the width is 8. The min and
        // abs keep the width positive where a character ends left of where it begins.
        const qreal caretX = line.cursorToX(edit()->cursorPosition());
        const qreal left = line.cursorToX(offset);
        const qreal right = line.cursorToX(offset + 1);
        const int x = caret.x() + 5 + qRound(std::min(left, right) - caretX);
        const QRect local(x, caret.y(), std::max(1, qRound(std::abs(right - left))),
                          caret.height() - 1);
        return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = edit()->mapFromGlobal(point);
        // Returns -1 for a point outside the box, whatever lies under it.
        return edit()->rect().contains(local) ? edit()->cursorPositionAt(local) : -1;
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        // The end is made the cursor first and then the start, so the line edit scrolls the end
        // into view and then the start, and the caret is left at the start.
        edit()->setCursorPosition(clamped(endIndex, endIndex).first);
        edit()->setCursorPosition(clamped(startIndex, startIndex).first);
    }

    // Editable text: nothing changes a read-only box.

    void deleteText(int startOffset, int endOffset) override {
        if (edit()->isReadOnly())
            return;
        const auto [start, end] = clamped(startOffset, endOffset);
        edit()->setSelection(start, end - start);
        // The span is selected first so that del acts on it.
        edit()->del();
    }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        if (edit()->isReadOnly())
            return;
        const auto [start, end] = clamped(startOffset, endOffset);
        edit()->setSelection(start, end - start);
        edit()->insertWhole(text);
    }

private:
    TInputEdit* edit() const { return static_cast<TInputEdit*>(widget()); }

    // The start is held to 0 through the length, and the end to the start through the length, so a
    // span is never reversed: at length 5, (-2, 9) gives (0, 5) and (4, 1) gives the empty (4, 4).
    Span clamped(int startOffset, int endOffset) const {
        const int length = characterCount();
        const int start = std::clamp(startOffset, 0, length);
        return {start, std::clamp(endOffset, start, length)};
    }

    // An offset as assistive tools give it: -2 for the caret, and anything
    // outside the text held to its ends.
    int at(int offset) const {
        return offset == -2 ? cursorPosition() : std::clamp(offset, 0, characterCount());
    }

    QString spanText(Span span, int* startOffset, int* endOffset) const {
        *startOffset = span.first;
        *endOffset = span.second;
        return text(span.first, span.second);
    }

    // The piece of the given kind that holds offset: from the start of the one
    // that holds it to the start of the next, as the AT-SPI start-boundary
    // kinds have it; at the very end, the last word or sentence, and no
    // character. A single line is its own line and paragraph.
    Span spanAt(int offset, QAccessible::TextBoundaryType boundary) const {
        const QString text = edit()->text();
        const int length = int(text.size());
        QTextBoundaryFinder::BoundaryType kind;
        switch (boundary) {
        case QAccessible::CharBoundary:
            if (offset >= length)
                return {length, length}; // no character after the last
            kind = QTextBoundaryFinder::Grapheme;
            break;
        case QAccessible::WordBoundary:
            kind = QTextBoundaryFinder::Word;
            break;
        case QAccessible::SentenceBoundary:
            kind = QTextBoundaryFinder::Sentence;
            break;
        default:
            return {0, length};
        }
        // An empty text returns before the finder is built, so the start below, length - 1 at
        // most, never falls below zero.
        if (length == 0)
            return {0, 0};
        QTextBoundaryFinder finder(kind, text);
        // Piece starts: for words, where a word begins; for the other kinds,
        // every boundary. Position 0 always starts a piece.
        const auto startsPiece = [&](int position) {
            finder.setPosition(position);
            return kind != QTextBoundaryFinder::Word ||
                   finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem);
        };
        // Steps back from offset, or from the last character where offset is the end, to a
        // boundary that starts a piece; the end is then sought from one past it, so a piece is
        // never empty. In "ab cd" by words, offset 2 steps back to 0 and forward past 2, which
        // only ends a word, to 3, giving "ab "; offset 5 gives "cd".
        int start = std::min(offset, length - 1);
        while (start > 0 && !(isBoundary(finder, start) && startsPiece(start)))
            --start;
        int end = start + 1;
        while (end < length && !(isBoundary(finder, end) && startsPiece(end)))
            ++end;
        return {start, end};
    }

    static bool isBoundary(QTextBoundaryFinder& finder, int position) {
        finder.setPosition(position);
        return finder.isAtBoundary();
    }
};

// The form is presented with the window role; everything else is QAccessibleWidget's.
class FormWindowAccessible : public QAccessibleWidget {
public:
    explicit FormWindowAccessible(QWidget* form) : QAccessibleWidget(form, QAccessible::Window) {}
};

QAccessibleInterface* ownAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(TNoticeLabel::staticMetaObject.className()))
        return new NotificationLabelAccessible(static_cast<TNoticeLabel*>(object));
    if (className == QLatin1String(TInputEdit::staticMetaObject.className()))
        return new InputEditAccessible(static_cast<TInputEdit*>(object));
    if (className == QLatin1String(TFormMain::staticMetaObject.className()))
        return new FormWindowAccessible(static_cast<TFormMain*>(object));
    return nullptr;
}

} // namespace

void InstallAccessibleInterfaces() {
    // A static's initialiser runs once and thread-safely, so repeated calls install the factory
    // only once.
    static const bool installed = [] {
        QAccessible::installFactory(ownAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}
