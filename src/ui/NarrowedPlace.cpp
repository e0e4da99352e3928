#include "NarrowedPlace.h"

#include <QtMath>

#include <algorithm>

QRect NarrowedPlace(const QRect& layoutPlace, int layoutWidth, int clientWidth, int leastWidth) {
    if (clientWidth >= layoutWidth)
        return layoutPlace;
    const double scale = double(clientWidth) / layoutWidth;
    const int width = std::min({layoutPlace.width(), clientWidth,
                                std::max(leastWidth, qRound(layoutPlace.width() * scale))});
    const int centre = qRound((layoutPlace.x() + layoutPlace.width() / 2.0) * scale);
    const int left = std::clamp(centre - width / 2, 0, clientWidth - width);
    return {left, layoutPlace.y(), width, layoutPlace.height()};
}
