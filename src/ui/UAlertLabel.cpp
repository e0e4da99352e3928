/*
 * Makes each TAlertLabel present itself to accessibility tools with the AlertMessage role, named
 * by its text, through a factory that the first label built installs.
 */
#include "UAlertLabel.h"

#include <QAccessibleWidget>

namespace {

class AlertLabelAccessible : public QAccessibleWidget {
public:
    explicit AlertLabelAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* alertLabelAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(TAlertLabel::staticMetaObject.className()))
        return new AlertLabelAccessible(static_cast<TAlertLabel*>(object));
    return nullptr;
}

} // namespace

TAlertLabel::TAlertLabel(QWidget* parent) : QLabel(parent) {
    // A static's initialiser runs once, so building many labels installs the factory only once.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(alertLabelAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}
