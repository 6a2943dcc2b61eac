#include "util/my_custom_scroll_behavior.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace app {

const QList<QInputDevice::DeviceType>& MyCustomScrollBehavior::dragDevices() {
    static const QList<QInputDevice::DeviceType> devices{QInputDevice::DeviceType::TouchScreen,
                                                         QInputDevice::DeviceType::Mouse};
    return devices;
}

bool MyCustomScrollBehavior::dragDeviceAllowed(const QInputDevice* device) {
    return device && dragDevices().contains(device->type());
}

MyCustomScrollBehavior::MyCustomScrollBehavior(QAbstractScrollArea* area)
    : QObject(area), area_(area) {}

void MyCustomScrollBehavior::apply(QAbstractScrollArea* area) {
    auto* behavior = new MyCustomScrollBehavior(area);
    behavior->watch(area->viewport());
}

void MyCustomScrollBehavior::watch(QObject* object) {
    // A press on a row or cell goes to that child, not to the viewport: the whole tree beneath
    // the viewport is watched, including children added later.
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this);
    for (QObject* child : object->children())
        watch(child);
}

bool MyCustomScrollBehavior::eventFilter(QObject* watched, QEvent* event) {
    // Only mouse events concern the behaviour; the others also arrive while the area is being
    // torn down, when it must not be touched.
    const QEvent::Type type = event->type();
    if (type == QEvent::ChildAdded) {
        watch(static_cast<QChildEvent*>(event)->child());
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    if (!area_)
        return false;
    switch (type) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || !dragDeviceAllowed(e->device()))
            return false;
        pressed_ = true;
        dragging_ = false;
        pressPos_ = e->globalPosition().toPoint();
        startScroll_ =
            QPoint(area_->horizontalScrollBar()->value(), area_->verticalScrollBar()->value());
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!pressed_ || !(e->buttons() & Qt::LeftButton))
            return false;
        const QPoint delta = e->globalPosition().toPoint() - pressPos_;
        if (!dragging_ && delta.manhattanLength() < QApplication::startDragDistance())
            return false;
        if (!dragging_) {
            // From here on it is a drag, not a press on the row it started on.
            if (auto* button = qobject_cast<QAbstractButton*>(watched))
                button->setDown(false);
        }
        dragging_ = true;
        area_->horizontalScrollBar()->setValue(startScroll_.x() - delta.x());
        area_->verticalScrollBar()->setValue(startScroll_.y() - delta.y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const bool wasDragging = dragging_;
        pressed_ = false;
        dragging_ = false;
        // A drag is not a click on the row or cell where it ended.
        return wasDragging;
    }
    default:
        return false;
    }
}

} // namespace app
