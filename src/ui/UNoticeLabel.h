#pragma once

// A label that screen readers speak when it appears: accessibility tools are
// shown a notification, named by its text (UAccessibility).

#include <QLabel>

class TNoticeLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;
};
