#include "ui/widgets/focus_ring.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QWidget>

namespace app {

namespace {
// Marks the control that a clicked, then disabled, control handed its focus to.
constexpr char kFocusPassedByClick[] = "focusPassedByClick";

bool isKeyboardReason(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason || reason == Qt::PopupFocusReason;
}
} // namespace

void FocusRing::focusIn(QWidget* control, const QFocusEvent* event) {
    const bool passedByClick = control->property(kFocusPassedByClick).toBool();
    control->setProperty(kFocusPassedByClick, QVariant());
    keyboard_ = !passedByClick && isKeyboardReason(event->reason());
}

void FocusRing::focusOut(const QWidget* control, const QFocusEvent* event) {
    // A focused control that gets disabled ("スライドスタート" once pressed) hands its focus to
    // the next one as if Tab had been pressed; after a click that must not light the ring there.
    const Qt::FocusReason reason = event->reason();
    if (!control->isEnabled() && !keyboard_ &&
        (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
        if (QWidget* next = QApplication::focusWidget())
            next->setProperty(kFocusPassedByClick, true);
    }
    keyboard_ = false;
}

bool FocusRing::shows(const QWidget* control) const {
    return control->hasFocus() && keyboard_;
}

void FocusRing::paint(QPainter& painter, const QRectF& outline, qreal radius) {
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 0xB0), 3));
    painter.drawRoundedRect(outline.adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
    painter.setPen(QPen(QColor(255, 255, 255, 0xE0), 1.5));
    painter.drawRoundedRect(outline.adjusted(3.5, 3.5, -3.5, -3.5), radius, radius);
    painter.restore();
}

} // namespace app
