#include "platform/threaded_image_pipeline.h"

#include "image_jobs.h"
#include "platform/image_cache.h"
#include "platform/image_decoder.h"
#include "prefetch_lists.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <coroutine>
#include <optional>
#include <vector>

namespace platform {

namespace {

using Waiter = ImageJobs::Waiter;

// The order of work: what is on screen first, then what is due within moments, then what is
// ahead of the view, prefetches last. What is on screen or due soon may take every core.
constexpr int kSoon = -500'000;
constexpr int kAhead = -1'000'000;
constexpr int kPrefetch = -2'000'000;

// One worker a core, all of which may work ahead of need, and one more kept for what is on
// screen or due: a photo due now never waits for a prefetch to end. (A roulette prepares its whole
// set ahead from the moment it opens; with one core it fell behind a set of large photos.)
int defaultWorkers() {
    return std::max(1, QThread::idealThreadCount()) + 1;
}

int priorityOf(ImagePipeline::Need need) {
    using Need = ImagePipeline::Need;
    const int base = need.kind == Need::OnScreen ? 0
                     : need.kind == Need::Soon   ? kSoon
                     : need.kind == Need::Ahead  ? kAhead
                                                 : kPrefetch;
    return base - std::clamp(need.order, 0, 400'000);
}

} // namespace

class ThreadedImagePipeline::Private {
public:
    // One stat at a time per file; a call made while one runs is answered by a second that
    // starts after it, since the first may have looked before the file changed.
    struct FileCheck {
        std::vector<std::function<void()>> current;
        std::vector<std::function<void()>> next;
        bool again = false;
    };

    Private(ThreadedImagePipeline* owner, int threads)
        : q(owner), decodeWorkers(threads > 0 ? threads : defaultWorkers()),
          // Checks only wait for the file system; two keep a slow drive from holding up the rest.
          checkWorkers(2), jobs(decodeWorkers, kAhead, owner,
                                [this](const ImageJobs::JobPtr& job, const DecodedImage& decoded) {
                                    finished(job, decoded);
                                }),
          prefetches(owner, {.request =
                                 [this](const ImageSource& source, QSize box, Need need) {
                                     return request(source, box, nullptr, {}, need);
                                 },
                             .cancel = [this](Ticket ticket) { cancel(ticket); },
                             .renew =
                                 [this](Ticket ticket, Need need) {
                                     if (!waiting.contains(ticket))
                                         return false;
                                     setNeed(ticket, need);
                                     return true;
                                 },
                             .cachedBytes =
                                 [this](const ImageSource& source, QSize box) {
                                     return cache.bytesOf({source, box});
                                 },
                             .touch =
                                 [this](const ImageSource& source, QSize box) {
                                     cache.find({source, box});
                                 },
                             .budget = [this] { return cache.limit() / 4 * 3; }}) {}

    ThreadedImagePipeline* q;
    WorkerPool decodeWorkers;
    WorkerPool checkWorkers;
    ImageJobs jobs;
    ImageCache cache{kDefaultCacheLimit};
    PrefetchLists prefetches;

    QSet<Ticket> waiting;                         // neither delivered nor cancelled
    QHash<Ticket, ImageJobs::JobPtr> jobOfTicket; // the decode a waiting ticket is part of
    QHash<Ticket, std::pair<ImageKey, Waiter>> hitsBeingChecked; // cached, file being checked
    QHash<QSize, Ticket> newestLoadOfBox; // load(): the newest of each box wins
    QHash<ImageSource, FileCheck> fileChecks;
    Ticket nextTicket = 0;

    // ---- checks of the files behind cached images
    void check(const ImageSource& source, std::function<void()> then) {
        const bool running = fileChecks.contains(source);
        FileCheck& check = fileChecks[source];
        if (running) {
            check.again = true;
            if (then)
                check.next.push_back(std::move(then));
            return;
        }
        if (then)
            check.current.push_back(std::move(then));
        startCheck(source);
    }

