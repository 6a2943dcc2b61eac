/*
 * Simulated clock for tests. Queued callbacks run in due-time order, and only when the test moves
 * the clock, with Qt posted events flushed around each one. A callback gets true when it is run
 * and false if the scheduler is destroyed first.
 */
#include "platform/virtual_scheduler.h"

#include <QCoreApplication>

namespace platform {

VirtualScheduler::~VirtualScheduler() {
    while (!pending_.empty()) {
        auto node = pending_.extract(pending_.begin());
        node.mapped()(false);
    }
}

void VirtualScheduler::callAfter(Micros delay, Callback callback) {
    if (delay < Micros(0))
        delay = Micros(0);
    // The rising id breaks ties, so callbacks with equal due times run in the order they were
    // scheduled.
    pending_.emplace(std::make_pair(now_ + delay, nextId_++), std::move(callback));
}

void VirtualScheduler::advanceTo(Micros time) {
    QCoreApplication::sendPostedEvents();
    while (!pending_.empty() && pending_.begin()->first.first <= time) {
        // The node is taken out before the call, so the callback can queue more work; anything due
        // by time runs in this same loop.
        auto node = pending_.extract(pending_.begin());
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
    return pending_.empty();
}

Micros VirtualScheduler::nextDue() const {
    return pending_.empty() ? Micros(-1) : pending_.begin()->first.first;
}

} // namespace platform
