#pragma once

// The program's one window. It opens in the input state (prompt, input box,
// "ОК"); a click interprets the typed line and switches for good to the list
// state, where every element of the list is shown as one line and released.
// The switch happens once, whatever presses the button.
//
// The layout lives in UFormMain.ui. "ОК" is an auto-default button so that
// Enter presses it while it has the focus; outside a dialog that never makes
// Enter in the input box press it.
//
// Where the desktop's text is larger than the layout's, the whole layout grows
// with it (LayoutScale), also while the window is open.
//
// The window stands where WindowPlacement puts it, and is never made smaller
// than its controls need; on a screen narrower than the layout, the controls
// narrow with it (NarrowedPlace). Ctrl+Q closes it, in either state, also where no
// window manager gives a way to.

#include "ui_UFormMain.h"

#include <QWidget>

#include <initializer_list>
#include <utility>
#include <vector>

class ListRows;

class TFormMain : public QWidget, private Ui::TFormMain {
    Q_OBJECT

public:
    explicit TFormMain(QWidget* parent = nullptr);

    void ButtonOKClick();
    void ShowList();
    // GNOME's text scaling factor, which Qt does not apply to the desktop's font.
    void setTextScalingFactor(qreal factor);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFont formFont() const;
    void setControlFonts();
    void rescale();
    void setPrompt(const QString& text);
    void hideRedrawingAround(std::initializer_list<QWidget*> controls);
    void fitControls();
    void placeForFrame(const QMargins& frame);
    void showCutNotice();
    void hideCutNoticeOnceShortened();

    ListRows* rows = nullptr;
    // The layout's growth with the desktop's text (LayoutScale); the places
    // below are the layout's own, before it.
    qreal layoutScale = 1;
    qreal textScalingFactor = 1;
    // The client size the layout was made for, margins around the controls included.
    QSize layoutClientSize;
    // The controls' places in the layout; the label's size follows its caption.
    QPoint labelLayoutTopLeft;
    std::vector<std::pair<QWidget*, QRect>> layoutPlaces;
    static constexpr int narrowestMargin = 8;
    qreal narrowestLayoutWidth = 0;
    // The box's length when the notice last told of a cut.
    qsizetype lengthWhenCut = 0;
};
