#include "WindowPlacement.h"

#include <algorithm>

WindowPlacement PlaceWindow(const QRect& storedOuter, const QSize& layoutClient,
                            const QMargins& frame, const QRect& freeArea) {
    const QSize client =
        frame.isNull() ? layoutClient : storedOuter.size().shrunkBy(frame).expandedTo(layoutClient);
    const QSize outer = client.grownBy(frame);
    const auto fit = [](int at, int length, int first, int last) {
        return std::max(first, std::min(at, last - length + 1));
    };
    return {{fit(storedOuter.x(), outer.width(), freeArea.left(), freeArea.right()),
             fit(storedOuter.y(), outer.height(), freeArea.top(), freeArea.bottom())},
            client};
}
