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
// The window opens at its stored place where it fits the screen, and moves
// the least that makes it fit where it does not. Ctrl+Q closes it, in either
// state, also where no window manager gives a way to. In the list, Ctrl+C
// copies the current row.

#include "ui_UFormMain.h"

#include <QWidget>

class ListRows;

class TFormMain : public QWidget, private Ui::TFormMain {
    Q_OBJECT

public:
    explicit TFormMain(QWidget* parent = nullptr);

    void ButtonOKClick();
    void ShowList();

    // Sizes the window for the frame the platform draws around it, and
    // places it where it fits.
    void fitOuterSizeToFrame(const QMargins& frame);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setPrompt(const QString& text);
    void keepLineWhole(bool inputWasRejected);
    bool removeSplitHalf();
    void showCutNotice(bool announceAgain);

    ListRows* rows = nullptr;
    // The client size the layout was made for, margins around the controls included.
    QSize layoutClientSize;
    // The box's length when the notice last told of a cut.
    qsizetype lengthWhenCut = 0;
};
