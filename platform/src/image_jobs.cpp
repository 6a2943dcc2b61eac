#include "image_jobs.h"

#include <algorithm>
#include <climits>

namespace platform {

ImageJobs::ImageJobs(WorkerPool& workers, int urgentAbove, QObject* uiContext, Decoded decoded)
    : workers_(workers), urgentAbove_(urgentAbove), uiContext_(uiContext),
      decoded_(std::move(decoded)), maxBackground_(std::max(1, workers.threadCount() - 1)) {}

bool ImageJobs::before(const Job& a, const Job& b) {
    if (a.priority != b.priority)
        return a.priority > b.priority;
    return a.seq > b.seq; // among equals the newest first
}

ImageJobs::JobPtr ImageJobs::add(const ImageKey& key, Waiter waiter) {
    JobPtr job = pending_.value(key);
    if (!job) {
        job = std::make_shared<Job>(key);
        {
            QMutexLocker lock(&mutex_);
            job->priority = waiter.priority;
            job->seq = ++nextSeq_;
            job->queued = true;
            queue_.push_back(job);
        }
        pending_.insert(key, job);
        callWorker();
    } else {
        int current;
        {
            QMutexLocker lock(&mutex_);
            current = job->priority;
        }
        if (waiter.priority > current)
            raise(*job, waiter.priority);
    }
    job->waiters.push_back(std::move(waiter));
    return job;
}

std::optional<ImageJobs::Waiter> ImageJobs::remove(const JobPtr& job, quint64 ticket) {
    std::optional<Waiter> found;
    auto it = std::find_if(job->waiters.begin(), job->waiters.end(),
                           [ticket](const Waiter& w) { return w.ticket == ticket; });
    if (it != job->waiters.end()) {
        found = std::move(*it);
        job->waiters.erase(it);
    }
    if (!job->waiters.empty()) {
        reprioritize(*job);
        return found;
    }
    bool taken = false;
    {
        QMutexLocker lock(&mutex_);
        if (job->queued) {
            job->queued = false;
            std::erase(queue_, job);
            taken = true;
        }
    }
    if (taken && pending_.value(job->key) == job)
        pending_.remove(job->key);
    return found;
}

void ImageJobs::setPriority(const JobPtr& job, quint64 ticket, int priority) {
    for (auto& waiter : job->waiters)
        if (waiter.ticket == ticket)
            waiter.priority = priority;
    reprioritize(*job);
}

std::vector<ImageJobs::Waiter> ImageJobs::complete(const JobPtr& job) {
    if (pending_.value(job->key) == job)
        pending_.remove(job->key);
    auto waiters = std::move(job->waiters);
    job->waiters.clear();
    return waiters;
}

// Sets a job's priority; a job still queued that becomes urgent may take a free worker.
void ImageJobs::raise(Job& job, int priority) {
    bool call = false;
    {
        QMutexLocker lock(&mutex_);
        if (priority > job.priority)
            job.seq = ++nextSeq_;
        call = job.queued && isUrgent(priority) && !isUrgent(job.priority);
        job.priority = priority;
    }
    if (call)
        callWorker();
}

void ImageJobs::reprioritize(Job& job) {
    int best = INT_MIN;
    for (const auto& waiter : job.waiters)
        best = std::max(best, waiter.priority);
    raise(job, best);
}

// A turn of a worker: it takes the most urgent job there is, if any may run now. Every job
// queued, raised to urgent, or left waiting for a background decode to end calls one, so that
// every job is taken; a turn with nothing to take ends at once.
void ImageJobs::callWorker() {
    workers_.start([this] { work(); });
}

void ImageJobs::work() {
    JobPtr job;
    bool background = false;
    {
        QMutexLocker lock(&mutex_);
        auto best = queue_.end();
        for (auto it = queue_.begin(); it != queue_.end(); ++it)
            if (best == queue_.end() || before(**it, **best))
                best = it;
        if (best == queue_.end())
            return; // cancelled meanwhile, or taken by another worker
        // The best job is urgent whenever any is; so nothing urgent waits behind this.
        background = !isUrgent((*best)->priority);
        if (background && runningBackground_ >= maxBackground_)
            return; // the end of a background decode calls another turn
        if (background)
            ++runningBackground_;
        job = std::move(*best);
        queue_.erase(best);
        job->queued = false;
    }
    ++decodes_;
    DecodedImage decoded = decodeImage(job->key.source, job->key.box);
    bool more = false;
    {
        QMutexLocker lock(&mutex_);
        if (background)
            --runningBackground_;
        more = !queue_.empty();
    }
    if (more)
        callWorker();
    QMetaObject::invokeMethod(
        uiContext_, [this, job, decoded = std::move(decoded)] { decoded_(job, decoded); },
        Qt::QueuedConnection);
}

std::vector<ImageJobs::Waiter> ImageJobs::shutDown() {
    {
        QMutexLocker lock(&mutex_);
        for (auto& job : queue_)
            job->queued = false;
        queue_.clear();
    }
    workers_.waitForDone();
    std::vector<Waiter> waiting;
    for (auto& job : pending_)
        for (auto& waiter : job->waiters)
            waiting.push_back(std::move(waiter));
    pending_.clear();
    return waiting;
}

} // namespace platform
