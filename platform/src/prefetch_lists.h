// PrefetchLists: for each page, the photos it shows next, kept wanted by a request each until
// they leave its list, the page hides, or the page goes; each list as long as the cache can keep
// its photos, and those decoded kept in the cache the soonest due last to go.
//
// Why the roulette prepares display-size copies of its whole set from the moment it opens, rather
// than a fast reduced first pass that the full decode replaces: measured on two cores, one decode
// at the roulette's size costs about 110-150 ms for a 48 MP JPEG, 35-60 ms for a 12 MP one,
// 300-450 ms for a 12 MP WebP and 500-700 ms for a 24 MP PNG. The roulette steps every 200 ms, so
// two cores keep up with JPEGs but not with PNGs (at most about 3 a second against 5 steps). A
// reduced first pass does not help where it would be needed: PNG has no reduced decode, and a
// JPEG read at 1/8 is already the size shown. Copies at the size shown are small (about 2 MB
// each at 1280 × 800, so a set of 100 takes about 200 MB), and the page knows its set when it
// opens: a second before the first spin and the pauses between spins prepare the set ahead of
// the spin, and once prepared every step finds its photo. A set whose copies do not fit in three
// quarters of the cache is prepared as far ahead as fits, the soonest due first; such a set of
// mostly PNGs can fall behind in a long spin, where a step then waits for its photo.
#pragma once

#include "platform/image_pipeline.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSize>
#include <functional>

namespace platform {

class PrefetchLists {
public:
    // What the lists ask of the pipeline.
    struct Requests {
        std::function<ImagePipeline::Ticket(const ImageSource&, QSize, ImagePipeline::Need)>
            request;
        std::function<void(ImagePipeline::Ticket)> cancel;
        // Gives a request another need; false when it is no longer waiting.
        std::function<bool(ImagePipeline::Ticket, ImagePipeline::Need)> renew;
        // The bytes of the decoded photo in the cache, or -1 when it is not there.
        std::function<qint64(const ImageSource&, QSize)> cachedBytes;
        // Makes a cached photo the most recently used.
        std::function<void(const ImageSource&, QSize)> touch;
        // How many bytes of decoded photos one list may plan for.
        std::function<qint64()> budget;
    };

    PrefetchLists(QObject* context, Requests requests)
        : context_(context), requests_(std::move(requests)) {}

    // Replaces owner's list (see ImagePipeline::prefetch()).
    void set(QObject* owner, const QList<ImageSource>& upcoming, QSize box, int urgent);
    // Gives up every list without cancelling (the pipeline is going).
    void forgetAll();

private:
    struct List {
        QSize box;
        QHash<ImageSource, ImagePipeline::Ticket> tickets;
        QMetaObject::Connection ownerGone;
    };
    void clear(QObject* owner);

    QObject* context_;
    Requests requests_;
    QHash<QObject*, List> lists_;
};

} // namespace platform
