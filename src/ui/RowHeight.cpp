#include "RowHeight.h"

#include <QtMath>

#include <algorithm>

int RowHeightHolding(const QRect& ink, int lineHeight, int leastHeight) {
    const int above = ink.isEmpty() ? 0 : std::max(0, -ink.top());
    const int below = ink.isEmpty() ? 0 : std::max(0, ink.bottom() + 1 - lineHeight);
    return std::max(leastHeight, lineHeight + 2 * std::max(above, below));
}

QRect LogicalInkRows(const QRect& deviceRows, qreal ratio) {
    if (deviceRows.isEmpty())
        return {};
    // Device rows from the top one down to below the bottom one.
    qreal top = deviceRows.top();
    qreal end = deviceRows.bottom() + 1;
    if (ratio != qFloor(ratio)) {
        top -= 1.5;
        end += 2;
    }
    const int first = qFloor(top / ratio);
    return QRect(0, first, 1, qCeil(end / ratio) - first);
}