    void startCheck(const ImageSource& source) {
        checkWorkers.start([this, source] {
            const FileStamp stamp = fileStampOf(source);
            QMetaObject::invokeMethod(
                q, [this, source, stamp] { checked(source, stamp); }, Qt::QueuedConnection);
        });
    }

    void checked(const ImageSource& source, const FileStamp& stamp) {
        auto it = fileChecks.find(source);
        if (it == fileChecks.end())
            return;
        const auto thens = std::move(it->current);
        if (it->again) {
            it->current = std::move(it->next);
            it->next.clear();
            it->again = false;
            startCheck(source);
        } else {
            fileChecks.erase(it);
        }
        const bool changed = cache.dropStale(source, stamp);
        for (const auto& then : thens)
            then();
        if (changed)
            emit q->sourceChanged(source);
    }

    // ---- requests
    Ticket request(const ImageSource& source, QSize box, QObject* context, Done done, Need need) {
        const Ticket ticket = ++nextTicket;
        waiting.insert(ticket);
        Waiter waiter{.ticket = ticket,
                      .priority = priorityOf(need),
                      .hasContext = context != nullptr,
                      .context = context,
                      .done = std::move(done)};
        const ImageKey key{source, box};
        if (source.isNull() || box.isEmpty()) {
            deliverLater(std::move(waiter), {});
            return ticket;
        }
        if (const QImage* image = cache.find(key)) {
            if (source.kind == ImageSource::Kind::Asset) {
                deliverLater(std::move(waiter), *image);
                return ticket;
            }
            // Hand the cached image back only once the file is known to be the same.
            hitsBeingChecked.insert(ticket, {key, std::move(waiter)});
            check(source, [this, ticket] {
                auto it = hitsBeingChecked.find(ticket);
                if (it == hitsBeingChecked.end())
                    return;
                auto [hitKey, hitWaiter] = std::move(it.value());
                hitsBeingChecked.erase(it);
                if (const QImage* fresh = cache.find(hitKey))
                    deliver(std::move(hitWaiter), *fresh);
                else
                    enqueue(hitKey, std::move(hitWaiter));
            });
            return ticket;
        }
        enqueue(key, std::move(waiter));
        return ticket;
    }

    void enqueue(const ImageKey& key, Waiter waiter) {
        const Ticket ticket = waiter.ticket;
        jobOfTicket.insert(ticket, jobs.add(key, std::move(waiter)));
    }

    // Takes a waiting ticket's request back; its decode goes when nobody else wants it.
    std::optional<Waiter> detach(Ticket ticket) {
        if (auto it = hitsBeingChecked.find(ticket); it != hitsBeingChecked.end()) {
            Waiter waiter = std::move(it.value().second);
            hitsBeingChecked.erase(it);
            return waiter;
        }
        auto job = jobOfTicket.take(ticket);
        if (!job)
            return std::nullopt;
        return jobs.remove(job, ticket);
    }

    void cancel(Ticket ticket) {
        if (waiting.remove(ticket))
            detach(ticket);
    }

    void setNeed(Ticket ticket, Need need) {
        if (auto job = jobOfTicket.value(ticket))
            jobs.setPriority(job, ticket, priorityOf(need));
    }

    void finished(const ImageJobs::JobPtr& job, const DecodedImage& decoded) {
        cache.store(job->key, decoded.image, decoded.stamp);
        auto waiters = jobs.complete(job);
        for (const auto& waiter : waiters)
            jobOfTicket.remove(waiter.ticket);
        for (auto& waiter : waiters)
            deliver(std::move(waiter), decoded.image);
    }

    void deliver(Waiter waiter, const QImage& image) {
        if (!waiting.remove(waiter.ticket))
            return;
        if (waiter.hasContext && !waiter.context)
            return;
        if (waiter.done)
            waiter.done(image);
    }

