// What a page left beneath the others keeps: the resident memory that 1,000 navigations between
// the slideshow, the roulette and the all-photos grid of a 50-photo set add, per page added.
// Prints "BENCH <name> <value> <unit>" lines.
#include "bench_app.h"
#include "bench_support.h"
#include "main.h"
#include "model/photo_model.h"
#include "platform/navigator.h"
#include "platform/photo_view.h"
#include "platform/service_registry.h"
#include "ui/screens/all_images_screen.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/photo_grid.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

constexpr int kPhotos = 50;
constexpr int kNavigations = 1000;
// A slideshow left running ends within two 5-second waits; a roulette runs out in 4.4 s.
constexpr int kRunsEndMs = 11000;

// Moves from page to page by their buttons, as a user would: the slideshow opens the roulette
// and the grid in turn, and each of those leads back to a new slideshow. Every visit waits
// until its photos are on show.
class Tour {
public:
    explicit Tour(platform::Navigator* navigator) : navigator_(navigator) {}

    // While warming up, each roulette visit also waits until the whole set it prepares ahead is
    // decoded, so that the cache is as full as the tour ever makes it before memory is measured.
    void setWaitForPreparedSets(bool wait) { waitForPreparedSets_ = wait; }

    // One navigation: shows the photos of the page on top, then leaves it.
    bool step() {
        QWidget* page = navigator_->top();
        if (auto* slides = qobject_cast<app::SlideScreen*>(page)) {
            if (!bench::press(slides, QStringLiteral("スライドスタート")) ||
                !bench::runUntil([&] { return slides->photoView()->isShowingImage(); }))
                return false;
            toRoulette_ = !toRoulette_;
            return bench::press(slides, toRoulette_ ? QStringLiteral("ルーレット画面")
                                                    : QStringLiteral("全写真を表示"));
        }
        if (auto* roulette = qobject_cast<app::RouletteScreen*>(page)) {
            if (!bench::press(roulette, QStringLiteral("スタート")) ||
                !bench::runUntil([&] { return roulette->photoView()->isShowingImage(); }))
                return false;
            if (waitForPreparedSets_)
                waitForDecodesToStop();
            return bench::press(roulette, QStringLiteral("戻る"));
        }
        if (auto* all = qobject_cast<app::AllImagesScreen*>(page)) {
            app::PhotoGrid* grid = all->grid();
            if (!bench::runUntil([&] { return visibleShown(grid); }))
                return false;
            return bench::press(all, QStringLiteral("戻る"));
        }
        return false;
    }

private:
    static void waitForDecodesToStop() {
        auto& pipeline = bench::imagePipeline();
        for (int quiet = 0; quiet < 30000; quiet += 250) {
            const qint64 started = pipeline.decodesStarted();
            bench::runFor(250);
            if (pipeline.decodesStarted() == started)
                return;
        }
    }

    static bool visibleShown(app::PhotoGrid* grid) {
        const int cell = std::max(1, grid->cellSize());
        const int top = grid->verticalScrollBar()->value();
        const int last =
            std::min(grid->count() - 1, (top + grid->viewport()->height() - 1) / cell * 5 + 4);
        for (int i = top / cell * 5; i <= last; ++i)
            if (!grid->cellShowsImage(i))
                return false;
        return true;
    }

    platform::Navigator* navigator_;
    bool toRoulette_ = false;
    bool waitForPreparedSets_ = false;
};

// Resident memory once every run left behind has ended.
qint64 settledRssKb() {
    bench::runFor(kRunsEndMs);
    return bench::trimmedRssKb();
}

void hiddenPages(const QStringList& paths) {
    auto& registry = platform::services();
    registry.consoleSink = [](const QString&) {}; // the pages' diagnostics are not measured
    bench::AppWindow app;
    auto* navigator = app.navigator;
    // The slides take no time here: what is measured is what the pages keep.
    navigator->setTransitionDuration(0);
    navigator->push(new app::SlideScreen(std::make_shared<app::PhotoModel>("bench", paths)));

    Tour tour(navigator);
    // Warm-up: every photo the tour shows or prepares is decoded and cached, and Qt's own caches
    // are full.
    tour.setWaitForPreparedSets(true);
    for (int i = 0; i < 60; ++i)
        if (!tour.step()) {
            std::fprintf(stderr, "the tour stopped at warm-up step %d\n", i);
            return;
        }
    tour.setWaitForPreparedSets(false);
    auto& pipeline = bench::imagePipeline();
    const qint64 before = settledRssKb();
    const qint64 cacheBefore = pipeline.cacheBytes();
    const int pagesBefore = navigator->depth();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kNavigations; ++i)
        if (!tour.step()) {
            std::fprintf(stderr, "the tour stopped at step %d\n", i);
            return;
        }
    const double tourSeconds = double(timer.elapsed()) / 1000;
    const qint64 after = settledRssKb();
    const int added = navigator->depth() - pagesBefore;
    std::fprintf(stderr,
                 "%d pages added in %.1f s; resident %.1f MB before, %.1f MB after; decoded photos "
                 "cached %.1f MB before, %.1f MB after\n",
                 added, tourSeconds, double(before) / 1024, double(after) / 1024,
                 double(cacheBefore) / (1 << 20), double(pipeline.cacheBytes()) / (1 << 20));
    bench::report("hidden_page_kb", double(after - before) / added, "KB");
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
    // Photos of a modest size: a hidden page should hold none of them, whatever their size.
    const QStringList paths = bench::makePhotos(QDir(dir.path()), kPhotos, QSize(2000, 1500));
    platform::services().reset();
    hiddenPages(paths);
    // Workers and timers go before the application does.
    platform::services().reset();
    return 0;
}
