#include "RowHeight.h"

#include <QtMath>

#include <algorithm>
#include <utility>

namespace {

constexpr int mostPhases = 8;

bool inside(const QRect& ink, int top, int end) {
    return ink.isEmpty() || (ink.top() >= top && ink.bottom() + 1 <= end);
}

// The least height, from leastHeight and the line's up, that gives its
// line this many logical pixels of room above it and below it.
int heightWithRoom(int above, int below, int lineHeight, int leastHeight) {
    return std::max(leastHeight, lineHeight + 2 * std::max({0, above, below}));
}

// At a whole ratio, or where no few phases repeat, the logical pixels of
// room the ink needs above the line and below it. Where no few phases
// repeat, the line's top falls at any fraction, which moves the glyphs by up
// to one device row, and the clip rounds each edge of the row by up to half
// a device row.
std::pair<int, int> roomNeeded(const QRect& ink, int lineHeight, qreal ratio, bool anyPhase) {
    if (ink.isEmpty())
        return {0, 0};
    const qreal aboveSlack = anyPhase ? 1.5 : 0;
    const qreal belowSlack = anyPhase ? 2 : 0;
    return {qCeil((aboveSlack - ink.top()) / ratio),
            qCeil((ink.bottom() + 1 + belowSlack) / ratio) - lineHeight};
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
    if (phases <= 1) {
        const auto [above, below] = roomNeeded(inkAtPhase[0], lineHeight, ratio, phases == 0);
        return height >= heightWithRoom(above, below, lineHeight, 0);
    }
    // In 1/phases of a device pixel: a logical pixel's size.
    const int pixel = qRound(ratio * phases);
    for (const int room : {(height - lineHeight) / 2, (height - lineHeight + 1) / 2})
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
    return true;
}

int RowHeightHolding(const QList<QRect>& inkAtPhase, int lineHeight, int leastHeight, qreal ratio) {
    const int phases = DevicePhases(ratio);
    if (phases <= 1) {
        const auto [above, below] = roomNeeded(inkAtPhase[0], lineHeight, ratio, phases == 0);
        return heightWithRoom(above, below, lineHeight, leastHeight);
    }
    // No height holds less than the ink at phase 0 needs, the glyphs at the
    // other phases up to a device row lower and the clip's edges rounded by
    // up to half a device row.
    const QRect& ink = inkAtPhase[0];
    int height = ink.isEmpty() ? std::max(leastHeight, lineHeight)
                               : heightWithRoom(qCeil((-1 - ink.top()) / ratio),
                                                qCeil((ink.bottom() - 1.5) / ratio) - lineHeight,
                                                lineHeight, leastHeight);
    while (!RowHolds(inkAtPhase, lineHeight, height, ratio))
        ++height;
    return height;
}
