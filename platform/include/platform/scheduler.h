// Scheduler: the clock of every timed run, one-shot waits that a coroutine awaits (a
// RealScheduler in the program, a VirtualScheduler in tests).
#pragma once

#include <chrono>
#include <coroutine>
#include <functional>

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

} // namespace platform
