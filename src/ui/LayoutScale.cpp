#include "LayoutScale.h"

#include <QFont>
#include <QtMath>

#include <algorithm>

namespace {

constexpr qreal layoutPoints = 10;
constexpr qreal pointsPerInch = 72;

} // namespace

qreal LayoutScale(const QFont& generalFont, qreal logicalDpi, qreal textScalingFactor) {
    // A font given in pixels (a user's Xft or style sheet setting) is that
    // many points at the screen's logical resolution.
    const qreal points = generalFont.pointSizeF() > 0
                             ? generalFont.pointSizeF()
                             : generalFont.pixelSize() * pointsPerInch / logicalDpi;
    return std::max(qreal(1), points * textScalingFactor / layoutPoints);
}

int Scaled(int length, qreal scale) {
    return qRound(length * scale);
}

// Edges scaled, not the size alone, so that controls that meet in the layout
// still meet.
QRect Scaled(const QRect& place, qreal scale) {
    const int left = Scaled(place.left(), scale);
    const int top = Scaled(place.top(), scale);
    return {left, top, Scaled(place.left() + place.width(), scale) - left,
            Scaled(place.top() + place.height(), scale) - top};
}
