#include "platform/real_scheduler.h"

#include <QTimer>
#include <algorithm>

namespace platform {

RealScheduler::RealScheduler() : context_(std::make_unique<QObject>()) {
    clock_.start();
}

RealScheduler::~RealScheduler() {
    // Timers die with their context; tell every waiter that its wait will never end.
    context_.reset();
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

} // namespace platform
