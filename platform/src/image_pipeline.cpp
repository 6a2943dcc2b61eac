#include "platform/image_pipeline.h"

#include "platform/service_registry.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <coroutine>
#include <list>
#include <optional>
#include <vector>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// Files up to this size are read into memory in one call: the JPEG decoder then reads the buffer
// directly instead of asking the file for a few kilobytes at a time.
constexpr qint64 kMaxBufferedFile = qint64(256) << 20;

// What a photo that could not be read counts for in the cache.
constexpr qint64 kFailureBytes = 1024;

// What a file looked like when it was read: another size or time means another photo.
struct Stamp {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedMs = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
};

Stamp stampOf(const ImageSource& source) {
    if (source.kind == ImageSource::Kind::Asset)
        return {QFile::exists(source.openPath()), 0, 0};
    const QFileInfo info(source.name);
    if (source.name.isEmpty() || !info.isFile())
        return {};
    return {true, info.size(), info.lastModified().toMSecsSinceEpoch()};
}

struct Key {
    ImageSource source;
    QSize box;
    friend bool operator==(const Key&, const Key&) = default;
};

size_t qHash(const Key& key, size_t seed = 0) {
    return qHashMulti(seed, key.source, key.box.width(), key.box.height());
}

struct Decoded {
    QImage image;
    Stamp stamp;
};

// The largest size no larger than size whose 32-bit pixels fit in bytes.
QSize capToBytes(QSize size, qint64 bytes) {
    const qint64 have = qint64(size.width()) * size.height() * 4;
    if (have <= bytes)
        return size;
    const double factor = std::sqrt(double(bytes) / double(have));
    return ImagePipeline::fittedSize(size, QSize(std::max(1, int(size.width() * factor)),
                                                 std::max(1, int(size.height() * factor))));
}

