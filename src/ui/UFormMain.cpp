#include "UFormMain.h"

#include "CutNotice.h"
#include "ListRows.h"
#include "MenuFocusKeeper.h"
#include "NarrowedPlace.h"
#include "UAccessibility.h"
#include "Utf8Text.h"
#include "WindowPlacement.h"
#include "interpret/UInterpret.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>

namespace {

const QRect storedOuter(282, 209, 663, 240);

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
    layoutClientSize = size();
    labelLayoutTopLeft = LabelPrompt->pos();
    for (QWidget* control :
         {static_cast<QWidget*>(EditInput), static_cast<QWidget*>(ButtonOK),
          static_cast<QWidget*>(ListBoxOut), static_cast<QWidget*>(LabelCutNotice)})
        layoutPlaces.push_back({control, control->geometry()});
    setPrompt(LabelPrompt->text());
    // The first caption is the wider: the controls are laid out no narrower
    // than it, with a margin on either side.
    narrowestClientWidth = LabelPrompt->width() + 2 * narrowestMargin;
    placeForFrame(QMargins());
    EditInput->setFocus();

    // Single shot: one line per run, however the click comes.
    connect(ButtonOK, &QPushButton::clicked, this, &TFormMain::ButtonOKClick,
            Qt::SingleShotConnection);
    connect(EditInput, &TInputEdit::cutWhole, this, &TFormMain::showCutNotice);
    connect(EditInput, &QLineEdit::textChanged, this, &TFormMain::hideCutNoticeOnceShortened);
}

void TFormMain::ButtonOKClick() {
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
        ListBoxOut->addItem(FromUtf8(elem->ToStr()));
        TElem* next = elem->GetNext();
        delete elem;
        elem = next;
    }
    rows->fitRows();
    // The list is entered at its first row, selected as the focus row of any
    // list is, so that a screen reader names it as the one chosen.
    if (ListBoxOut->count() > 0)
        ListBoxOut->setCurrentRow(0);
}

void TFormMain::showCutNotice() {
    lengthWhenCut = EditInput->text().size();
    LabelCutNotice->setText(CutNoticeText(EditInput->text()));
    // Appearing is what makes a screen reader read an alert out, every time.
    LabelCutNotice->hide();
    LabelCutNotice->show();
}

// Undone, or shortened: nothing is cut any more.
void TFormMain::hideCutNoticeOnceShortened() {
    if (EditInput->text().size() < lengthWhenCut)
        LabelCutNotice->hide();
}

// The label sizes itself to its caption and keeps its left and top.
void TFormMain::setPrompt(const QString& text) {
    LabelPrompt->setText(text);
    fitControls();
}

// Narrower than the layout, the controls give up width: the box keeps at
// least a quarter of the window, the button and the label their whole caption
// where the window holds it.
void TFormMain::fitControls() {
    const int layoutWidth = layoutClientSize.width();
    const QRect labelPlace(labelLayoutTopLeft, LabelPrompt->sizeHint());
    LabelPrompt->setGeometry(NarrowedPlace(labelPlace, layoutWidth, width(), labelPlace.width()));
    for (const auto& [control, place] : layoutPlaces) {
        const int least = control == EditInput  ? width() / 4
                          : control == ButtonOK ? place.width()
                                                : 0;
        control->setGeometry(NarrowedPlace(place, layoutWidth, width(), least));
    }
}

void TFormMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitControls();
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
    if (!event->spontaneous() && windowHandle() != nullptr) {
        windowHandle()->installEventFilter(this);
        if (windowHandle()->findChild<MenuFocusKeeper*>() == nullptr)
            new MenuFocusKeeper(windowHandle());
    }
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
        placeForFrame(windowHandle()->frameMargins());
    }
    return QWidget::eventFilter(watched, event);
}

void TFormMain::placeForFrame(const QMargins& frame) {
    const QScreen* screen = QGuiApplication::screenAt(storedOuter.topLeft());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const WindowPlacement place =
        PlaceWindow(storedOuter, layoutClientSize, narrowestClientWidth, frame,
                    screen != nullptr ? screen->availableGeometry() : storedOuter);
    // What the controls need: the layout's size, narrowed only to fit the screen.
    setMinimumSize(std::min(place.clientSize.width(), layoutClientSize.width()),
                   layoutClientSize.height());
    resize(place.clientSize);
    // A hidden window is told of its new size only once shown.
    fitControls();
    move(place.outerTopLeft);
}
