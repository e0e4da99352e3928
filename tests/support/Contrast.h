#pragma once

// Contrast as WCAG 2.1 measures it, between two colours and of what is drawn.

#include <QColor>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <cmath>

inline double RelativeLuminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

inline double ContrastRatio(const QColor& a, const QColor& b) {
    const double first = RelativeLuminance(a);
    const double second = RelativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The area's most common colour, its background.
inline QColor Background(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    return QColor::fromRgb(
        std::max_element(counts.keyValueBegin(), counts.keyValueEnd(),
                         [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first);
}

// The contrast against the background of what stands out most from it in the
// area: a text's ink, where the area holds one.
inline double InkContrast(const QImage& image, const QRect& area) {
    const QColor background = Background(image, area);
    double most = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            most = std::max(most, ContrastRatio(QColor::fromRgb(image.pixel(x, y)), background));
    return most;
}
