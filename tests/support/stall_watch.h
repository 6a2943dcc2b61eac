// StallWatch: the UI thread's longest stall while the event loop runs, for the tests and the
// benchmarks alike.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

namespace testing {

// A 1 ms precise timer should come round every millisecond: the longest gap between two rounds,
// less that millisecond, is the longest stall (worstMs, what the user sees). On a machine that
// other programs keep busy much of that is time the thread spent waiting for a core; ownWorstMs
// leaves that out where the system tells it (Linux), which leaves the thread's own work and
// anything it blocked on, so a busy machine does not fail a test.
class StallWatch {
public:
    // Starts watching at once.
    StallWatch();
    // Forgets what was seen and watches again from now.
    void start();
    void stop();
    // Runs f (a press, a move of a virtual clock) and counts it as one turn of the loop.
    void turn(const std::function<void()>& f);
    // Forgets the time since the last round (a test's own checks between waits).
    void resync();
    double worstMs() const { return worst_; }
    double ownWorstMs() const { return ownWorst_; }

private:
    struct Mark {
        double wallMs;
        double queuedMs;
    };
    Mark now() const;
    void account(const Mark& from, const Mark& to);

    QTimer ticker_;
    QElapsedTimer clock_;
    Mark last_{};
    double worst_ = 0;
    double ownWorst_ = 0;
};

} // namespace testing
