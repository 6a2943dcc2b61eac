// How assistive technology sees a widget whose class alone does not say it: a plain widget that
// stands for the window, an in-window dialog or a photo takes a role; a class with parts of its
// own to show (the navigator, the photo grid) takes an interface of its own.
#pragma once

#include <QAccessible>
#include <QWidget>

namespace platform {

// Exposes widget with role. Call it first, before the widget is named or shown: assistive
// technology keeps the interface it was first handed for a widget, and naming a widget already
// hands one out when a screen reader is listening.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// Makes make(object) the interface of every widget of the class named className, as its
// meta-object names it ("app::PhotoGrid"). A class's constructor registers it; registering the
// same class again changes nothing.
using AccessibleMaker = QAccessibleInterface* (*)(QObject* object);
void registerAccessible(const char* className, AccessibleMaker make);

} // namespace platform
