// The roulette over a set of 50 camera-sized photos on the real clock: how often a step's photo is
// on screen in time, how long the event loop stalls while it spins, and the peak memory.
// Prints "BENCH <name> <value> <unit>" lines.
#include "bench_app.h"
#include "bench_steps.h"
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

namespace {

constexpr int kPhotos = 50;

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
    auto clock = std::make_shared<bench::WatchedScheduler>();
    registry.scheduler = clock;                   // real timers; no audio service: the silent one
    registry.consoleSink = [](const QString&) {}; // the pages' diagnostics are not measured
    bench::AppWindow app;
    auto* navigator = app.navigator;

    auto* page = bench::openRoulette(navigator, paths);
    if (!page)
        return;
    bench::StepWatch steps(page->photoView(), *clock);
    bench::runFor(1000);

    bench::StallWatch stalls;
    stalls.start();
    bench::spinTenTimes(page);
    stalls.stop();
    steps.close();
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
