#include "WindowIcon.h"

QIcon WindowIcon() {
    QIcon icon;
    // Each image is named by its size, which spares reading it to learn it.
    for (const int size : {TYPED_LIST_WINDOW_ICON_SIZES})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}
