#include "RowHeight.h"

#include <QtMath>

#include <algorithm>

namespace {

constexpr int mostPhases = 8;

bool inside(const QRect& ink, int top, int end) {
    return ink.isEmpty() || (ink.top() >= top && ink.bottom() + 1 <= end);
}

// Where no few phases repeat: the line's top falls at any fraction, which
// moves the glyphs by up to one device row, and the clip rounds each edge of
// the row by up to half a device row.
bool holdsAnywhere(const QRect& ink, int lineHeight, int height, int room, qreal ratio) {
    if (ink.isEmpty())
        return true;
    const int above = qCeil((1.5 - ink.top()) / ratio);
    const int below = qCeil((ink.bottom() + 3) / ratio) - lineHeight;
    return room >= above && height - room - lineHeight >= below;
}

} // namespace

int DevicePhases(qreal ratio) {
    for (int phases = 1; phases <= mostPhases; ++phases)
        if (qAbs(ratio * phases - qRound(ratio * phases)) < 1e-9)
            return phases;
    return 0;
}

bool RowHolds(const QList<QRect>& inkAtPhase, int lineHeight, int height, qreal ratio) {
    if (height < lineHeight)
        return false;
    const int phases = DevicePhases(ratio);
    // In 1/phases of a device pixel: a logical pixel's size, and the row's.
    const int pixel = qRound(ratio * std::max(phases, 1));
    for (const int room : {(height - lineHeight) / 2, (height - lineHeight + 1) / 2}) {
        if (phases == 0) {
            if (!holdsAnywhere(inkAtPhase[0], lineHeight, height, room, ratio))
                return false;
            continue;
        }
        for (int phase = 0; phase < phases; ++phase) {
            // The row's top at this phase of device row 0, its line room
            // logical pixels below; the clip rounds each of the row's edges
            // to the nearest device row, halves up.
            const int lineTop = phase + pixel * room;
            const int clipTop = 2 * phase >= phases ? 1 : 0;
            const int clipEnd = (2 * (phase + pixel * height) + phases) / (2 * phases);
            const int lineRow = lineTop / phases;
            if (!inside(inkAtPhase[lineTop % phases].translated(0, lineRow), clipTop, clipEnd))
                return false;
        }
    }
    return true;
}

int RowHeightHolding(const QList<QRect>& inkAtPhase, int lineHeight, int leastHeight, qreal ratio) {
    int height = std::max(leastHeight, lineHeight);
    while (!RowHolds(inkAtPhase, lineHeight, height, ratio))
        ++height;
    return height;
}
