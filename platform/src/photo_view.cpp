/*
 * Shows an ImageSlot's image at the widget's own size and device pixel ratio. Show and resize
 * events ask the slot for that size, a hide releases the image and any pending decode, and
 * paintEvent draws whatever the slot holds, placed as placement_ says.
 */
#include "platform/photo_view.h"

#include <QFileInfo>
#include <QPainter>

namespace platform {

PhotoView::PhotoView(ImagePipeline& pipeline, QWidget* parent)
    : QWidget(parent), slot_(pipeline, this, [this](ImageSlot::Update update) {
          this->update();
          // A shown error image also counts as shown; only a failed photo emits nothing, though it
          // still repaints.
          if (update != ImageSlot::Update::PhotoFailed)
              emit imageShown();
      }) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PhotoView::setPlacement(Placement placement) {
    if (placement_ == placement)
        return;
    placement_ = placement;
    update();
}

void PhotoView::setSource(const ImageSource& source) {
    // An unchanged source is only refreshed, and refresh asks again only when the slot has a size.
    if (!slot_.setSource(source)) {
        slot_.refresh();
        return;
    }
    setAccessibleName(source.isNull() ? emptyName_ : QFileInfo(source.name).fileName());
    update();
    showSource();
}

void PhotoView::setEmptyName(const QString& name) {
    emptyName_ = name;
    if (slot_.source().isNull())
        setAccessibleName(name);
}

void PhotoView::setErrorImage(const ImageSource& source) {
    slot_.setErrorImage(source);
    update();
}

void PhotoView::showSource() {
    // A hidden widget asks for nothing; showEvent asks once it appears.
    if (isVisible())
        slot_.show(size(), devicePixelRatioF());
}

void PhotoView::paintEvent(QPaintEvent*) {
    if (!slot_.isShowingImage())
        return;
    QPainter painter(this);
    slot_.paint(painter, rect(), placement_);
}

void PhotoView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // What is on show stays until the decode for the new size is there.
    showSource();
}

void PhotoView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    showSource();
}

void PhotoView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    slot_.release();
}

} // namespace platform
