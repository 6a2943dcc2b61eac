// Dropping a folder of 1,000 camera JPEGs on the new set screen: the time from the drop until all
// 1,000 cells are listed, and the UI thread's worst stall meanwhile. Three drops, each on a fresh
// page; the median time and the worst stall are reported.
// Prints "BENCH <name> <value> <unit>" lines.
#include "bench_app.h"
#include "bench_support.h"
#include "main.h"
#include "platform/navigator.h"
#include "platform/service_registry.h"
#include "ui/screens/register_screen.h"
#include "ui/widgets/photo_grid.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

constexpr int kPhotos = 1000;
constexpr int kDrops = 3;

// A folder of kPhotos JPEGs named as a camera names them. The check reads each file's header
// only, so one photo copied under every name costs what distinct photos would.
bool makeFolder(const QDir& dir) {
    const QString model = dir.filePath(QStringLiteral("model.jpg"));
    bench::makePhoto(model, 1, QSize(1600, 1200));
    for (int i = 1; i <= kPhotos; ++i)
        if (!QFile::copy(model,
                         dir.filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QChar('0')))))
            return false;
    return QFile::remove(model);
}

// One drop of the folder on a fresh new set screen: milliseconds until every cell is listed.
double dropOnce(platform::Navigator* navigator, const QString& folder, bench::StallWatch& watch,
                double& worstStall, double& ownWorstStall) {
    navigator->pushNamed(QStringLiteral("register_screen"));
    bench::runFor(300);
    auto* page = qobject_cast<app::RegisterScreen*>(navigator->top());
    if (!page)
        return -1;
    QWidget* under = page->grid()->viewport();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(folder)});
    const QPoint at = under->rect().center();
    watch.start();
    QElapsedTimer timer;
    timer.start();
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &drop);
    const bool listed = bench::runUntil([&] { return page->grid()->count() == kPhotos; });
    const double ms = bench::msSince(timer);
    watch.stop();
    worstStall = std::max(worstStall, watch.worstMs());
    ownWorstStall = std::max(ownWorstStall, watch.ownWorstMs());
    return listed ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    bench::quietOffscreenWarnings();
    QApplication application(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !makeFolder(QDir(dir.path()))) {
        std::fprintf(stderr, "could not make the photo folder\n");
        return 1;
    }
    auto& registry = platform::services();
    registry.reset();
    registry.consoleSink = [](const QString&) {};
    {
        bench::AppWindow app;
        auto* navigator = app.navigator;
        navigator->setTransitionDuration(0);
        bench::StallWatch watch;
        std::vector<double> times;
        double worst = 0;
        double ownWorst = 0;
        for (int i = 0; i < kDrops; ++i) {
            const double ms = dropOnce(navigator, dir.path(), watch, worst, ownWorst);
            if (ms < 0) {
                std::fprintf(stderr, "drop %d did not list every photo\n", i);
                return 1;
            }
            times.push_back(ms);
        }
        std::sort(times.begin(), times.end());
        std::fprintf(stderr,
                     "drops of %d photos: %.0f, %.0f, %.0f ms; worst stall %.1f ms, of it "
                     "the UI thread's own %.1f ms\n",
                     kPhotos, times[0], times[1], times[2], worst, ownWorst);
        bench::report("drop_1000_ms", times[kDrops / 2], "ms");
        bench::report("drop_ui_max_stall_ms", worst, "ms");
        bench::report("drop_ui_own_stall_ms", ownWorst, "ms");
    }
    // Workers and timers go before the application does.
    registry.reset();
    return 0;
}
