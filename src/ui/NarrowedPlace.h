#pragma once

// Where a control stands in a client area narrower than the layout's, so that
// the window fits a small screen. Its centre moves in proportion to the
// client's width, to the nearest pixel whether its width is odd or even, and
// so does its width, but never below leastWidth nor above its layout width or
// the client's; it stays inside the client area, margin clear of either edge
// where its width leaves room for both. Its top and height are the layout's.
// Where the client area is as wide as the layout's or wider, the layout's
// place stands.

#include <QRect>

QRect NarrowedPlace(const QRect& layoutPlace, int layoutWidth, int clientWidth, int leastWidth,
                    int margin);
