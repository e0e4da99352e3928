#pragma once

// The box's and the list's frames where the style would draw none at their
// places in the layout. Breeze draws a box's frame only where the box is at
// least as high as its font's line and two frame widths, and frames no list
// placed by hand, outside a layout, unless the list asks for it.

#include <QRect>

class QLineEdit;
class QListWidget;

// The box's place: the layout's where the style frames it at that height;
// otherwise as high as the style asks, grown upward, so that the notice and
// the button below keep their places and their distance to it.
QRect FramedBoxPlace(const QRect& layoutPlace, bool framedThere, int askedHeight);

// Whether the style draws the box's frame at the given height.
bool StyleFramesBox(const QLineEdit& box, int height);

// The box's place where its style frames it, from the place the layout gives
// it, in the box's font as it is.
QRect FramedPlace(const QLineEdit& box, const QRect& layoutPlace);

// Asks the style to frame the list where it stands.
void FrameList(QListWidget& list);
