// ImageCache: decoded photos kept by source and size, bounded in bytes, the least recently used
// given up first. UI thread only.
#pragma once

#include "platform/image_decoder.h"
#include "platform/image_source.h"

#include <QHash>
#include <QImage>
#include <QSize>
#include <list>

namespace platform {

// One decode: a photo at one size.
struct ImageKey {
    ImageSource source;
    QSize box;
    friend bool operator==(const ImageKey&, const ImageKey&) = default;
};

inline size_t qHash(const ImageKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.source, key.box.width(), key.box.height());
}

class ImageCache {
public:
    // What a photo that could not be read counts for.
    static constexpr qint64 kFailureBytes = 1024;

    explicit ImageCache(qint64 limit) : limit_(limit) {}

    // The image kept for key (a null image for a photo that could not be read), now the most
    // recently used; null when there is none.
    const QImage* find(const ImageKey& key);
    bool contains(const ImageKey& key) const { return index_.contains(key); }
    // What the image kept for key counts for, or -1 when there is none; not a use.
    qint64 bytesOf(const ImageKey& key) const {
        const auto it = index_.constFind(key);
        return it == index_.constEnd() ? -1 : it.value()->bytes;
    }
    // Keeps image (null too, so that an unchanged bad file is not read again at every step of a
    // roulette) in place of what was kept for key, then trims to the limit.
    void store(const ImageKey& key, const QImage& image, const FileStamp& stamp);
    // Gives up the images of source decoded from a file that no longer has stamp; returns
    // whether there were any.
    bool dropStale(const ImageSource& source, const FileStamp& stamp);

    void setLimit(qint64 bytes);
    qint64 limit() const { return limit_; }
    qint64 bytes() const { return bytes_; }
    void clear();

private:
    struct Entry {
        ImageKey key;
        QImage image;
        FileStamp stamp;
        qint64 bytes = 0;
    };
    void erase(std::list<Entry>::iterator it);
    void trim();

    std::list<Entry> byUse_; // most recently used first
    QHash<ImageKey, std::list<Entry>::iterator> index_;
    qint64 bytes_ = 0;
    qint64 limit_;
};

} // namespace platform
