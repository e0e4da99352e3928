#include "UFormMain.h"

#include "interpret/UInterpret.h"

#include <QApplication>
#include <QFontDatabase>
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
// would send Qt through a costly fallback search at start-up.
QFont pixelFont(const QString& family, int pixelHeight) {
    QFont font = QApplication::font();
    if (QFontDatabase::hasFamily(family))
        font.setFamily(family);
    font.setPixelSize(pixelHeight);
    return font;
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
    setBackgroundRole(QPalette::Button);
    setPrompt(LabelPrompt->text());
    move(outerPosition);
    EditInput->setFocus();

    connect(ButtonOK, &QPushButton::clicked, this, &TFormMain::ButtonOKClick);
}

void TFormMain::ButtonOKClick() {
    ParseLine(EditInput->text().toStdString());
    ShowList();
}

void TFormMain::ShowList() {
    setPrompt(QStringLiteral(u"Список:"));
    EditInput->hide();
    ButtonOK->hide();
    ListBoxOut->show();
    ListBoxOut->setFocus();

    // Each element is released once shown; its successor is taken first.
    TElem* elem = ElemList->First();
    while (elem != nullptr) {
        const std::string line = elem->ToStr();
        ListBoxOut->addItem(QString::fromStdString(line));
        TElem* next = elem->GetNext();
        delete elem;
        elem = next;
    }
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

// The frame is known only once the window manager has framed the mapped window.
bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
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
