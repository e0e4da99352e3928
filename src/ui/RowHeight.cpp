#include "RowHeight.h"

#include <algorithm>

int RowHeightHolding(const QRect& ink, int lineHeight, int leastHeight) {
    const int above = ink.isEmpty() ? 0 : std::max(0, -ink.top());
    const int below = ink.isEmpty() ? 0 : std::max(0, ink.bottom() + 1 - lineHeight);
    return std::max(leastHeight, lineHeight + 2 * std::max(above, below));
}
