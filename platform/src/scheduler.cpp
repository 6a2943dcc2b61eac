/*
 * Two schedulers that run callbacks after a delay in microseconds. RealScheduler uses a monotonic
 * clock and Qt single-shot timers. VirtualScheduler keeps its own clock, which moves only when
 * advanceTo, advance or runUntilIdle is called. A callback gets true when it runs and false when
 * its scheduler is destroyed first.
 */
#include "platform/scheduler.h"

#include <QCoreApplication>
#include <QTimer>

namespace platform {

RealScheduler::RealScheduler() : context_(std::make_unique<QObject>()) {
    clock_.start();
}

RealScheduler::~RealScheduler() {
    // Timers die with their context; tell every waiter that its wait will never end.
    context_.reset();
    // The map is moved out first, so a callback that calls callAfter while being told false adds
    // to the emptied pending_ rather than the map being walked.
    auto pending = std::move(pending_);
    for (auto& [id, callback] : pending)
        callback(false);
}

Micros RealScheduler::now() const {
    return Micros(clock_.nsecsElapsed() / 1000);
}

void RealScheduler::callAfter(Micros delay, Callback callback) {
    const auto id = nextId_++;
    pending_.emplace(id, std::move(callback));
    // Round to the nearest millisecond; a precise timer keeps the error within a millisecond,
    // where Qt's coarse default may drift by 5 % of the interval.
    const int ms = static_cast<int>((delay.count() + 500) / 1000);
    QTimer::singleShot(std::max(ms, 0), Qt::PreciseTimer, context_.get(), [this, id] {
        auto it = pending_.find(id);
        if (it == pending_.end())
            return;
        Callback cb = std::move(it->second);
        pending_.erase(it);
        cb(true);
    });
}

VirtualScheduler::~VirtualScheduler() {
    while (!pending_.empty()) {
        auto node = pending_.extract(pending_.begin());
        node.mapped()(false);
    }
}

void VirtualScheduler::callAfter(Micros delay, Callback callback) {
    if (delay < Micros(0))
        delay = Micros(0);
    // The key pairs the due time with a running id, so callbacks due at the same time run in the
    // order they were scheduled.
    pending_.emplace(std::make_pair(now_ + delay, nextId_++), std::move(callback));
}

void VirtualScheduler::advanceTo(Micros time) {
    // Posted events are delivered before the first callback and after each one, so work a callback
    // posts is handled before the clock moves on.
    QCoreApplication::sendPostedEvents();
    while (!pending_.empty() && pending_.begin()->first.first <= time) {
        auto node = pending_.extract(pending_.begin());
        // The clock stands at the callback's own due time while it runs.
        now_ = node.key().first;
        node.mapped()(true);
        QCoreApplication::sendPostedEvents();
    }
    if (time > now_)
        now_ = time;
}

void VirtualScheduler::advance(Micros step) {
    advanceTo(now_ + step);
}

bool VirtualScheduler::runUntilIdle(Micros limit) {
    const Micros end = now_ + limit;
    while (!pending_.empty() && pending_.begin()->first.first <= end)
        advanceTo(pending_.begin()->first.first);
    // True only when nothing is left; callbacks due after now plus limit stay pending.
    return pending_.empty();
}

Micros VirtualScheduler::nextDue() const {
    // -1 means nothing is pending.
    return pending_.empty() ? Micros(-1) : pending_.begin()->first.first;
}

} // namespace platform
