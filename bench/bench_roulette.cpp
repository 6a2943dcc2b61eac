// The roulette over a set of 50 camera-sized photos on the real clock: how often a step's photo is
// on screen in time, how long the event loop stalls while it spins, and the peak memory.
// Prints "BENCH <name> <value> <unit>" lines.
#include "bench_app.h"
#include "bench_support.h"
#include "main.h"
#include "model/photo_model.h"
#include "platform/image_pipeline.h"
#include "platform/navigator.h"
#include "platform/photo_view.h"
#include "platform/service_registry.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/slide_screen.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace {

constexpr int kPhotos = 50;
// A step's photo counts as on time when it is painted within this long of the step.
constexpr double kOnTimeMs = 20;

// The program's clock, untouched, with a look at the page right after each wait it ends: the
// roulette's step runs inside that callback, so its end is the moment photoIndex changed.
class WatchedScheduler : public platform::Scheduler {
public:
    std::function<void()> beforeFire;
    std::function<void()> afterFire;

    platform::Micros now() const override { return real_.now(); }
    void callAfter(platform::Micros delay, Callback callback) override {
        real_.callAfter(delay, [this, callback = std::move(callback)](bool fired) {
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

// Follows every step of one roulette page: when photoIndex changed and when the view first
// painted that step's photo (its decoded image in hand).
class StepWatch : public QObject {
public:
    StepWatch(app::RouletteScreen* page, WatchedScheduler& clock) : page_(page) {
        clock_.start();
        page->photoView()->installEventFilter(this);
        clock.beforeFire = [this] {
            firedAt_ = bench::msSince(clock_);
            indexBefore_ = page_->state()->photoIndex;
        };
        clock.afterFire = [this] {
            if (page_->state()->photoIndex == indexBefore_)
                return;
            close();
            current_ = Step{firedAt_, page_->photoView()->source(), std::nullopt};
        };
    }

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
            const auto* view = page_->photoView();
            if (view->isShowingImage() && !view->isShowingError() &&
                view->source() == current_->source)
                current_->paintedMs = bench::msSince(clock_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Step {
        double atMs;
        platform::ImageSource source;
        std::optional<double> paintedMs;
    };
    app::RouletteScreen* page_;
    QElapsedTimer clock_;
    double firedAt_ = 0;
    int indexBefore_ = 0;
    std::optional<Step> current_;
    std::vector<std::optional<double>> latencies_;
};

// What the roulette's call at every step costs: its eight photos decoded already, and on their
// way (no decode can finish while the loop does not run).
void prefetchCost(const QStringList& paths, QSize box) {
    auto& pipeline = platform::ImagePipeline::instance();
    QList<platform::ImageSource> upcoming;
    for (int i = 0; i < 8; ++i)
        upcoming.append(platform::ImageSource::file(paths[i]));
    auto perCallUs = [&](QSize size) {
        QObject owner;
        constexpr int kCalls = 10000;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kCalls; ++i)
            pipeline.prefetch(&owner, upcoming, size, 4);
        return double(timer.nsecsElapsed()) / 1e3 / kCalls;
    };
    bench::report("roulette_prefetch_cached_us", perCallUs(box), "us");
    bench::report("roulette_prefetch_in_flight_us", perCallUs(box - QSize(1, 1)), "us");
}

// A RouletteScreen in a 1280 × 800 window, opened from the set's slideshow; "スタート" a second
// after it opens, then ten spins stopped at varied moments, each run out to rest.
void spins(const QStringList& paths) {
    auto& registry = platform::services();
    auto clock = std::make_shared<WatchedScheduler>();
    registry.scheduler = clock;                   // real timers; no audio service: the silent one
    registry.consoleSink = [](const QString&) {}; // the pages' diagnostics are not measured
    bench::AppWindow app;
    auto* navigator = app.navigator;

    auto set = std::make_shared<app::PhotoModel>(QStringLiteral("bench"), paths);
    navigator->push(new app::SlideScreen(set));
    bench::runUntil([&] { return !navigator->transitionAnimation(); });
    bench::runFor(200);
    bench::press(navigator->top(), QStringLiteral("ルーレット画面"));
    auto* page = qobject_cast<app::RouletteScreen*>(navigator->top());
    if (!page) {
        std::fprintf(stderr, "the roulette did not open\n");
        return;
    }
    StepWatch steps(page, *clock);
    bench::runFor(1000);

    bench::StallWatch stalls;
    stalls.start();
    // How long each spin runs before "ストップ", in ms: short, long and in between.
    for (int runMs : {600, 2300, 1000, 4100, 300, 3300, 1700, 5200, 900, 2700}) {
        bench::press(page, QStringLiteral("スタート"));
        bench::runFor(runMs);
        bench::press(page, QStringLiteral("ストップ"));
        bench::runUntil([&] {
            auto* start = bench::findButton(page, QStringLiteral("スタート"));
            return start && start->isEnabled();
        });
        // The players caption the photo before the next spin.
        bench::runFor(800);
    }
    stalls.stop();
    steps.close();
    clock->beforeFire = nullptr;
    clock->afterFire = nullptr;
    std::fprintf(stderr,
                 "%d steps: %d photos not painted before the next step, the slowest painted "
                 "%.1f ms after its step\n",
                 steps.steps(), steps.neverPainted(), steps.slowestPaintedMs());

    bench::report("roulette_on_time_pct", steps.onTimePercent(), "%");
    bench::report("roulette_ui_max_stall_ms", stalls.worstMs(), "ms");
    bench::report("roulette_ui_max_own_stall_ms", stalls.ownWorstMs(), "ms");
    bench::report("roulette_peak_rss_mb", double(bench::statusKb("VmHWM")) / 1024, "MB");
    prefetchCost(paths, page->photoView()->size());
}

} // namespace

int main(int argc, char** argv) {
    if (bench::photoMakerMain(argc, argv))
        return 0;
    bench::quietOffscreenWarnings();
    QApplication application(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QElapsedTimer making;
    making.start();
    const QStringList paths = bench::makePhotos(QDir(dir.path()), kPhotos);
    qint64 bytes = 0;
    for (const QString& path : paths)
        bytes += QFileInfo(path).size();
    std::fprintf(stderr, "%d photos of 6000x4000, %.1f MB on average, made in %.0f s\n", kPhotos,
                 double(bytes) / kPhotos / (1 << 20), double(making.elapsed()) / 1000);
    platform::services().reset();
    spins(paths);
    // Workers and timers go before the application does.
    platform::services().reset();
    return 0;
}
