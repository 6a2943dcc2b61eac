// WorkerPool: threads that run jobs off the UI thread. A test can hold the jobs and run them one
// at a time on its own thread, so what runs, and in what order, is exact.
#pragma once

#include <QMutex>
#include <QThreadPool>
#include <deque>
#include <functional>

namespace platform {

class WorkerPool {
public:
    explicit WorkerPool(int threads);
    // Waits for the jobs that have begun; held jobs never run.
    ~WorkerPool();

    void start(std::function<void()> job);
    void waitForDone();
    int threadCount() const { return pool_.maxThreadCount(); }

    // From now on jobs wait until the test runs them.
    void hold();
    int heldCount() const;
    // Runs the oldest held job on the calling thread; false when none is held.
    bool runHeld();
    // Hands every held job to the threads and stops holding.
    void release();

private:
    mutable QMutex mutex_; // jobs may start jobs from a worker
    bool holding_ = false;
    std::deque<std::function<void()>> held_;
    QThreadPool pool_;
};

} // namespace platform
