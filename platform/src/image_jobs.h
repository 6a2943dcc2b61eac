// ImageJobs: the decodes asked for and not yet delivered, one per photo and size however many
// requests wait for it, handed to the workers the most urgent first.
#pragma once

#include "platform/image_cache.h"
#include "platform/image_decoder.h"
#include "platform/worker_pool.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class ImageJobs {
public:
    // One request waiting for a decode; done runs on the UI thread unless the request was
    // cancelled or its context is gone.
    struct Waiter {
        quint64 ticket = 0;
        int priority = 0;
        bool hasContext = false;
        QPointer<QObject> context;
        std::function<void(const QImage&)> done;
    };

    struct Job {
        explicit Job(ImageKey k) : key(std::move(k)) {}
        const ImageKey key;
        // Guarded by the queue's mutex: the workers pick jobs by them.
        int priority = 0;
        quint64 seq = 0;
        bool queued = false;
        // UI thread only.
        std::vector<Waiter> waiters;
    };
    using JobPtr = std::shared_ptr<Job>;
    // Runs on the UI thread (through uiContext's event loop) when a worker has decoded a job.
    using Decoded = std::function<void(const JobPtr&, const DecodedImage&)>;

    // What is on screen or due within moments (a priority above urgentAbove) may take every
    // worker; work ahead of need leaves one free for it, so that a photo due now never waits
    // behind photos that are not due yet.
    ImageJobs(WorkerPool& workers, int urgentAbove, QObject* uiContext, Decoded decoded);

    // The job for key that has not been delivered yet, or null.
    JobPtr pending(const ImageKey& key) const { return pending_.value(key); }
    // Adds waiter to the job for key, making the job if there is none; the job's priority is
    // the highest of its waiters'.
    JobPtr add(const ImageKey& key, Waiter waiter);
    // Takes ticket's waiter off job; a job nobody waits for is given up unless a worker has it.
    std::optional<Waiter> remove(const JobPtr& job, quint64 ticket);
    void setPriority(const JobPtr& job, quint64 ticket, int priority);
    // The job's decode has been handed back: it is no longer pending. Returns its waiters.
    std::vector<Waiter> complete(const JobPtr& job);

    qint64 decodesStarted() const { return decodes_.load(); }
    // Empties the queue and waits for the workers; returns the waiters of every pending job.
    std::vector<Waiter> shutDown();

private:
    bool isUrgent(int priority) const { return priority > urgentAbove_; }
    static bool before(const Job& a, const Job& b);
    void raise(Job& job, int priority);
    void reprioritize(Job& job);
    void callWorker();
    void work();

    WorkerPool& workers_;
    const int urgentAbove_;
    QObject* uiContext_;
    Decoded decoded_;

    // Shared with the workers.
    QMutex mutex_;
    std::vector<JobPtr> queue_;
    quint64 nextSeq_ = 0;
    int runningBackground_ = 0;
    int maxBackground_ = 1;
    std::atomic<qint64> decodes_{0};

    // UI thread only.
    QHash<ImageKey, JobPtr> pending_;
};

} // namespace platform
