/*
 * Holds one photo for display at a device-pixel size. It takes a decoded image from the pipeline's
 * cache when there is one; otherwise it requests a decode and keeps the ticket until the callback
 * comes back or cancel drops it. state_ records whether a photo is shown or on its way, or whether
 * its decode failed. After a failure the error image is looked up and requested in the same way.
 * Each change of the shown image is reported through updated_.
 */
#include "platform/image_slot.h"

#include <QPainter>

namespace platform {

ImageSlot::ImageSlot(ImagePipeline& pipeline, QObject* context, Updated updated)
    : pipeline_(&pipeline), context_(context), updated_(std::move(updated)) {
    // The file changed or vanished since it was decoded: a slot that shows it asks again.
    sourceChanged_ = QObject::connect(&pipeline, &ImagePipeline::sourceChanged, context,
                                      [this](const ImageSource& changed) {
                                          // Only a slot that has been shown or asked for decodes
                                          // again; an Empty one waits for show.
                                          if (changed == source_ && state_ != State::Empty)
                                              request(source_, false);
                                      });
}

ImageSlot::~ImageSlot() {
    // Disconnected first, so that the lambda capturing this cannot run during or after
    // destruction.
    QObject::disconnect(sourceChanged_);
    // Nobody will look at the photo on its way: the workers skip it if they have not begun.
    cancel();
}

bool ImageSlot::setSource(const ImageSource& source) {
    if (source == source_)
        return false;
    source_ = source;
    // release clears box_, so the next show cannot take the same-box shortcut and looks the new
    // source up.
    release();
    return true;
}

void ImageSlot::setErrorImage(const ImageSource& source) {
    if (source == errorSource_)
        return;
    errorSource_ = source;
    // Only a slot already in the Failed state swaps to the new error image at once; otherwise the
    // image waits for a failure.
    if (state_ != State::Failed)
        return;
    image_ = QImage();
    if (ticket_)
        cancel();
    showError();
}

void ImageSlot::show(QSize size, qreal ratio, ImagePipeline::Need need) {
    // The box is in device pixels: 100×50 at ratio 2 gives 200×100.
    const QSize box(qRound(size.width() * ratio), qRound(size.height() * ratio));
    need_ = need;
    if (source_.isNull() || box.isEmpty() || !pipeline_)
        return;
    // Same box, and already shown or requested: only the priority of a pending decode changes.
    if (box == box_ && state_ != State::Empty) {
        setNeed(need);
        return;
    }
    box_ = box;
    ratio_ = ratio;
    const QImage image = pipeline_->cached(source_, box_);
    if (image.isNull()) {
        request(source_, false);
        return;
    }
    // A cache hit drops any decode still pending, which would otherwise overwrite this image when
    // it arrived.
    cancel();
    image_ = image;
    state_ = State::Photo;
    updated_(Update::PhotoShown);
}

void ImageSlot::setNeed(ImagePipeline::Need need) {
    need_ = need;
    if (ticket_ && pipeline_)
        pipeline_->setNeed(ticket_, need);
}

void ImageSlot::refresh() {
    if (!pipeline_ || source_.isNull() || box_.isEmpty())
        return;
    if (state_ == State::Photo && !isPending())
        pipeline_->cached(source_, box_);
    else if (!isPending())
        request(source_, false);
}

void ImageSlot::release() {
    cancel();
    image_ = QImage();
    state_ = State::Empty;
    box_ = QSize();
}

void ImageSlot::request(const ImageSource& source, bool isError) {
    cancel();
    if (!pipeline_)
        return;
    // Marking the slot Photo before the decode arrives keeps a show at the same box from asking a
    // second time; a Failed slot stays Failed while its error image is requested.
    if (state_ == State::Empty)
        state_ = State::Photo; // asked for: on its way
    ticket_ = pipeline_->request(
        source, box_, context_, [this, isError](const QImage& image) { decoded(image, isError); },
        need_);
}

void ImageSlot::decoded(const QImage& image, bool isError) {
    // The ticket is finished, and zeroing it keeps a later cancel from cancelling it again.
    ticket_ = 0;
    if (isError) {
        image_ = image;
        if (!image.isNull())
            updated_(Update::ErrorShown);
        return;
    }
    if (!image.isNull()) {
        image_ = image;
        state_ = State::Photo;
        updated_(Update::PhotoShown);
        return;
    }
    state_ = State::Failed;
    image_ = QImage();
    updated_(Update::PhotoFailed);
    showError();
}

void ImageSlot::showError() {
    if (errorSource_.isNull() || !pipeline_ || box_.isEmpty())
        return;
    const QImage error = pipeline_->cached(errorSource_, box_);
    if (error.isNull()) {
        request(errorSource_, true);
        return;
    }
    image_ = error;
    updated_(Update::ErrorShown);
}

void ImageSlot::cancel() {
    if (ticket_ && pipeline_)
        pipeline_->cancel(ticket_);
    ticket_ = 0;
}

QRectF ImageSlot::paintRect(const QRectF& area, Placement placement) const {
    if (image_.isNull() || area.isEmpty())
        return {};
    // The logical size is the image size divided by the ratio, and only a larger image is scaled
    // down, keeping its aspect ratio. For example, 400×200 at ratio 2 is 200×100; in a 100×100
    // area that becomes 100×50, placed 25 lower when centered.
    QSizeF size = QSizeF(image_.size()) / ratio_;
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    QPointF at = area.topLeft();
    if (placement == Placement::Centered)
        at += QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
    return {at, size};
}

void ImageSlot::paint(QPainter& painter, const QRectF& area, Placement placement) const {
    const QRectF target = paintRect(area, placement);
    if (target.isEmpty())
        return;
    // Between a shrink of the area and the decode at the new size the image is drawn smaller.
    const bool shrunk = target.width() * ratio_ < image_.width() - 0.5;
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, shrunk);
    painter.drawImage(target, image_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

} // namespace platform
