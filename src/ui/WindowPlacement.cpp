/*
 * Places the window and sizes its client area from its stored place, the layout, the frame and the
 * screen's free area.
 */
#include "WindowPlacement.h"

#include <algorithm>

WindowPlacement PlaceWindow(const QRect& storedOuter, const QSize& layoutClient,
                            int narrowestClientWidth, const QMargins& frame,
                            const QRect& freeArea) {
    QSize client =
        frame.isNull() ? layoutClient : storedOuter.size().shrunkBy(frame).expandedTo(layoutClient);
    const int freeClientWidth = freeArea.width() - frame.left() - frame.right();
    // With a client width of 647 and a narrowest of 400, a free width of 500 gives 500, and a free
    // width of 300 gives 400.
    client.setWidth(std::max(std::min(client.width(), freeClientWidth),
                             std::min(client.width(), narrowestClientWidth)));
    const QSize outer = client.grownBy(frame);
    const auto fit = [](int at, int length, int first, int last) {
        // Here right() and bottom() are inclusive, hence the +1; the max with first keeps the
        // top-left corner on screen when the window is larger than the free area.
        return std::max(first, std::min(at, last - length + 1));
    };
    return {{fit(storedOuter.x(), outer.width(), freeArea.left(), freeArea.right()),
             fit(storedOuter.y(), outer.height(), freeArea.top(), freeArea.bottom())},
            client};
}
