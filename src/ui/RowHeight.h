#pragma once

// How tall a row must be to hold its ink, from the rows of pixels the ink
// reaches (counted from the top of the row's line; empty for none).

#include <QRect>

// The least height, from leastHeight up, in which a line of lineHeight pixels,
// as the style centres it in a row, holds ink that reaches these rows of
// pixels. Where the room left is odd, styles put its spare pixel above the
// line or below it, so each side is given the room the ink needs on the other
// side as well.
int RowHeightHolding(const QRect& ink, int lineHeight, int leastHeight);

// The rows of logical pixels, from the line's top, that must lie inside a row
// for ink reaching these rows of device pixels (drawn with the line's top at
// the top of device row 0) to be drawn whole at this device pixel ratio,
// wherever the row stands. At a whole ratio every logical row covers whole
// device rows. At a fractional one, the line's top falls at a fraction of a
// device pixel that moves the glyphs by up to one device row, and the style's
// clip rounds each edge of the row to the nearest device row: the ink is
// given that much room.
QRect LogicalInkRows(const QRect& deviceRows, qreal ratio);
