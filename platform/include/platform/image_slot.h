// ImageSlot: one place on screen that shows one photo: its source, the request on its way, the
// error image that stands in for a photo that cannot be read, and where the image is painted.
// PhotoView holds one, and so does every built cell of a photo grid.
#pragma once

#include "platform/image_pipeline.h"
#include "platform/image_source.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <functional>

class QPainter;

namespace platform {

class ImageSlot {
public:
    enum class Placement { Centered, TopLeft };
    // What changed in the slot: the photo is on show, the photo cannot be read (the error image
    // may follow), or the error image is on show.
    enum class Update { PhotoShown, PhotoFailed, ErrorShown };
    using Updated = std::function<void(Update)>;

    // context is the widget the slot paints in: nothing is heard once it is gone.
    ImageSlot(ImagePipeline& pipeline, QObject* context, Updated updated);
    ~ImageSlot();
    ImageSlot(const ImageSlot&) = delete;
    ImageSlot& operator=(const ImageSlot&) = delete;

    // Another source empties the slot (the previous photo must not stand in) and returns true;
    // show() then asks for it.
    bool setSource(const ImageSource& source);
    const ImageSource& source() const { return source_; }
    // Shown instead of a photo that cannot be read (none by default: the place stays empty).
    void setErrorImage(const ImageSource& source);
    const ImageSource& errorImage() const { return errorSource_; }

    // Shows the photo at size logical pixels on a screen of ratio device pixels each: at once
    // when the pipeline has it, else as soon as it is decoded; whatever is on show stays until
    // then. need says what the photo is to the view (the pipeline orders its work by it).
    void show(QSize size, qreal ratio, ImagePipeline::Need need = {});
    void setNeed(ImagePipeline::Need need);
    // The same source set again: a photo on show is checked against its file off the UI
    // thread, and one that could not be read is tried again.
    void refresh();
    // Forgets the image and any request on its way.
    void release();

    bool isPending() const { return ticket_ != 0; }
    bool hasFailed() const { return state_ == State::Failed; }
    // Whether a decoded image (the photo or the error image) is on show.
    bool isShowingImage() const { return !image_.isNull(); }
    bool isShowingError() const { return state_ == State::Failed && !image_.isNull(); }
    const QImage& image() const { return image_; }

    // Where the image lands inside area: at its decoded size, shrunk to fit if the area has
    // shrunk since (never enlarged), centred or at the top left.
    QRectF paintRect(const QRectF& area, Placement placement) const;
    void paint(QPainter& painter, const QRectF& area, Placement placement) const;

private:
    enum class State { Empty, Photo, Failed };

    void request(const ImageSource& source, bool isError);
    void decoded(const QImage& image, bool isError);
    void showError();
    void cancel();

    QPointer<ImagePipeline> pipeline_;
    QPointer<QObject> context_;
    Updated updated_;
    QMetaObject::Connection sourceChanged_;
    ImageSource source_;
    ImageSource errorSource_;
    State state_ = State::Empty;
    QImage image_;
    QSize box_;       // device pixels
    qreal ratio_ = 1; // device pixels per logical pixel of image_
    ImagePipeline::Need need_;
    ImagePipeline::Ticket ticket_ = 0;
};

} // namespace platform
