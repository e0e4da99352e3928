#pragma once

// A label that screen readers announce when it appears: accessibility tools
// present it as an alert, named by its text.

#include <QLabel>

class TAlertLabel : public QLabel {
    Q_OBJECT

public:
    explicit TAlertLabel(QWidget* parent = nullptr);
};
