// VirtualScheduler: a clock for tests. Time moves only when the test advances it, and due
// callbacks run in order of their due time (then of their registration). Qt's posted events are
// delivered after each callback, so completions that a step posts take effect at that virtual
// moment.
#pragma once

#include "platform/scheduler.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

namespace platform {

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
