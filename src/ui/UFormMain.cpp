#include "UFormMain.h"

#include "UAccessibility.h"
#include "Utf8Text.h"
#include "interpret/UInterpret.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMargins>
#include <QRawFont>
#include <QScreen>
#include <QSet>
#include <QShortcut>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QToolTip>
#include <QWindow>
#include <QtMath>

#include <algorithm>
#include <limits>

namespace {

const QPoint outerPosition(282, 209);
const QSize outerSize(663, 240);
constexpr int listItemHeight = 13;

// The height at which a row draws the whole of its text: the layout's 13 px
// where the line and the ink of every glyph (a deep descender, marks stacked
// above a letter, a taller fallback font for another script) fit in them as
// the style centres the line, and otherwise the least height that does.
int rowHeight(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(std::numeric_limits<int>::max() / 4);
    layout.endLayout();
    const int lineHeight = qRound(line.height());
    QRectF ink;
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QRawFont glyphs = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i)
            ink |= glyphs.boundingRect(indexes[i]).translated(positions[i]);
    }
    const int above = std::max(0, qCeil(-ink.top()));
    const int below = std::max(0, qCeil(ink.bottom()) - lineHeight);
    int height = listItemHeight;
    while ((height - lineHeight) / 2 < above ||
           height - lineHeight - (height - lineHeight) / 2 < below)
        ++height;
    return height;
}

} // namespace

// List rows all of one height, the list laying out rows of one size fast:
// rowHeight() of every distinct character (grapheme cluster) of their texts
// together. A line's extent is that of its highest and deepest glyphs, and
// marks stack only within their cluster, so each needs laying out once. A row
// too long for the box shows its whole text as a tooltip.
class ListRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void fitRows(const QStringList& texts, const QFont& font) {
        QSet<QStringView> clusters;
        for (const QString& text : texts) {
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
            qsizetype start = 0;
            for (qsizetype end = finder.toNextBoundary(); end != -1;
                 end = finder.toNextBoundary()) {
                clusters.insert(QStringView(text).sliced(start, end - start));
                start = end;
            }
        }
        QString distinct;
        for (const QStringView cluster : clusters)
            distinct.append(cluster).append(u' ');
        height = rowHeight(distinct, font);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height};
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem row = option;
        initStyleOption(&row, index);
        const QRect textArea = view->style()
                                   ->subElementRect(QStyle::SE_ItemViewItemText, &row, view)
                                   .intersected(view->viewport()->rect());
        if (row.fontMetrics.horizontalAdvance(row.text) + 2 * textMargin(view) <=
            textArea.width()) {
            QToolTip::hideText();
            return false;
        }
        QToolTip::showText(event->globalPos(), row.text, view->viewport(), option.rect);
        return true;
    }

private:
    int height = listItemHeight;

    static int textMargin(const QWidget* view) {
        return view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    }
};

namespace {

// A font given by its character height in pixels. Where the family is missing
// the application's default font stands in: asking for the missing family
// would send Qt through a costly fallback search at start-up. The list of
// families is read, not hasFamily(), which resolves aliases through
// fontconfig's substitution rules at a cost of millions of instructions.
QFont pixelFont(const QString& family, int pixelHeight) {
    QFont font = QApplication::font();
    if (QFontDatabase::families().contains(family))
        font.setFamily(family);
    font.setPixelSize(pixelHeight);
    return font;
}

// The stored position where a window of this outer size fits the screen's
// free area there; otherwise the least move that makes it fit, keeping the
// top-left corner on the screen where the window is larger than the screen.
QPoint fittedPosition(QSize outer) {
    const QScreen* screen = QGuiApplication::screenAt(outerPosition);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return outerPosition;
    const QRect free = screen->availableGeometry();
    const auto fit = [](int at, int length, int first, int last) {
        return std::max(first, std::min(at, last - length + 1));
    };
    return {fit(outerPosition.x(), outer.width(), free.left(), free.right()),
            fit(outerPosition.y(), outer.height(), free.top(), free.bottom())};
}

} // namespace

TFormMain::TFormMain(QWidget* parent) : QWidget(parent) {
    InstallAccessibleInterfaces();
    // Designer forms hold fonts in points only; these heights are in pixels.
    // The form's font goes first so that the controls built from the layout
    // inherit it.
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    setupUi(this);
    LabelPrompt->setFont(pixelFont(QStringLiteral("Myriad Pro"), 32));
    EditInput->setFont(pixelFont(QStringLiteral("Myriad Pro"), 27));
    ListBoxOut->setItemDelegate(rows = new ListRows(ListBoxOut));
    setBackgroundRole(QPalette::Button);
    // The window's texts are Russian whatever the desktop's language: a
    // right-to-left desktop must not mirror it, nor draw a row's minus sign
    // after its number.
    setLayoutDirection(Qt::LeftToRight);
    setPrompt(LabelPrompt->text());
    layoutClientSize = size();
    move(fittedPosition(size()));
    EditInput->setFocus();

    // Single shot: one line per run, however the click comes.
    connect(ButtonOK, &QPushButton::clicked, this, &TFormMain::ButtonOKClick,
            Qt::SingleShotConnection);
    connect(EditInput, &TInputEdit::cutWhole, this, [this] { showCutNotice(true); });
    // Queued: the box must finish its own change before the line is mended.
    connect(
        EditInput, &QLineEdit::inputRejected, this, [this] { keepLineWhole(true); },
        Qt::QueuedConnection);
    connect(
        EditInput, &QLineEdit::textChanged, this, [this] { keepLineWhole(false); },
        Qt::QueuedConnection);
    // A row's text can be copied, whole, as the list box itself offers no copy.
    connect(new QShortcut(QKeySequence::Copy, ListBoxOut, nullptr, nullptr, Qt::WidgetShortcut),
            &QShortcut::activated, this, [this] {
                if (const QListWidgetItem* row = ListBoxOut->currentItem())
                    QGuiApplication::clipboard()->setText(row->text());
            });
}

