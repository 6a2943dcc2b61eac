// The image pipeline: photos decoded off the UI thread at the size they are shown, with their
// EXIF orientation applied, kept in one cache bounded in bytes that every page shares.
#pragma once

#include "platform/image_source.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace platform {

class ImagePipeline : public QObject {
    Q_OBJECT
public:
    // Enough for a set of about a hundred photos at slideshow size in a 1280 × 800 window plus a
    // few screens of thumbnails; what does not fit is decoded again when it is needed.
    static constexpr qint64 kDefaultCacheLimit = qint64(256) << 20;

    // Urgency of a request: higher first; among equals the newest first. What is on screen
    // comes first, then what is due within moments, then what is ahead, prefetches last. What
    // is on screen or due soon is urgent: it does not give way to the UI thread.
    static constexpr int kOnScreen = 0;
    static constexpr int kSoon = -500'000;
    static constexpr int kAhead = -1'000'000;
    static constexpr int kPrefetch = -2'000'000;

    // Photos larger than this (by the size their header claims) are refused: a decompression
    // bomb must not hold a worker for seconds or ask for gigabytes.
    static constexpr qint64 kMaxSourcePixels = qint64(256) << 20;
    // No decoded image (nor what a decoder needs before scaling) may be larger than this.
    static constexpr qint64 kMaxImageBytes = qint64(128) << 20;

    // The program's pipeline (owned by the service registry).
    static ImagePipeline& instance();

    explicit ImagePipeline(QObject* parent = nullptr);
    ~ImagePipeline() override;

    // Decodes source to fit inside box (aspect kept, never enlarged) on a worker thread and
    // completes on the UI thread; a null image when the file is missing or cannot be decoded.
    // The newest request for the same box wins; stale work is dropped: an earlier load() for
    // that box still waiting completes at once with a null image. A cached image is handed back
    // after a check (off the UI thread) that the file's size and modification time still match.
    QCoro::Task<QImage> load(ImageSource source, QSize box);
    // Keeps the photos that owner shows next decoded ahead of need, into the cache, at box:
    // upcoming lists them in the order they are due, the soonest first, and the first urgent of
    // them are due within moments. Each call replaces owner's earlier list: a photo that left it
    // is given up unless its decode has begun. An empty list, or the end of owner, clears it.
    // Cheap when the photos are decoded or on their way already (a page may call it every step).
    void prefetch(QObject* owner, const QList<ImageSource>& upcoming, QSize box, int urgent = 0);
    // The decoded image if it is in the cache already, else a null image. Never touches disk: a
    // hit starts a check of the file off the UI thread, and sourceChanged() follows if the file
    // has changed or vanished since it was decoded.
    QImage cached(const ImageSource& source, QSize box) const;

    // One request of a view: done runs on the UI thread with the image (null when the file is
    // missing or cannot be decoded), unless the request was cancelled first or context is gone.
    // It never runs inside request() itself.
    using Ticket = quint64;
    using Done = std::function<void(const QImage&)>;
    Ticket request(const ImageSource& source, QSize box, QObject* context, Done done,
                   int priority = kOnScreen);
    // The request is no longer wanted; its decode is dropped unless it has started or another
    // request wants it. Unknown and finished tickets are ignored.
    void cancel(Ticket ticket);
    // Moves a waiting request up or down the queue (a grid cell that scrolled into view).
    void setPriority(Ticket ticket, int priority);

    void setCacheLimit(qint64 bytes);
    qint64 cacheLimit() const;
    qint64 cacheBytes() const;
    void clearCache();

    // The size an image of imageSize is shown at inside box: aspect kept, never enlarged.
    static QSize fittedSize(QSize imageSize, QSize box);
    // Decodes on the calling thread, as the workers do (benchmarks compare it with djpeg).
    static QImage decode(const ImageSource& source, QSize box);

    // How many decodes the workers have started since the pipeline was made (tests and
    // benchmarks check that grids decode only what comes into view).
    qint64 decodesStarted() const;
    int workerCount() const;

signals:
    // The file behind source changed or vanished after it was decoded; its cached images are
    // gone, and whoever shows it should ask again.
    void sourceChanged(const platform::ImageSource& source);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
