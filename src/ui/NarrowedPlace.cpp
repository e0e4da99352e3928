#include "NarrowedPlace.h"

#include <QtMath>

#include <algorithm>

QRect NarrowedPlace(const QRect& layoutPlace, int layoutWidth, int clientWidth, int leastWidth,
                    int margin) {
    if (clientWidth >= layoutWidth)
        return layoutPlace;
    const double scale = double(clientWidth) / layoutWidth;
    const int width = std::min({layoutPlace.width(), clientWidth,
                                std::max(leastWidth, qRound(layoutPlace.width() * scale))});
    // The left edge rounded, not the centre: a rounded centre less half an
    // odd width stands half a pixel right of it.
    const double centre = (layoutPlace.x() + layoutPlace.width() / 2.0) * scale;
    const int room = std::min(margin, (clientWidth - width) / 2);
    const int left = std::clamp(qRound(centre - width / 2.0), room, clientWidth - width - room);
    return {left, layoutPlace.y(), width, layoutPlace.height()};
}
