#include "UFormMain.h"

#include "Utf8Text.h"
#include "interpret/UInterpret.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMargins>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QWindow>

namespace {

const QPoint outerPosition(282, 209);
const QSize outerSize(663, 240);
constexpr int listItemHeight = 13;

// List rows of a fixed height, as the layout gives them, whatever the font.
class FixedHeightRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), listItemHeight};
    }
};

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

constexpr QChar byteOrderMark(0xFEFF);
constexpr quint32 byteOrderMarkKeysym = 0x1000000 | 0xFEFF;

// Qt's X11 and Wayland keyboards decode a key's text from UTF-8 in a way that
// drops U+FEFF, so the key for it arrives with no text at all.
bool isLostByteOrderMark(const QKeyEvent& key) {
    return key.text().isEmpty() && key.nativeVirtualKey() == byteOrderMarkKeysym;
}

} // namespace

TFormMain::TFormMain(QWidget* parent) : QWidget(parent) {
    // Designer forms hold fonts in points only; these heights are in pixels.
    // The form's font goes first so that the controls built from the layout
    // inherit it.
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    setupUi(this);
    LabelPrompt->setFont(pixelFont(QStringLiteral("Myriad Pro"), 32));
    EditInput->setFont(pixelFont(QStringLiteral("Myriad Pro"), 27));
    ListBoxOut->setItemDelegate(new FixedHeightRows(ListBoxOut));
    EditInput->installEventFilter(this);
    setBackgroundRole(QPalette::Button);
    setPrompt(LabelPrompt->text());
    move(outerPosition);
    EditInput->setFocus();

    // Single shot: one line per run, however the click comes.
    connect(ButtonOK, &QPushButton::clicked, this, &TFormMain::ButtonOKClick,
            Qt::SingleShotConnection);
    // Queued: the box must finish its own change before the line is mended.
    connect(
        EditInput, &QLineEdit::inputRejected, this, [this] { keepLineWhole(true); },
        Qt::QueuedConnection);
    connect(
        EditInput, &QLineEdit::textChanged, this, [this] { keepLineWhole(false); },
        Qt::QueuedConnection);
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
    TElem* elem = ElemList->First();
    while (elem != nullptr) {
        const std::string line = elem->ToStr();
        ListBoxOut->addItem(FromUtf8(line));
        TElem* next = elem->GetNext();
        delete elem;
        elem = next;
    }
    // With a current row the first navigation key moves from it, instead of
    // only selecting the first row; the selection stays the user's.
    if (ListBoxOut->count() > 0)
        ListBoxOut->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

// The box holds at most maxLength() UTF-16 units and cuts a longer insertion
// there, which may split a character in two; the lone half is taken out
// again, and the user is told that the line was cut.
void TFormMain::keepLineWhole(bool inputWasRejected) {
    if (!EditInput->isEnabled())
        return;
    if (removeSplitHalf() || inputWasRejected)
        showCutNotice(inputWasRejected);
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

void TFormMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous() && windowHandle() != nullptr)
        windowHandle()->installEventFilter(this);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditInput && event->type() == QEvent::KeyPress &&
        isLostByteOrderMark(*static_cast<QKeyEvent*>(event))) {
        EditInput->insert(QString(byteOrderMark));
        return true;
    }
    // The frame is known only once the window manager has framed the mapped window.
    if (watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        fitOuterSizeToFrame();
    }
    return QWidget::eventFilter(watched, event);
}

// The layout gives the outer size; the client size assumes a nominal frame
// until the window manager reports the real one.
void TFormMain::fitOuterSizeToFrame() {
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull())
        return;
    resize(outerSize.shrunkBy(frame));
    move(outerPosition);
}