void TFormMain::ButtonOKClick() {
    // A paste cut in this same turn of the event loop has not been mended yet.
    removeSplitHalf();
    ParseLine(ToUtf8(EditInput->text()));
    ShowList();
}

void TFormMain::ShowList() {
    setPrompt(QStringLiteral(u"Список:"));
    EditInput->hide();
    ButtonOK->hide();
    LabelCutNotice->hide();
    // Hidden controls still answer accessibility tools: disabled, the button
    // offers no action; read-only, the box is shown as taking no text.
    EditInput->setEnabled(false);
    EditInput->setReadOnly(true);
    ButtonOK->setEnabled(false);
    ListBoxOut->show();
    ListBoxOut->setFocus();

    // Each element is released once shown; its successor is taken first.
    QStringList lines;
    TElem* elem = ElemList->First();
    while (elem != nullptr) {
        lines.append(FromUtf8(elem->ToStr()));
        ListBoxOut->addItem(lines.back());
        TElem* next = elem->GetNext();
        delete elem;
        elem = next;
    }
    // Before the list lays its rows out, which it does once back in the event loop.
    rows->fitRows(lines, ListBoxOut->font());
    // The list is entered at its first row, selected as the focus row of any
    // list is, so that a screen reader names it as the one chosen.
    if (ListBoxOut->count() > 0)
        ListBoxOut->setCurrentRow(0);
}

// The box holds at most maxLength() UTF-16 units and cuts a longer insertion
// there, which may split a character in two; the lone half is taken out
// again, and the user is told that the line was cut.
void TFormMain::keepLineWhole(bool inputWasRejected) {
    if (!EditInput->isEnabled())
        return;
    if (removeSplitHalf() || inputWasRejected)
        showCutNotice(inputWasRejected);
    else if (EditInput->text().size() < lengthWhenCut)
        LabelCutNotice->hide(); // undone, or shortened: nothing is cut any more
}

bool TFormMain::removeSplitHalf() {
    const QString text = EditInput->text();
    // An insertion is cut where it ends, at the cursor; a replaced text at its end.
    for (const qsizetype at : {qsizetype(EditInput->cursorPosition()) - 1, text.size() - 1}) {
        const bool splitHalf = at >= 0 && at < text.size() && text[at].isHighSurrogate() &&
                               (at + 1 == text.size() || !text[at + 1].isLowSurrogate());
        if (splitHalf) {
            EditInput->setSelection(int(at), 1);
            EditInput->del();
            return true;
        }
    }
    return false;
}

void TFormMain::showCutNotice(bool announceAgain) {
    lengthWhenCut = EditInput->text().size();
    if (LabelCutNotice->isVisible() && !announceAgain)
        return;
    LabelCutNotice->setText(
        QStringLiteral(u"Строка обрезана: в поле помещается не больше %1 знаков.")
            .arg(EditInput->maxLength()));
    // Appearing is what makes a screen reader read an alert out.
    LabelCutNotice->hide();
    LabelCutNotice->show();
}

// The label sizes itself to its caption and keeps its left and top.
void TFormMain::setPrompt(const QString& text) {
    LabelPrompt->setText(text);
    LabelPrompt->adjustSize();
}

// The desktop's quit key, and Ctrl+Q also where the platform's theme names
// none (as on Windows), close the window. Taken as a key that no control
// uses, not as a shortcut: a shortcut needs an active window, which no
// window manager makes where there is none (a plain X server, a kiosk).
void TFormMain::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Quit) ||
        QKeySequence(event->keyCombination()) == QKeySequence(Qt::CTRL | Qt::Key_Q)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous() && windowHandle() != nullptr)
        windowHandle()->installEventFilter(this);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    // The frame is known only once the window manager has framed the mapped
    // window, which may be after the window was first drawn; every expose,
    // move or resize until then may bring it.
    const QEvent::Type type = event->type();
    if (watched == windowHandle() &&
        (type == QEvent::Expose || type == QEvent::Move || type == QEvent::Resize) &&
        !windowHandle()->frameMargins().isNull()) {
        windowHandle()->removeEventFilter(this);
        fitOuterSizeToFrame(windowHandle()->frameMargins());
    }
    return QWidget::eventFilter(watched, event);
}

// The layout gives the outer size; the client size assumes a nominal frame
// until the window manager reports the real one. A frame thicker than the
// layout allows for (a client-side title bar, say) never cuts a control nor
// the layout's margins around them: the window then grows by what is missing.
void TFormMain::fitOuterSizeToFrame(const QMargins& frame) {
    const QSize client = outerSize.shrunkBy(frame).expandedTo(layoutClientSize);
    resize(client);
    move(fittedPosition(client.grownBy(frame)));
}
