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

QPoint Scaled(const QPoint& point, qreal scale) {
    return {Scaled(point.x(), scale), Scaled(point.y(), scale)};
}

// Edges scaled, not the size alone, so that controls that meet in the layout
// still meet.
QRect Scaled(const QRect& place, qreal scale) {
    const QPoint topLeft = Scaled(place.topLeft(), scale);
    const QPoint end = Scaled(place.topLeft() + QPoint(place.width(), place.height()), scale);
    return {topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y())};
}
