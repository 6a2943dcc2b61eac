#include "ui/widgets/overlay_scroll_bar.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <algorithm>

namespace app {

OverlayScrollBarStyle::OverlayScrollBarStyle(QStyle* base) : QProxyStyle(base) {}

void OverlayScrollBarStyle::apply(QAbstractScrollArea* area) {
    // One style for every view, owned by the application: a view's children still use it while
    // the view is torn down.
    static QPointer<OverlayScrollBarStyle> shared;
    if (!shared) {
        shared = new OverlayScrollBarStyle(QStyleFactory::create(QApplication::style()->name()));
        shared->setParent(qApp);
    }
    // The view asks its own style whether the bar overlaps when it lays out its items, the
    // scroll area asks the bar's.
    area->setStyle(shared);
    area->verticalScrollBar()->setStyle(shared);
}

int OverlayScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                       const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent:
    case PM_ScrollView_ScrollBarOverlap:
        return kExtent;
    case PM_ScrollBarSliderMin:
        return 32;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int OverlayScrollBarStyle::styleHint(StyleHint hint, const QStyleOption* option,
                                     const QWidget* widget, QStyleHintReturn* returnData) const {
    // Transient bars fade on a timer of their own; this one stays while there is something to
    // scroll.
    if (hint == SH_ScrollBar_Transient)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect OverlayScrollBarStyle::subControlRect(ComplexControl control,
                                            const QStyleOptionComplex* option,
                                            SubControl subControl, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    // No arrows: the groove is the whole bar and the handle moves along all of it.
    const QRect r = bar->rect;
    const bool vertical = bar->orientation == Qt::Vertical;
    const int length = vertical ? r.height() : r.width();
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    int handle = length;
    if (range > 0)
        handle = int(std::clamp<qint64>(qint64(length) * bar->pageStep / (range + bar->pageStep),
                                        std::min(length, 32), length));
    const int at = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                           length - handle, bar->upsideDown);
    auto along = [&](int from, int size) {
        return vertical ? QRect(r.x(), r.y() + from, r.width(), size)
                        : QRect(r.x() + from, r.y(), size, r.height());
    };
    switch (subControl) {
    case SC_ScrollBarGroove:
        return r;
    case SC_ScrollBarSlider:
        return along(at, handle);
    case SC_ScrollBarSubPage:
        return along(0, at);
    case SC_ScrollBarAddPage:
        return along(at + handle, length - at - handle);
    default:
        return {};
    }
}

void OverlayScrollBarStyle::drawComplexControl(ComplexControl control,
                                               const QStyleOptionComplex* option, QPainter* painter,
                                               const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Only the handle: a rounded, translucent bar over the content, darker while held.
    if (bar->maximum <= bar->minimum)
        return;
    const QRectF handle = QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget))
                              .adjusted(1.5, 1.5, -1.5, -1.5);
    const bool active = (bar->activeSubControls & SC_ScrollBarSlider) &&
                        (bar->state & (State_Sunken | State_MouseOver));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, active ? 0xA0 : 0x70));
    const qreal radius = std::min(handle.width(), handle.height()) / 2;
    painter->drawRoundedRect(handle, radius, radius);
    painter->restore();
}

} // namespace app