QImage readScaled(QImageReader& reader, QSize box) {
    const QSize stored = reader.size();
    if (!stored.isValid()) {
        // A format that does not tell its size before decoding: Qt's own allocation limit keeps
        // the full-size read bounded.
        QImage image = reader.read();
        if (image.isNull())
            return {};
        const QSize target =
            capToBytes(ImagePipeline::fittedSize(image.size(), box), ImagePipeline::kMaxImageBytes);
        return image.size() == target
                   ? image
                   : image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const qint64 pixels = qint64(stored.width()) * stored.height();
    if (pixels > ImagePipeline::kMaxSourcePixels)
        return {};
    // A decoder that cannot scale while it reads needs the whole image in memory first.
    if (!reader.supportsOption(QImageIOHandler::ScaledSize) &&
        pixels * 4 > ImagePipeline::kMaxImageBytes)
        return {};
    // The scaled size is given in the orientation the file stores; the EXIF turn comes after.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize shown = turned ? stored.transposed() : stored;
    const QSize target =
        capToBytes(ImagePipeline::fittedSize(shown, box), ImagePipeline::kMaxImageBytes);
    if (target != shown)
        reader.setScaledSize(turned ? target.transposed() : target);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.size() != target) // a decoder that ignored the scaled size
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

// A path that is no regular file (a FIFO or a device put where a photo was) is refused without
// blocking: opening or reading one could hold a worker for good.
bool openForReading(QFile& file, const ImageSource& source) {
#if defined(Q_OS_UNIX)
    if (source.kind == ImageSource::Kind::File) {
        const int fd =
            ::open(QFile::encodeName(source.name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return false;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    }
#endif
    return file.open(QIODevice::ReadOnly);
}

Decoded decodeNow(const ImageSource& source, QSize box) {
    Decoded out;
    if (source.isNull() || box.isEmpty())
        return out;
    out.stamp = stampOf(source);
    if (!out.stamp.exists)
        return out;
    QFile file(source.openPath());
    if (!openForReading(file, source))
        return out;
    QByteArray bytes;
    QBuffer buffer;
    QIODevice* device = &file;
    if (file.size() <= kMaxBufferedFile) {
        bytes = file.readAll();
        buffer.setBuffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        device = &buffer;
    }
    QImageReader reader(device);
    reader.setAutoTransform(true);
    QImage image = readScaled(reader, box);
    if (image.isNull())
        return out;
    // Phones tag their photos with wider colour spaces; the screen is taken to be sRGB.
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    // Formats that paint without a conversion on every paint.
    const QImage::Format paintable =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != paintable)
        image.convertTo(paintable);
    out.image = std::move(image);
    return out;
}

// What is on screen, or due within moments, may take every core.
bool isUrgent(int priority) {
    return priority > ImagePipeline::kAhead;
}

quint64 boxChannel(QSize box) {
    return (quint64(quint32(box.width())) << 32) | quint32(box.height());
}

} // namespace

class ImagePipeline::Private {
public:
    struct Waiter {
        Ticket ticket = 0;
        int priority = 0;
        bool hasContext = false;
        QPointer<QObject> context;
        Done done;
    };

    struct Job {
        explicit Job(Key k) : key(std::move(k)) {}
        const Key key;
        // Guarded by mutex: the workers pick jobs by them.
        int priority = 0;
        quint64 seq = 0;
        bool queued = false;
        // UI thread only.
        std::vector<Waiter> waiters;
    };

    struct Entry {
        Key key;
        QImage image;
        Stamp stamp;
        qint64 bytes = 0;
    };

    // One stat at a time per file; a call made while one runs is answered by a second that
    // starts after it, since the first may have looked before the file changed.
    struct Check {
        std::vector<std::function<void()>> current;
        std::vector<std::function<void()>> next;
        bool again = false;
    };

    // The photos a page shows next (see prefetch()): the tickets that keep them wanted.
    struct Window {
        QSize box;
        QHash<ImageSource, Ticket> tickets;
        QMetaObject::Connection ownerGone;
    };

    explicit Private(ImagePipeline* owner) : q(owner) {
        const int cores = std::max(1, QThread::idealThreadCount());
        pool.setMaxThreadCount(cores);
        // Work ahead of need leaves a core to the UI thread (input, painting, the roulette's
        // steps), which would otherwise wait its turn behind photos that are not due yet.
        maxBackground = std::max(1, cores - 1);
        // Checks only wait for the file system; two keep a slow drive from holding up the rest.
        statPool.setMaxThreadCount(2);
    }

    ImagePipeline* q;

    // ---- shared with the workers
    QMutex mutex;
    std::vector<std::shared_ptr<Job>> queue;
    quint64 nextSeq = 0;
    std::atomic<qint64> decodes{0};
    int runningBackground = 0; // decodes of work that is not urgent
    int maxBackground = 1;

    // ---- UI thread only
    QHash<Key, std::shared_ptr<Job>> pending;     // asked for and not yet delivered
    QHash<Ticket, std::shared_ptr<Job>> attached; // the job a live ticket waits on
    QSet<Ticket> live;                            // tickets not yet delivered nor cancelled
    QHash<Ticket, std::pair<Key, Waiter>> held;   // cache hits waiting for their file's check
    QHash<quint64, Ticket> loadByBox;             // the newest load() of each box
    QHash<ImageSource, Check> checking;
    QHash<QObject*, Window> windows;
    Ticket nextTicket = 0;

    std::list<Entry> lru; // most recently used first
    QHash<Key, std::list<Entry>::iterator> index;
    qint64 bytes = 0;
    qint64 limit = kDefaultCacheLimit;

    // Declared last: destroyed first, so no worker outlives what it uses.
    QThreadPool pool;
    QThreadPool statPool;

    // ---- cache
    const Entry* lookup(const Key& key) {
        auto it = index.find(key);
        if (it == index.end())
            return nullptr;
        lru.splice(lru.begin(), lru, it.value());
        return &*it.value();
    }

    void erase(std::list<Entry>::iterator it) {
        bytes -= it->bytes;
        index.remove(it->key);
        lru.erase(it);
    }

    void trim() {
        while (bytes > limit && !lru.empty())
            erase(std::prev(lru.end()));
    }

    void store(const Key& key, const QImage& image, const Stamp& stamp) {
        if (auto it = index.find(key); it != index.end())
            erase(it.value());
        // A photo that could not be read is kept too (as its bookkeeping's worth), so that an
        // unchanged bad file is not read again at every step of a roulette.
        const qint64 size = std::max<qint64>(image.sizeInBytes(), kFailureBytes);
        if (size > limit)
            return;
        lru.push_front({key, image, stamp, size});
        index.insert(key, lru.begin());
        bytes += size;
        trim();
    }

    // ---- checks of files behind cached images
    void check(const ImageSource& source, std::function<void()> then) {
        const bool running = checking.contains(source);
        Check& check = checking[source];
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
        statPool.start([this, source] {
            const Stamp stamp = stampOf(source);
            QMetaObject::invokeMethod(
                q, [this, source, stamp] { checked(source, stamp); }, Qt::QueuedConnection);
        });
    }

    void checked(const ImageSource& source, const Stamp& stamp) {
        auto it = checking.find(source);
        if (it == checking.end())
            return;
        const auto thens = std::move(it->current);
        if (it->again) {
            it->current = std::move(it->next);
            it->next.clear();
            it->again = false;
            startCheck(source);
        } else {
            checking.erase(it);
        }
        bool changed = false;
        for (auto entry = lru.begin(); entry != lru.end();) {
            auto next = std::next(entry);
            if (entry->key.source == source && entry->stamp != stamp) {
                erase(entry);
                changed = true;
            }
            entry = next;
        }
        for (const auto& then : thens)
            then();
        if (changed)
            emit q->sourceChanged(source);
    }

    // ---- requests
    Ticket request(const ImageSource& source, QSize box, QObject* context, Done done,
                   int priority) {
        const Ticket ticket = ++nextTicket;
        live.insert(ticket);
        Waiter waiter{ticket, priority, context != nullptr, context, std::move(done)};
        const Key key{source, box};
        if (source.isNull() || box.isEmpty()) {
            deliverLater(std::move(waiter), {});
            return ticket;
        }
        if (const Entry* entry = lookup(key)) {
            if (source.kind == ImageSource::Kind::Asset) {
                deliverLater(std::move(waiter), entry->image);
                return ticket;
            }
            // Hand the cached image back only once the file is known to be the same.
            held.insert(ticket, {key, std::move(waiter)});
            check(source, [this, ticket] {
                auto it = held.find(ticket);
                if (it == held.end())
                    return;
                auto [heldKey, heldWaiter] = std::move(it.value());
                held.erase(it);
                if (const Entry* fresh = lookup(heldKey))
                    deliver(std::move(heldWaiter), fresh->image);
                else
                    enqueue(heldKey, std::move(heldWaiter));
            });
            return ticket;
        }
        enqueue(key, std::move(waiter));
        return ticket;
    }

    static bool before(const Job& a, const Job& b) {
        if (a.priority != b.priority)
            return a.priority > b.priority;
        return a.seq > b.seq;
    }

    std::shared_ptr<Job> newJob(const Key& key, int priority) {
        auto job = std::make_shared<Job>(key);
        {
            QMutexLocker lock(&mutex);
            job->priority = priority;
            job->seq = ++nextSeq;
            job->queued = true;
            queue.push_back(job);
        }
        pending.insert(key, job);
        callWorker();
        return job;
    }

    void enqueue(const Key& key, Waiter waiter) {
        auto job = pending.value(key);
        if (!job)
            job = newJob(key, waiter.priority);
        else if (waiter.priority > currentPriority(*job))
            raise(*job, waiter.priority);
        attached.insert(waiter.ticket, job);
        job->waiters.push_back(std::move(waiter));
    }

    int currentPriority(const Job& job) {
        QMutexLocker lock(&mutex);
        return job.priority;
    }

    // Sets a job's priority; a job still queued that becomes urgent may take a free core.
    void raise(Job& job, int priority) {
        bool call = false;
        {
            QMutexLocker lock(&mutex);
            if (priority > job.priority)
                job.seq = ++nextSeq;
            call = job.queued && isUrgent(priority) && !isUrgent(job.priority);
            job.priority = priority;
        }
        if (call)
            callWorker();
    }

    // The priority a job deserves from those still waiting for it.
    void reprioritize(Job& job) {
        int best = INT_MIN;
        for (const auto& waiter : job.waiters)
            best = std::max(best, waiter.priority);
        raise(job, best);
    }

    // Takes a job out of the queue if no worker has it yet; returns whether it was taken.
    bool unqueue(const std::shared_ptr<Job>& job) {
        QMutexLocker lock(&mutex);
        if (!job->queued)
            return false;
        job->queued = false;
        std::erase(queue, job);
        return true;
    }

    void drop(const std::shared_ptr<Job>& job) {
        if (unqueue(job) && pending.value(job->key) == job)
            pending.remove(job->key);
    }

    // Removes a live ticket's waiter from its job; the job goes when nobody wants it any more.
    std::optional<Waiter> detach(Ticket ticket) {
        if (auto it = held.find(ticket); it != held.end()) {
            Waiter waiter = std::move(it.value().second);
            held.erase(it);
            return waiter;
        }
        auto job = attached.take(ticket);
        if (!job)
            return std::nullopt;
        std::optional<Waiter> found;
        auto it = std::find_if(job->waiters.begin(), job->waiters.end(),
                               [ticket](const Waiter& w) { return w.ticket == ticket; });
        if (it != job->waiters.end()) {
            found = std::move(*it);
            job->waiters.erase(it);
        }
        if (job->waiters.empty())
            drop(job);
        else
            reprioritize(*job);
        return found;
    }

    void cancel(Ticket ticket) {
        if (!live.remove(ticket))
            return;
        detach(ticket);
    }

    void setPriority(Ticket ticket, int priority) {
        auto job = attached.value(ticket);
        if (!job)
            return;
        for (auto& waiter : job->waiters)
            if (waiter.ticket == ticket)
                waiter.priority = priority;
        reprioritize(*job);
    }

    void prefetch(QObject* owner, const QList<ImageSource>& upcoming, QSize box, int urgent) {
        auto it = windows.find(owner);
        QHash<ImageSource, Ticket> earlier;
        if (it != windows.end()) {
            earlier = std::move(it->tickets);
            it->tickets.clear();
            if (it->box != box) {
                for (Ticket ticket : std::as_const(earlier))
                    cancel(ticket);
                earlier.clear();
            }
        }
        QHash<ImageSource, Ticket> kept;
        if (!box.isEmpty()) {
            for (int i = 0; i < upcoming.size(); ++i) {
                const ImageSource& source = upcoming.at(i);
                if (source.isNull() || kept.contains(source))
                    continue;
                // The soonest first: the order of the list is the order of the queue.
                const int priority = i < urgent ? kSoon - i : kPrefetch - i;
                const Ticket ticket = earlier.take(source);
                if (ticket && live.contains(ticket)) {
                    setPriority(ticket, priority);
                    kept.insert(source, ticket);
                } else if (!index.contains({source, box})) {
                    kept.insert(source, request(source, box, nullptr, {}, priority));
                }
            }
        }
        // What left the list is given up, unless its decode has begun or a view waits for it.
        for (Ticket ticket : std::as_const(earlier))
            cancel(ticket);
        if (kept.isEmpty()) {
            if (it != windows.end()) {
                QObject::disconnect(it->ownerGone);
                windows.erase(it);
            }
            return;
        }
        if (it == windows.end()) {
            it = windows.insert(owner, {});
            it->ownerGone = QObject::connect(owner, &QObject::destroyed, q,
                                             [this, owner] { clearWindow(owner); });
        }
        it->box = box;
        it->tickets = std::move(kept);
    }

    void clearWindow(QObject* owner) {
        auto it = windows.find(owner);
        if (it == windows.end())
            return;
        const Window window = std::move(*it);
        windows.erase(it);
        QObject::disconnect(window.ownerGone);
        for (Ticket ticket : window.tickets)
            cancel(ticket);
    }

    // ---- workers
    // A turn of a worker: it takes the most urgent job there is, if any may run now. Every job
    // queued, raised to urgent, or left waiting for a background decode to end calls one, so
    // that every job is taken; a turn with nothing to take ends at once.
    void callWorker() {
        pool.start([this] { work(); });
    }

    void work() {
        std::shared_ptr<Job> job;
        bool background = false;
        {
            QMutexLocker lock(&mutex);
            auto best = queue.end();
            for (auto it = queue.begin(); it != queue.end(); ++it)
                if (best == queue.end() || before(**it, **best))
                    best = it;
            if (best == queue.end())
                return; // cancelled meanwhile, or taken by another worker
            // The best job is urgent whenever any is; so nothing urgent waits behind this.
            background = !isUrgent((*best)->priority);
            if (background && runningBackground >= maxBackground)
                return; // the end of a background decode calls another turn
            if (background)
                ++runningBackground;
            job = std::move(*best);
            queue.erase(best);
            job->queued = false;
        }
        ++decodes;
        Decoded decoded = decodeNow(job->key.source, job->key.box);
        bool more = false;
        {
            QMutexLocker lock(&mutex);
            if (background)
                --runningBackground;
            more = !queue.empty();
        }
        if (more)
            callWorker();
        QMetaObject::invokeMethod(
            q, [this, job, decoded = std::move(decoded)] { finished(job, decoded); },
            Qt::QueuedConnection);
    }

    void finished(const std::shared_ptr<Job>& job, const Decoded& decoded) {
        if (pending.value(job->key) == job)
            pending.remove(job->key);
        store(job->key, decoded.image, decoded.stamp);
        auto waiters = std::move(job->waiters);
        job->waiters.clear();
        for (const auto& waiter : waiters)
            attached.remove(waiter.ticket);
        for (auto& waiter : waiters)
            deliver(std::move(waiter), decoded.image);
    }

    void deliver(Waiter waiter, const QImage& image) {
        if (!live.remove(waiter.ticket))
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
        const quint64 channel = boxChannel(box);
        if (const Ticket earlier = loadByBox.value(channel); earlier && live.contains(earlier)) {
            if (auto waiter = detach(earlier))
                deliverLater(std::move(*waiter), {});
        }
        const Ticket ticket = request(source, box, nullptr, std::move(done), kOnScreen);
        loadByBox.insert(channel, ticket);
        return ticket;
    }

    void shutDown() {
        {
            QMutexLocker lock(&mutex);
            for (auto& job : queue)
                job->queued = false;
            queue.clear();
        }
        pool.waitForDone();
        statPool.waitForDone();
        // Coroutines waiting in load() end with a null image rather than leak their frames;
        // views (which have a context) simply hear nothing more.
        std::vector<Waiter> waiting;
        for (auto& job : pending)
            for (auto& waiter : job->waiters)
                if (!waiter.hasContext && live.contains(waiter.ticket))
                    waiting.push_back(std::move(waiter));
        for (auto& [key, waiter] : held)
            if (!waiter.hasContext)
                waiting.push_back(std::move(waiter));
        held.clear();
        checking.clear();
        for (auto& window : windows)
            QObject::disconnect(window.ownerGone);
        windows.clear();
        pending.clear();
        attached.clear();
        live.clear();
        for (auto& waiter : waiting)
            if (waiter.done)
                waiter.done(QImage());
    }
};

ImagePipeline& ImagePipeline::instance() {
    return services().imagePipelineOrDefault();
}

ImagePipeline::ImagePipeline(QObject* parent)
    : QObject(parent), d(std::make_unique<Private>(this)) {}

ImagePipeline::~ImagePipeline() {
    d->shutDown();
}

QCoro::Task<QImage> ImagePipeline::load(ImageSource source, QSize box) {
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

void ImagePipeline::prefetch(QObject* owner, const QList<ImageSource>& upcoming, QSize box,
                             int urgent) {
    d->prefetch(owner, upcoming, box, urgent);
}

QImage ImagePipeline::cached(const ImageSource& source, QSize box) const {
    const Private::Entry* entry = d->lookup({source, box});
    if (!entry)
        return {};
    if (source.kind == ImageSource::Kind::File)
        d->check(source, {});
    return entry->image;
}

ImagePipeline::Ticket ImagePipeline::request(const ImageSource& source, QSize box, QObject* context,
                                             Done done, int priority) {
    return d->request(source, box, context, std::move(done), priority);
}

void ImagePipeline::cancel(Ticket ticket) {
    d->cancel(ticket);
}

void ImagePipeline::setPriority(Ticket ticket, int priority) {
    d->setPriority(ticket, priority);
}

void ImagePipeline::setCacheLimit(qint64 bytes) {
    d->limit = std::max<qint64>(0, bytes);
    d->trim();
}

qint64 ImagePipeline::cacheLimit() const {
    return d->limit;
}

qint64 ImagePipeline::cacheBytes() const {
    return d->bytes;
}

void ImagePipeline::clearCache() {
    d->lru.clear();
    d->index.clear();
    d->bytes = 0;
}

QSize ImagePipeline::fittedSize(QSize imageSize, QSize box) {
    if (imageSize.isEmpty() || box.isEmpty())
        return {};
    if (imageSize.width() <= box.width() && imageSize.height() <= box.height())
        return imageSize;
    return imageSize.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage ImagePipeline::decode(const ImageSource& source, QSize box) {
    return decodeNow(source, box).image;
}

qint64 ImagePipeline::decodesStarted() const {
    return d->decodes.load();
}

int ImagePipeline::workerCount() const {
    return d->pool.maxThreadCount();
}

} // namespace platform
