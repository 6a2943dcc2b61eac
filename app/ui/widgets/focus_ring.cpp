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

FocusRing::FocusRing(QWidget* control) : QObject(control), control_(control) {
    control->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_ && event->type() == QEvent::FocusIn) {
        const bool passedByClick = control_->property(kFocusPassedByClick).toBool();
        control_->setProperty(kFocusPassedByClick, QVariant());
        keyboard_ = !passedByClick && isKeyboardReason(static_cast<QFocusEvent*>(event)->reason());
    } else if (watched == control_ && event->type() == QEvent::FocusOut) {
        // A focused control that gets disabled ("スライドスタート" once pressed) hands its focus
        // to the next one as if Tab had been pressed; after a click that must not light the ring
        // there.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (!control_->isEnabled() && !keyboard_ &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            if (QWidget* next = QApplication::focusWidget())
                next->setProperty(kFocusPassedByClick, true);
        }
        keyboard_ = false;
    }
    return QObject::eventFilter(watched, event);
}

bool FocusRing::shows() const {
    return control_->hasFocus() && keyboard_;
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
