#pragma once

// How tall a row must be to hold its ink. The ink is given in rows of device
// pixels, from the device row the top of the row's line falls in, at each
// phase the device pixel ratio gives: the fractions of a device pixel, j/n,
// that the top of a logical pixel can fall at (n = 1 at a whole ratio, 4 at
// 1.25, 2 at 1.5). A row's top can stand at any of them, and the style clips
// the row to its rectangle rounded to whole device rows. Where the ratio has
// more than eight phases, the ink is given at phase 0 alone, and it is given
// the room the glyphs' shift by up to one device row and the clip's rounding
// can take.

#include <QList>
#include <QRect>

// The phases, n, whole logical pixels fall at at this ratio; 0 for more than eight.
int DevicePhases(qreal ratio);

// Whether a row this high, its line of lineHeight logical pixels centred in
// it as the style centres it (the spare pixel of an odd room above the line
// or below it), draws the whole of this ink wherever it stands.
bool RowHolds(const QList<QRect>& inkAtPhase, int lineHeight, int height, qreal ratio);

// The least height, from leastHeight and the line's up, that holds the ink.
int RowHeightHolding(const QList<QRect>& inkAtPhase, int lineHeight, int leastHeight, qreal ratio);
