/*
 * Gives a widget an accessibility role by storing it in a dynamic property; a factory, installed
 * once, answers any widget carrying that property with a QAccessibleWidget of that role and
 * returns nullptr for all other objects.
 */
#include "platform/accessible_role.h"

#include <QAccessibleWidget>

namespace platform {

namespace {

constexpr const char* kRoleProperty = "platformAccessibleRole";

QAccessibleInterface* widgetWithRole(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object),
                                 static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
    // A function-local static initialiser, so the factory is installed on the first call only.
    static const bool installed = [] {
        QAccessible::installFactory(&widgetWithRole);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(kRoleProperty, static_cast<int>(role));
}

} // namespace platform
