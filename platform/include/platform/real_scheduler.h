// RealScheduler: the program's clock, precise single-shot Qt timers on the UI thread.
#pragma once

#include "platform/scheduler.h"

#include <QElapsedTimer>
#include <QObject>
#include <cstdint>
#include <map>
#include <memory>

namespace platform {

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

} // namespace platform
