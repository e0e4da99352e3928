#pragma once

// The least height, from leastHeight up, in which a line of lineHeight pixels,
// as the style centres it in a row, holds ink that reaches these rows of
// pixels (counted from the line's top; empty for none). Where the room left
// is odd, styles put its spare pixel above the line or below it, so each side
// is given the room the ink needs on the other side as well.

#include <QRect>

int RowHeightHolding(const QRect& ink, int lineHeight, int leastHeight);
