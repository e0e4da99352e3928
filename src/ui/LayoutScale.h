#pragma once

// How much the layout grows with the desktop's text. The layout was made for
// a desktop whose general font is 10 pt; a larger one grows every place, size
// and font of it in proportion, so that a reader who asked for larger text
// gets it with nothing cut. A smaller one leaves the layout as it is. GNOME's
// text scaling factor, which Qt does not apply to the font it reads, counts
// as a factor on that font.

#include <QRect>

class QFont;

qreal LayoutScale(const QFont& generalFont, qreal logicalDpi, qreal textScalingFactor);

int Scaled(int length, qreal scale);
QPoint Scaled(const QPoint& point, qreal scale);
QRect Scaled(const QRect& place, qreal scale);
