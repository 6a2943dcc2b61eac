// The image pipeline: photos decoded off the UI thread at the size they are shown, with their
// EXIF orientation applied, kept in one cache bounded in bytes that every page shares.
#pragma once

#include "platform/image_source.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <qcoro/qcorotask.h>

namespace platform {

class ImagePipeline : public QObject {
    Q_OBJECT
public:
    // The program's pipeline (owned by the service registry).
    static ImagePipeline& instance();

    // Decodes source to fit inside box (aspect kept, never enlarged) on a worker thread and
    // completes on the UI thread; a null image when the file is missing or cannot be decoded.
    // The newest request for the same box wins; stale work is dropped.
    QCoro::Task<QImage> load(ImageSource source, QSize box);
    // Starts decoding into the cache without waiting (the photos that come next).
    void prefetch(const ImageSource& source, QSize box);
    // The decoded image if it is in the cache already, else a null image. Never touches disk.
    QImage cached(const ImageSource& source, QSize box) const;

    void setCacheLimit(qint64 bytes);
    qint64 cacheLimit() const;
    qint64 cacheBytes() const;
    void clearCache();
};

} // namespace platform
