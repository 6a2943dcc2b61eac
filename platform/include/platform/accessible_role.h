// The role assistive technology announces for a plain widget that stands for something a
// widget's class does not say: the window, an in-window dialog, a photo.
#pragma once

#include <QAccessible>
#include <QWidget>

namespace platform {

// Exposes widget with role. Call it before the widget is first shown: assistive technology
// keeps the interface it was first handed for a widget.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

} // namespace platform
