/*
 * Wraps a Qt thread pool with a hold mode so tests decide when jobs run. While held, start() parks
 * jobs in a mutex-guarded queue, runHeld() runs the oldest one on the calling thread, and
 * release() ends the hold and passes every parked job to the pool.
 */
#include "platform/worker_pool.h"

#include <algorithm>

namespace platform {

WorkerPool::WorkerPool(int threads) {
    pool_.setMaxThreadCount(std::max(1, threads));
}

WorkerPool::~WorkerPool() {
    {
        QMutexLocker lock(&mutex_);
        // Parked jobs are dropped without running; only jobs already in the pool are waited for.
        held_.clear();
    }
    pool_.waitForDone();
}

void WorkerPool::start(std::function<void()> job) {
    {
        QMutexLocker lock(&mutex_);
        if (holding_) {
            held_.push_back(std::move(job));
            return;
        }
    }
    pool_.start(std::move(job));
}

void WorkerPool::waitForDone() {
    pool_.waitForDone();
}

void WorkerPool::hold() {
    QMutexLocker lock(&mutex_);
    holding_ = true;
}

int WorkerPool::heldCount() const {
    QMutexLocker lock(&mutex_);
    return int(held_.size());
}

bool WorkerPool::runHeld() {
    std::function<void()> job;
    {
        QMutexLocker lock(&mutex_);
        if (held_.empty())
            return false;
        job = std::move(held_.front());
        held_.pop_front();
    }
    // The job runs outside the lock, so it may itself call start() or runHeld().
    job();
    return true;
}

void WorkerPool::release() {
    std::deque<std::function<void()>> jobs;
    {
        QMutexLocker lock(&mutex_);
        holding_ = false;
        jobs.swap(held_);
    }
    for (auto& job : jobs)
        pool_.start(std::move(job));
}

} // namespace platform
