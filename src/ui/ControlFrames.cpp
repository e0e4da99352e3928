#include "ControlFrames.h"

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyleOptionFrame>

QRect FramedBoxPlace(const QRect& layoutPlace, bool framedThere, int askedHeight) {
    if (framedThere || askedHeight <= layoutPlace.height())
        return layoutPlace;
    QRect place = layoutPlace;
    place.setTop(layoutPlace.bottom() + 1 - askedHeight);
    return place;
}

// The box's panel drawn as the box draws it, on a strip as high as asked:
// with a frame, its edge is of another colour than the box's base. The
// strip is narrow, as the width has no say in it, and drawing is cheap there.
bool StyleFramesBox(const QLineEdit& box, int height) {
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.rect = QRect(0, 0, 2 * height, height);
    option.lineWidth = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QColor base = option.palette.color(QPalette::Base);
    QImage strip(option.rect.size(), QImage::Format_RGB32);
    strip.fill(option.palette.color(QPalette::Window));
    {
        QPainter painter(&strip);
        box.style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, &box);
    }
    for (int x = 0; x < option.lineWidth; ++x)
        if (strip.pixelColor(x, height / 2) != base)
            return true;
    return false;
}

QRect FramedPlace(const QLineEdit& box, const QRect& layoutPlace) {
    return FramedBoxPlace(layoutPlace, StyleFramesBox(box, layoutPlace.height()),
                          box.sizeHint().height());
}

void FrameList(QListWidget& list) {
    // Breeze's own switch, which KDE's programs set for the same reason;
    // other styles frame the list anyway and ignore it.
    list.setProperty("_breeze_force_frame", true);
}
