// What the benchmarks of timed pages share: the program's clock with a look at the page after
// each wait it ends, and a watch on how soon each step's photo is painted after its step.
#pragma once

#include "bench_support.h"
#include "model/photo_model.h"
#include "platform/navigator.h"
#include "platform/photo_view.h"
#include "platform/real_scheduler.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/slide_screen.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <cstdio>
#include <memory>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace bench {

// Opens the slideshow of a set made of paths, then its roulette, as a player does; null (and a
// line on stderr) when the roulette did not open.
inline app::RouletteScreen* openRoulette(platform::Navigator* navigator, const QStringList& paths) {
    auto set = std::make_shared<app::PhotoModel>(QStringLiteral("bench"), paths);
    navigator->push(new app::SlideScreen(set));
    runUntil([&] { return !navigator->transitionAnimation(); });
    runFor(200);
    press(navigator->top(), QStringLiteral("ルーレット画面"));
    auto* page = qobject_cast<app::RouletteScreen*>(navigator->top());
    if (!page)
        std::fprintf(stderr, "the roulette did not open\n");
    return page;
}

// Ten spins of page, each stopped at its own moment (short, long and in between) and run out
// to rest, with the players' caption between spins.
inline void spinTenTimes(app::RouletteScreen* page) {
    for (int runMs : {600, 2300, 1000, 4100, 300, 3300, 1700, 5200, 900, 2700}) {
        press(page, QStringLiteral("スタート"));
        runFor(runMs);
        press(page, QStringLiteral("ストップ"));
        runUntil([&] {
            auto* start = findButton(page, QStringLiteral("スタート"));
            return start && start->isEnabled();
        });
        runFor(800);
    }
}

// A step's photo counts as on time when it is painted within this long of the step.
inline constexpr double kOnTimeMs = 20;

// The program's clock, untouched unless speedUp is set (then every wait is that many times
// shorter), with a look at the page right after each wait it ends: a page's step runs inside
// that callback, so its end is the moment the photo changed.
class WatchedScheduler : public platform::Scheduler {
public:
    std::function<void()> beforeFire;
    std::function<void()> afterFire;
    int speedUp = 1;

    platform::Micros now() const override { return real_.now() * speedUp; }
    void callAfter(platform::Micros delay, Callback callback) override {
        real_.callAfter(delay / speedUp, [this, callback = std::move(callback)](bool fired) {
            if (fired && beforeFire)
                beforeFire();
            callback(fired);
            if (fired && afterFire)
                afterFire();
        });
    }

private:
    platform::RealScheduler real_;
};

// Follows every step of one page: when the photo it asks its view for changed, and when the
// view first painted that photo (its decoded image in hand).
class StepWatch : public QObject {
public:
    StepWatch(platform::PhotoView* view, WatchedScheduler& clock) : view_(view), clock_(clock) {
        timer_.start();
        view->installEventFilter(this);
        clock.beforeFire = [this] {
            firedAt_ = msSince(timer_);
            sourceBefore_ = view_->source();
        };
        clock.afterFire = [this] {
            if (view_->source() != sourceBefore_)
                open(firedAt_);
        };
    }
    ~StepWatch() override {
        clock_.beforeFire = nullptr;
        clock_.afterFire = nullptr;
    }
    StepWatch(const StepWatch&) = delete;
    StepWatch& operator=(const StepWatch&) = delete;

    // A step that is not a wait's end (a press that shows the first photo): from now.
    void openNow() { open(msSince(timer_)); }

    // Ends the step on show; a step whose photo was never painted before the next is late.
    void close() {
        if (current_) {
            latencies_.push_back(current_->paintedMs
                                     ? std::optional(*current_->paintedMs - current_->atMs)
                                     : std::nullopt);
            current_.reset();
        }
    }

    int steps() const { return int(latencies_.size()); }
    int neverPainted() const {
        return int(std::count(latencies_.begin(), latencies_.end(), std::nullopt));
    }
    double onTimePercent() const {
        const auto onTime = std::count_if(latencies_.begin(), latencies_.end(),
                                          [](auto ms) { return ms && *ms <= kOnTimeMs; });
        return latencies_.empty() ? 0 : 100.0 * double(onTime) / double(latencies_.size());
    }
    int late() const {
        return int(std::count_if(latencies_.begin(), latencies_.end(),
                                 [](auto ms) { return !ms || *ms > kOnTimeMs; }));
    }
    double slowestPaintedMs() const {
        double slowest = 0;
        for (const auto& ms : latencies_)
            slowest = std::max(slowest, ms.value_or(0));
        return slowest;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The paint that draws the step's photo: the view holds its decoded image.
        if (event->type() == QEvent::Paint && current_ && !current_->paintedMs) {
            if (view_->isShowingImage() && !view_->isShowingError() &&
                view_->source() == current_->source)
                current_->paintedMs = msSince(timer_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Step {
        double atMs;
        platform::ImageSource source;
        std::optional<double> paintedMs;
    };
    void open(double atMs) {
        close();
        if (!view_->source().isNull())
            current_ = Step{atMs, view_->source(), std::nullopt};
    }

    platform::PhotoView* view_;
    WatchedScheduler& clock_;
    QElapsedTimer timer_;
    double firedAt_ = 0;
    platform::ImageSource sourceBefore_;
    std::optional<Step> current_;
    std::vector<std::optional<double>> latencies_;
};

} // namespace bench
