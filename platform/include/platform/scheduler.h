// The clock of every timed run: one-shot waits that a coroutine awaits, real or virtual.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace platform {

using Micros = std::chrono::microseconds;

class Scheduler {
public:
    // Called once: with true when the delay has passed, with false when the scheduler goes away
    // first (the caller must then not touch anything it does not own).
    using Callback = std::function<void(bool fired)>;

    virtual ~Scheduler() = default;

    // Time since the scheduler was made.
    virtual Micros now() const = 0;
    // Runs callback once, on the UI thread, after delay.
    virtual void callAfter(Micros delay, Callback callback) = 0;

    // co_await scheduler.wait(d): a one-shot wait. Resumes with true when the delay has passed,
    // with false when the scheduler was torn down first.
    struct WaitAwaitable {
        Scheduler* scheduler;
        Micros delay;
        bool fired = false;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) {
            scheduler->callAfter(delay, [this, handle](bool ok) {
                fired = ok;
                handle.resume();
            });
        }
        bool await_resume() const noexcept { return fired; }
    };
    WaitAwaitable wait(Micros delay) { return WaitAwaitable{this, delay}; }
};

// The program's clock: precise single-shot Qt timers on the UI thread.
class RealScheduler : public Scheduler {
public:
    RealScheduler();
    ~RealScheduler() override;
    Micros now() const override;
    void callAfter(Micros delay, Callback callback) override;

private:
    QElapsedTimer clock_;
    std::unique_ptr<QObject> context_;
    std::map<std::uint64_t, Callback> pending_;
    std::uint64_t nextId_ = 0;
};

// A clock for tests: time moves only when the test advances it, and due callbacks run in order
// of their due time (then of their registration). Qt's posted events are delivered after each
// callback, so completions that a step posts take effect at that virtual moment.
class VirtualScheduler : public Scheduler {
public:
    ~VirtualScheduler() override;
    Micros now() const override { return now_; }
    void callAfter(Micros delay, Callback callback) override;

    // Runs every callback due up to now() + step, moving the clock to each one's time.
    void advance(Micros step);
    void advanceTo(Micros time);
    // Runs callbacks until none is pending or the clock would pass limit; returns whether idle.
    bool runUntilIdle(Micros limit = std::chrono::hours(24));
    std::size_t pendingCount() const { return pending_.size(); }
    // Time of the next pending callback, or -1 when none.
    Micros nextDue() const;

private:
    Micros now_{0};
    std::multimap<std::pair<Micros, std::uint64_t>, Callback> pending_;
    std::uint64_t nextId_ = 0;
};

} // namespace platform
