#include "platform/photo_view.h"

#include <QFileInfo>
#include <QPainter>

namespace platform {

PhotoView::PhotoView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

PhotoView::~PhotoView() {
    // Nobody will look at the photo on its way: let the workers skip it if they have not begun.
    cancelRequest();
}

void PhotoView::setPlacement(Placement placement) {
    if (placement_ == placement)
        return;
    placement_ = placement;
    update();
}

void PhotoView::setSource(const ImageSource& source) {
    if (source == source_) {
        if (showing_ == Showing::Photo)
            pipeline().cached(source_, box()); // checks the file again off the UI thread
        else if (!isPending())
            refresh(); // it may be readable by now
        return;
    }
    source_ = source;
    setAccessibleName(source.isNull() ? QString() : QFileInfo(source.name).fileName());
    // Until the new photo is decoded the view is empty: the previous photo must not stand in.
    release();
    update();
    refresh();
}

ImageSource PhotoView::source() const {
    return source_;
}

void PhotoView::setErrorImage(const ImageSource& source) {
    if (source == errorSource_)
        return;
    errorSource_ = source;
    if (showing_ == Showing::Error || (!isPending() && showing_ == Showing::Nothing)) {
        release();
        update();
        refresh();
    }
}

bool PhotoView::isShowingImage() const {
    return !image_.isNull();
}

bool PhotoView::isShowingError() const {
    return showing_ == Showing::Error && !image_.isNull();
}

QSize PhotoView::box() const {
    const qreal ratio = devicePixelRatioF();
    return QSize(qRound(width() * ratio), qRound(height() * ratio));
}

ImagePipeline& PhotoView::pipeline() {
    auto& current = ImagePipeline::instance();
    if (pipeline_ != &current) {
        disconnect(sourceChanged_);
        pipeline_ = &current;
        ticket_ = 0;
        sourceChanged_ = connect(&current, &ImagePipeline::sourceChanged, this,
                                 [this](const ImageSource& changed) {
                                     if (changed == source_ && isVisible())
                                         requestImage(source_, false);
                                 });
    }
    return current;
}

void PhotoView::refresh() {
    if (source_.isNull() || !isVisible() || box().isEmpty())
        return;
    const QImage image = pipeline().cached(source_, box());
    if (!image.isNull()) {
        cancelRequest();
        showImage(image, Showing::Photo);
        return;
    }
    requestImage(source_, false);
}

void PhotoView::requestImage(const ImageSource& source, bool isError) {
    cancelRequest();
    auto& images = pipeline();
    ticket_ = images.request(source, box(), this,
                             [this, isError](const QImage& image) { decoded(image, isError); });
}

void PhotoView::decoded(const QImage& image, bool isError) {
    ticket_ = 0;
    if (!image.isNull()) {
        showImage(image, isError ? Showing::Error : Showing::Photo);
        return;
    }
    if (!isError && !errorSource_.isNull()) {
        const QImage error = pipeline().cached(errorSource_, box());
        if (error.isNull())
            requestImage(errorSource_, true);
        else
            showImage(error, Showing::Error);
        return;
    }
    image_ = QImage();
    showing_ = Showing::Nothing;
    update();
}

void PhotoView::showImage(const QImage& image, Showing showing) {
    image_ = image;
    imageRatio_ = devicePixelRatioF();
    showing_ = showing;
    update();
    emit imageShown();
}

void PhotoView::cancelRequest() {
    if (ticket_ && pipeline_)
        pipeline_->cancel(ticket_);
    ticket_ = 0;
}

void PhotoView::release() {
    cancelRequest();
    image_ = QImage();
    showing_ = Showing::Nothing;
}

void PhotoView::paintEvent(QPaintEvent*) {
    if (image_.isNull())
        return;
    QSizeF size = QSizeF(image_.size()) / imageRatio_;
    // Between a shrink of the view and the decode at the new size the image may be too large.
    bool scaled = false;
    if (size.width() > width() || size.height() > height()) {
        size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
        scaled = true;
    }
    QPointF at(0, 0);
    if (placement_ == Placement::Centered)
        at = QPointF((width() - size.width()) / 2, (height() - size.height()) / 2);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scaled);
    painter.drawImage(QRectF(at, size), image_);
}

void PhotoView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (source_.isNull() || !isVisible())
        return;
    // Keep what is on show until the decode for the new size is there.
    const QImage image = pipeline().cached(source_, box());
    if (!image.isNull())
        showImage(image, Showing::Photo);
    else if (!box().isEmpty())
        requestImage(source_, false);
}

void PhotoView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (image_.isNull() && !isPending())
        refresh();
}

void PhotoView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    release();
}

} // namespace platform
