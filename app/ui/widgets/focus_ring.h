// FocusRing: the keyboard focus ring that the app's custom-drawn controls share: when it shows
// (the keyboard brought the focus, never a click) and how it is drawn.
#pragma once

#include <QRectF>

class QFocusEvent;
class QPainter;
class QWidget;

namespace app {

class FocusRing {
public:
    // Call from the control's focusInEvent and focusOutEvent.
    void focusIn(QWidget* control, const QFocusEvent* event);
    void focusOut(const QWidget* control, const QFocusEvent* event);

    // Whether control, which owns this ring, draws it now.
    bool shows(const QWidget* control) const;

    // Draws the ring just inside outline, a rounded rectangle of the given corner radius (a
    // circle when the radius is half its side): a dark line with a light one inside it, visible
    // on every face colour.
    static void paint(QPainter& painter, const QRectF& outline, qreal radius);

private:
    bool keyboard_ = false;
};

} // namespace app
