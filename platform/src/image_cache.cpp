/*
 * Keeps decoded images in least-recently-used order within a byte limit. A list, most recent
 * first, holds the entries, and a hash maps each key to its list iterator, which splice and erase
 * of other entries leave valid. store replaces any old entry, inserts at the front and then evicts
 * from the back until the total fits.
 */
#include "platform/image_cache.h"

#include <algorithm>

namespace platform {

const QImage* ImageCache::find(const ImageKey& key) {
    auto it = index_.find(key);
    if (it == index_.end())
        return nullptr;
    byUse_.splice(byUse_.begin(), byUse_, it.value());
    return &it.value()->image;
}

void ImageCache::store(const ImageKey& key, const QImage& image, const FileStamp& stamp) {
    if (auto it = index_.find(key); it != index_.end())
        erase(it.value());
    // An empty image from a failed decode still counts kFailureBytes, so failures take room too
    // and are evicted in turn.
    const qint64 size = std::max<qint64>(image.sizeInBytes(), kFailureBytes);
    byUse_.push_front({key, image, stamp, size});
    index_.insert(key, byUse_.begin());
    bytes_ += size;
    trim();
}

bool ImageCache::dropStale(const ImageSource& source, const FileStamp& stamp) {
    bool dropped = false;
    for (auto entry = byUse_.begin(); entry != byUse_.end();) {
        auto next = std::next(entry);
        // Drops every entry of this source whose stamp differs from the given one; next is taken
        // first because erase invalidates entry.
        if (entry->key.source == source && entry->stamp != stamp) {
            erase(entry);
            dropped = true;
        }
        entry = next;
    }
    return dropped;
}

void ImageCache::setLimit(qint64 bytes) {
    limit_ = std::max<qint64>(0, bytes);
    trim();
}

void ImageCache::clear() {
    byUse_.clear();
    index_.clear();
    bytes_ = 0;
}

void ImageCache::erase(std::list<Entry>::iterator it) {
    bytes_ -= it->bytes;
    index_.remove(it->key);
    byUse_.erase(it);
}

void ImageCache::trim() {
    while (bytes_ > limit_ && !byUse_.empty())
        erase(std::prev(byUse_.end()));
}

} // namespace platform
