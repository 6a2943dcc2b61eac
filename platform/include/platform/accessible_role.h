// The role assistive technology announces for a plain widget that stands for something a
// widget's class does not say: the window, an in-window dialog, a photo.
#pragma once

#include <QAccessible>
#include <QWidget>

namespace platform {

// Exposes widget with role. Call it first, before the widget is named or shown: assistive
// technology keeps the interface it was first handed for a widget, and naming a widget already
// hands one out when a screen reader is listening.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

} // namespace platform