    void deliverLater(Waiter waiter, const QImage& image) {
        QMetaObject::invokeMethod(
            q, [this, waiter = std::move(waiter), image]() mutable { deliver(waiter, image); },
            Qt::QueuedConnection);
    }

    Ticket startLoad(const ImageSource& source, QSize box, Done done) {
        if (const Ticket earlier = newestLoadOfBox.value(box);
            earlier && waiting.contains(earlier)) {
            if (auto waiter = detach(earlier))
                deliverLater(std::move(*waiter), {});
        }
        const Ticket ticket = request(source, box, nullptr, std::move(done), {});
        newestLoadOfBox.insert(box, ticket);
        return ticket;
    }

    void shutDown() {
        std::vector<Waiter> pending = jobs.shutDown();
        checkWorkers.waitForDone();
        // Coroutines waiting in load() end with a null image rather than leak their frames;
        // views (which have a context) simply hear nothing more.
        std::vector<Waiter> ending;
        for (auto& waiter : pending)
            if (!waiter.hasContext && waiting.contains(waiter.ticket))
                ending.push_back(std::move(waiter));
        for (auto& [key, waiter] : hitsBeingChecked)
            if (!waiter.hasContext)
                ending.push_back(std::move(waiter));
        hitsBeingChecked.clear();
        fileChecks.clear();
        prefetches.forgetAll();
        jobOfTicket.clear();
        waiting.clear();
        for (auto& waiter : ending)
            if (waiter.done)
                waiter.done(QImage());
    }
};

ThreadedImagePipeline::ThreadedImagePipeline(QObject* parent, int workers)
    : ImagePipeline(parent), d(std::make_unique<Private>(this, workers)) {}

ThreadedImagePipeline::~ThreadedImagePipeline() {
    d->shutDown();
}

QCoro::Task<QImage> ThreadedImagePipeline::load(ImageSource source, QSize box) {
    struct Awaiter {
        Private* d;
        ImageSource source;
        QSize box;
        QImage result;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) {
            d->startLoad(source, box, [this, handle](const QImage& image) {
                result = image;
                handle.resume();
            });
        }
        QImage await_resume() { return std::move(result); }
    };
    // A named awaiter: GCC 12 destroys a temporary in a co_await operand twice.
    Awaiter awaiter{d.get(), std::move(source), box, {}};
    QImage image = co_await awaiter;
    co_return image;
}

void ThreadedImagePipeline::prefetch(QObject* owner, const QList<ImageSource>& upcoming, QSize box,
                                     int urgent) {
    d->prefetches.set(owner, upcoming, box, urgent);
}

QImage ThreadedImagePipeline::cached(const ImageSource& source, QSize box) const {
    const QImage* image = d->cache.find({source, box});
    if (!image)
        return {};
    if (source.kind == ImageSource::Kind::File)
        d->check(source, {});
    return *image;
}

ThreadedImagePipeline::Ticket ThreadedImagePipeline::request(const ImageSource& source, QSize box,
                                                             QObject* context, Done done,
                                                             Need need) {
    return d->request(source, box, context, std::move(done), need);
}

void ThreadedImagePipeline::cancel(Ticket ticket) {
    d->cancel(ticket);
}

void ThreadedImagePipeline::setNeed(Ticket ticket, Need need) {
    d->setNeed(ticket, need);
}

void ThreadedImagePipeline::setCacheLimit(qint64 bytes) {
    d->cache.setLimit(bytes);
}

qint64 ThreadedImagePipeline::cacheLimit() const {
    return d->cache.limit();
}

qint64 ThreadedImagePipeline::cacheBytes() const {
    return d->cache.bytes();
}

void ThreadedImagePipeline::clearCache() {
    d->cache.clear();
}

qint64 ThreadedImagePipeline::decodesStarted() const {
    return d->jobs.decodesStarted();
}

int ThreadedImagePipeline::workerCount() const {
    return d->decodeWorkers.threadCount();
}

WorkerPool& ThreadedImagePipeline::workers() {
    return d->decodeWorkers;
}

} // namespace platform
