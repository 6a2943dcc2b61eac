// FocusRing: the keyboard focus ring that the app's custom-drawn controls share: when it shows
// (the keyboard brought the focus, never a click) and how it is drawn.
#pragma once

#include <QObject>
#include <QRectF>

class QPainter;
class QWidget;

namespace app {

class FocusRing : public QObject {
public:
    // Watches control's focus from now on (and goes with it).
    explicit FocusRing(QWidget* control);

    // Whether the control draws its ring now.
    bool shows() const;

    // Draws the ring just inside outline, a rounded rectangle of the given corner radius (a
    // circle when the radius is half its side): a dark line with a light one inside it, visible
    // on every face colour.
    static void paint(QPainter& painter, const QRectF& outline, qreal radius);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* control_;
    bool keyboard_ = false;
};

} // namespace app
