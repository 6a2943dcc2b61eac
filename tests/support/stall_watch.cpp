/*
 * Measures the longest stall of the thread's event loop: a 1 ms precise ticker compares wall time
 * between ticks, and turn() times one call directly. worst_ keeps the largest gap beyond the
 * expected millisecond. ownWorst_ also subtracts the time the thread was runnable but waiting for
 * a core, read from /proc on Linux.
 */
#include "stall_watch.h"

#include <QFile>
#include <algorithm>

namespace testing {

StallWatch::StallWatch() {
    ticker_.setTimerType(Qt::PreciseTimer);
    ticker_.setInterval(1);
    QObject::connect(&ticker_, &QTimer::timeout, [this] {
        const Mark mark = now();
        account(last_, mark);
        last_ = mark;
    });
    clock_.start();
    start();
}

void StallWatch::start() {
    worst_ = 0;
    ownWorst_ = 0;
    last_ = now();
    ticker_.start();
}

void StallWatch::stop() {
    ticker_.stop();
}

StallWatch::Mark StallWatch::now() const {
    Mark mark{double(clock_.nsecsElapsed()) / 1e6, 0};
#if defined(Q_OS_LINUX)
    // Nanoseconds on a core, nanoseconds runnable but waiting for one, turns on a core.
    QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
    if (stats.open(QIODevice::ReadOnly))
        mark.queuedMs = double(stats.readAll().split(' ').value(1).toLongLong()) / 1e6;
#endif
    return mark;
}

void StallWatch::account(const Mark& from, const Mark& to) {
    // The ticker's own millisecond is no stall.
    const double wall = to.wallMs - from.wallMs;
    worst_ = std::max(worst_, wall - 1);
    // Ticks 12 ms apart with 5 ms more queued give worst 11 and own 6; off Linux queued stays 0,
    // so both match.
    ownWorst_ = std::max(ownWorst_, wall - (to.queuedMs - from.queuedMs) - 1);
}

void StallWatch::turn(const std::function<void()>& f) {
    const Mark before = now();
    f();
    const Mark after = now();
    account(before, after);
    // The next tick measures from after f, so f's time is not counted twice.
    last_ = after;
}

void StallWatch::resync() {
    // Leaves a pause that just ended out of the next gap.
    last_ = now();
}

} // namespace testing
