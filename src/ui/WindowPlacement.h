#pragma once

// Where the window stands and how large its client area is. The layout gives
// the window's outer place and size; the client area is that size less the
// frame the platform draws, but never less than the layout's own client area,
// which holds the controls and the margins around them: a frame thicker than
// the layout allows for (a client-side title bar) grows the window instead of
// cutting a control. Before the platform reports a frame, the layout's client
// area stands. Where the screen's free area is narrower than that window, the
// client area narrows until the frame fits, down to the narrowest client the
// controls can be laid out in (NarrowedPlace). The window keeps its stored
// place where it fits the free area, and otherwise moves the least that makes
// it fit, keeping its top-left corner on the screen where it is larger than
// the screen. All in the desktop's logical pixels.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

struct WindowPlacement {
    QPoint outerTopLeft;
    QSize clientSize;
};

WindowPlacement PlaceWindow(const QRect& storedOuter, const QSize& layoutClient,
                            int narrowestClientWidth, const QMargins& frame, const QRect& freeArea);
