#include "platform/accessible.h"

#include <QAccessibleWidget>
#include <QHash>

namespace platform {

namespace {

constexpr const char* kRoleProperty = "platformAccessibleRole";

// Filled and read on the UI thread only, where assistive technology asks for interfaces.
QHash<QString, AccessibleMaker>& makers() {
    static QHash<QString, AccessibleMaker> byClass;
    return byClass;
}

QAccessibleInterface* interfaceFor(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(kRoleProperty);
    if (role.isValid())
        return new QAccessibleWidget(static_cast<QWidget*>(object),
                                     static_cast<QAccessible::Role>(role.toInt()));
    const AccessibleMaker make = makers().value(className);
    return make ? make(object) : nullptr;
}

// One factory answers for every role and class registered here.
void installOnce() {
    static const bool installed = [] {
        QAccessible::installFactory(&interfaceFor);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
    installOnce();
    widget->setProperty(kRoleProperty, static_cast<int>(role));
}

void registerAccessible(const char* className, AccessibleMaker make) {
    installOnce();
    makers().insert(QString::fromLatin1(className), make);
}

} // namespace platform
