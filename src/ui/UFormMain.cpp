#include "UFormMain.h"

#include "ApplicationFontWatcher.h"
#include "ControlFrames.h"
#include "CutNotice.h"
#include "LayoutScale.h"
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
#include <QtMath>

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
    layoutScale = LayoutScale(QApplication::font(), logicalDpiY(), textScalingFactor);
    // The form's font goes first so that the controls built from the layout
    // inherit it.
    setFont(formFont());
    setupUi(this);
    setControlFonts();
    ListBoxOut->setItemDelegate(rows = new ListRows(ListBoxOut));
    FrameList(*ListBoxOut);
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
    narrowestLayoutWidth =
        (LabelPrompt->width() + 2 * Scaled(narrowestMargin, layoutScale)) / layoutScale;
    placeForFrame(QMargins());
    EditInput->setFocus();

    // Single shot: one line per run, however the click comes.
    connect(ButtonOK, &QPushButton::clicked, this, &TFormMain::ButtonOKClick,
            Qt::SingleShotConnection);
    connect(EditInput, &TInputEdit::cutWhole, this, &TFormMain::showCutNotice);
    connect(EditInput, &QLineEdit::textChanged, this, &TFormMain::hideCutNoticeOnceShortened);
    new ApplicationFontWatcher(this, [this] { rescale(); });
}

void TFormMain::ButtonOKClick() {
    ParseLine(ToUtf8(EditInput->text()));
    ShowList();
}

void TFormMain::ShowList() {
    setPrompt(QStringLiteral(u"Список:"));
    hideRedrawingAround({EditInput, ButtonOK, LabelCutNotice});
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

// At a fractional scale a hidden control's edge may share a screen pixel
// with what lies beyond its place, which a redraw of the place alone can
// leave stale (mutter at 1.5 kept two such lines): a pixel around each place
// is redrawn too.
void TFormMain::hideRedrawingAround(std::initializer_list<QWidget*> controls) {
    QRegion uncovered;
    for (QWidget* control : controls) {
        uncovered += control->geometry().adjusted(-1, -1, 1, 1);
        control->hide();
    }
    update(uncovered);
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

// Designer forms hold fonts in points only; these heights are in pixels.
QFont TFormMain::formFont() const {
    return pixelFont(QStringLiteral("MS Sans Serif"), Scaled(11, layoutScale));
}

void TFormMain::setControlFonts() {
    LabelPrompt->setFont(pixelFont(QStringLiteral("Myriad Pro"), Scaled(32, layoutScale)));
    EditInput->setFont(pixelFont(QStringLiteral("Myriad Pro"), Scaled(27, layoutScale)));
}

void TFormMain::setTextScalingFactor(qreal factor) {
    textScalingFactor = factor;
    rescale();
}

// The layout grown anew from its own places, where the desktop's text changed
// while the window is open.
void TFormMain::rescale() {
    const qreal scale = LayoutScale(QApplication::font(), logicalDpiY(), textScalingFactor);
    if (qFuzzyCompare(scale, layoutScale))
        return;
    layoutScale = scale;
    // The list's rows follow its font themselves.
    setFont(formFont());
    setControlFonts();
    placeForFrame(windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins());
}

// The label sizes itself to its caption and keeps its left and top.
void TFormMain::setPrompt(const QString& text) {
    LabelPrompt->setText(text);
    fitControls();
}

// Narrower than the layout, the controls give up width: the box keeps at
// least a quarter of the window, the button and the label their whole caption
// where the window holds it, each a margin clear of the window's edges.
void TFormMain::fitControls() {
    const int layoutWidth = Scaled(layoutClientSize.width(), layoutScale);
    const int margin = Scaled(narrowestMargin, layoutScale);
    const QRect labelPlace(Scaled(labelLayoutTopLeft, layoutScale), LabelPrompt->sizeHint());
    LabelPrompt->setGeometry(
        NarrowedPlace(labelPlace, layoutWidth, width(), labelPlace.width(), margin));
    for (const auto& [control, layoutPlace] : layoutPlaces) {
        QRect place = Scaled(layoutPlace, layoutScale);
        // In the box's font as it now is, which the desktop's text may have grown.
        if (control == EditInput)
            place = FramedPlace(*EditInput, place);
        const int least = control == EditInput  ? width() / 4
                          : control == ButtonOK ? place.width()
                                                : 0;
        control->setGeometry(NarrowedPlace(place, layoutWidth, width(), least, margin));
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
    const QSize client(Scaled(layoutClientSize.width(), layoutScale),
                       Scaled(layoutClientSize.height(), layoutScale));
    // The stored place with room for the grown client, the frame's share of it
    // as it was.
    const QRect outer(storedOuter.topLeft(), storedOuter.size() - layoutClientSize + client);
    const WindowPlacement place =
        PlaceWindow(outer, client, qCeil(narrowestLayoutWidth * layoutScale), frame,
                    screen != nullptr ? screen->availableGeometry() : outer);
    // What the controls need: the layout's size, narrowed only to fit the screen.
    setMinimumSize(std::min(place.clientSize.width(), client.width()), client.height());
    resize(place.clientSize);
    // A hidden window is told of its new size only once shown.
    fitControls();
    move(place.outerTopLeft);
}
