// ImagePipeline: what views, pages and grids ask of the image layer: photos decoded off the UI
// thread at the size they are shown, with their EXIF orientation applied, kept in one cache that
// every page shares, and read ahead of need. The program's pipeline is a ThreadedImagePipeline.
#pragma once

#include "platform/image_source.h"
#include "platform/service_registry.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <functional>

#include <qcoro/qcorotask.h>

namespace platform {

// What a request is for; the pipeline orders its work by it. What is on screen comes
// first, then what is due within moments, then what is ahead of the view, prefetches last;
// within a kind the lower order first (the first cell in view, the next photo due), and
// among equals the newest request first. What is on screen or due soon is urgent: it does
// not give way to the UI thread.
struct ImageNeed {
    enum Kind { OnScreen, Soon, Ahead, Prefetch };
    Kind kind = OnScreen;
    int order = 0;
};

class ImagePipeline : public QObject {
    Q_OBJECT
public:
    using Need = ImageNeed;
    using Ticket = quint64;
    using Done = std::function<void(const QImage&)>;

    // The program's pipeline (held by the service registry).
    static ImagePipeline& instance();

    // Decodes source to fit inside box (aspect kept, never enlarged) on a worker thread and
    // completes on the UI thread; a null image when the file is missing or cannot be decoded.
    // The newest request for the same box wins; stale work is dropped: an earlier load() for
    // that box still waiting completes at once with a null image. A cached image is handed back
    // after a check (off the UI thread) that the file's size and modification time still match.
    virtual QCoro::Task<QImage> load(ImageSource source, QSize box) = 0;
    // Keeps the photos that owner shows next decoded ahead of need, into the cache, at box:
    // upcoming lists them in the order they are due, the soonest first, and the first urgent of
    // them are due within moments. Only as many as fit in three quarters of the cache are asked
    // for, and those in the cache are kept there before others, the soonest due the longest.
    // Each call replaces owner's earlier list: a photo that left it is given up unless its decode
    // has begun. An empty list, or the end of owner, clears it. Cheap when the photos are
    // decoded or on their way already (a page may call it every step).
    virtual void prefetch(QObject* owner, const QList<ImageSource>& upcoming, QSize box,
                          int urgent = 0) = 0;
    // The decoded image if it is in the cache already, else a null image. Never touches disk: a
    // hit starts a check of the file off the UI thread, and sourceChanged() follows if the file
    // has changed or vanished since it was decoded.
    virtual QImage cached(const ImageSource& source, QSize box) const = 0;

    // One request of a view: done runs on the UI thread with the image (null when the file is
    // missing or cannot be decoded), unless the request was cancelled first or context is gone.
    // It never runs inside request() itself.
    virtual Ticket request(const ImageSource& source, QSize box, QObject* context, Done done,
                           Need need = {}) = 0;
    // The request is no longer wanted; its decode is dropped unless it has started or another
    // request wants it. Unknown and finished tickets are ignored.
    virtual void cancel(Ticket ticket) = 0;
    // Moves a waiting request up or down the queue (a grid cell that scrolled into view).
    virtual void setNeed(Ticket ticket, Need need) = 0;

signals:
    // The file behind source changed or vanished after it was decoded; its cached images are
    // gone, and whoever shows it should ask again.
    void sourceChanged(const platform::ImageSource& source);

protected:
    explicit ImagePipeline(QObject* parent = nullptr) : QObject(parent) {}
};

inline ImagePipeline& ImagePipeline::instance() {
    return services().registeredImagePipeline();
}

} // namespace platform
