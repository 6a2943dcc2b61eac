// The app-wide scroll behaviour: lists and grids scroll when dragged with the mouse or by touch,
// and with no other pointer kind (stylus, trackpad, unknown devices).
#pragma once

#include <QInputDevice>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QAbstractScrollArea;

namespace app {

class MyCustomScrollBehavior : public QObject {
    Q_OBJECT
public:
    // The pointer kinds that may drag a list, in this order.
    static const QList<QInputDevice::DeviceType>& dragDevices();
    static bool dragDeviceAllowed(const QInputDevice* device);

    // Lets area scroll by dragging with the allowed devices; the behaviour lives as long as area.
    static void apply(QAbstractScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MyCustomScrollBehavior(QAbstractScrollArea* area);
    void watch(QObject* object);

    QPointer<QAbstractScrollArea> area_;
    bool pressed_ = false;
    bool dragging_ = false;
    QPoint pressPos_;
    QPoint startScroll_;
};

} // namespace app
