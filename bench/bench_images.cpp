// How fast a large photo becomes a display-ready image, and how a grid of a thousand large
// photos opens and scrolls. Prints "BENCH <name> <value> <unit>" lines.
#include "bench_support.h"
#include "platform/image_decoder.h"
#include "platform/service_registry.h"
#include "platform/threaded_image_pipeline.h"
#include "ui/widgets/photo_grid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <qcoro/qcorotask.h>

using platform::ImageSource;
using platform::ThreadedImagePipeline;

namespace {

using bench::msSince;
using bench::report;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The decoder everyone compares with, on the same file, a quarter of the size, as a process.
double djpegQuarterMs(const QString& path) {
    QProcess djpeg;
    djpeg.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    djpeg.start(QStringLiteral("djpeg"), {QStringLiteral("-scale"), QStringLiteral("1/4"), path});
    djpeg.waitForFinished(-1);
    const double ms = msSince(timer);
    return djpeg.exitStatus() == QProcess::NormalExit && djpeg.exitCode() == 0 ? ms : -1;
}

// From a path to a display-ready image in the slideshow's photo box (W × 0.7 by H × 0.8 of a
// 1280 × 800 window), through the pipeline with an empty cache, against djpeg -scale 1/4.
void photoReady(const QString& photo, ThreadedImagePipeline& pipeline) {
    const QSize box(896, 640);
    const auto source = ImageSource::file(photo);
    QCoro::waitFor(pipeline.load(source, box)); // loads the plug-in and warms the file cache
    djpegQuarterMs(photo);
    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<double> decodeOnly;
    for (int i = 0; i < 9; ++i) {
        const double djpeg = djpegQuarterMs(photo);
        if (djpeg < 0) {
            std::fprintf(stderr, "djpeg failed; is libjpeg-turbo-progs installed?\n");
            return;
        }
        theirs.push_back(djpeg);
        pipeline.clearCache();
        QElapsedTimer timer;
        timer.start();
        const QImage image = QCoro::waitFor(pipeline.load(source, box));
        ours.push_back(msSince(timer));
        if (image.size() != QSize(896, 597))
            std::fprintf(stderr, "unexpected size %dx%d\n", image.width(), image.height());
        timer.restart();
        platform::decodeImage(source, box);
        decodeOnly.push_back(msSince(timer));
    }
    report("photo_ready_ms", median(ours), "ms");
    report("photo_decode_ms", median(decodeOnly), "ms");
    report("djpeg_quarter_ms", median(theirs), "ms");
    report("photo_ready_ratio", median(ours) / median(theirs), "ratio");
}

// The all-photos page as it is laid out in a 1280 × 800 window: a margin, a title, the grid.
struct GridPage {
    QWidget window;
    app::PhotoGrid* grid;

    explicit GridPage(const QList<ImageSource>& sources) {
        window.resize(1280, 800);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(13, 13, 13, 13);
        auto* title = new QLabel(QStringLiteral("全写真"));
        QFont font = title->font();
        font.setPixelSize(1280 / 30);
        font.setWeight(QFont::Black);
        title->setFont(font);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        grid = new app::PhotoGrid(platform::ImagePipeline::instance());
        grid->setPlacement(platform::ImageSlot::Placement::Centered);
        column->addWidget(grid, 1);
        window.show();
        grid->setSources(sources);
    }

    // The cells that show, even in part, in the grid's view now.
    std::pair<int, int> visibleCells() const {
        const int cell = std::max(1, grid->cellSize());
        const int top = grid->verticalScrollBar()->value();
        const int first = top / cell * 5;
        const int last = (top + grid->viewport()->height() - 1) / cell * 5 + 4;
        return {first, std::min(last, grid->count() - 1)};
    }
    bool visibleShown() const {
        const auto [first, last] = visibleCells();
        for (int i = first; i <= last; ++i)
            if (!grid->cellShowsImage(i))
                return false;
        return true;
    }
};

QList<ImageSource> thousandPhotos(const QString& photo, const QDir& dir) {
    // Hard links: a thousand paths (the cache keys by path) without a thousand copies on disk.
    QList<ImageSource> sources;
    for (int i = 0; i < 1000; ++i) {
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i, 4, 10, QChar('0')));
        std::error_code error;
        std::filesystem::create_hard_link(photo.toStdString(), path.toStdString(), error);
        if (error)
            std::filesystem::copy_file(photo.toStdString(), path.toStdString(), error);
        sources << ImageSource::file(path);
    }
    return sources;
}

void gridFirstScreen(const QList<ImageSource>& sources) {
    std::vector<double> runs;
    qint64 decodes = 0;
    for (int run = 0; run < 3; ++run) {
        auto pipeline = std::make_shared<ThreadedImagePipeline>();
        platform::services().imagePipeline = pipeline;
        QElapsedTimer timer;
        timer.start();
        GridPage page(sources);
        while (!page.visibleShown() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        runs.push_back(msSince(timer));
        decodes = pipeline->decodesStarted();
    }
    platform::services().imagePipeline.reset();
    report("grid_1000_first_screen_ms", median(runs), "ms");
    report("grid_1000_first_screen_decodes", double(decodes), "decodes");
}

// The longest time the event loop does not come round while the page opens and the grid is
// scrolled down three screens at about 2400 pixels a second.
void gridStalls(const QList<ImageSource>& sources) {
    platform::services().imagePipeline = std::make_shared<ThreadedImagePipeline>();
    bench::StallWatch stalls;
    std::unique_ptr<GridPage> page;
    QEventLoop loop;
    QTimer scroller;
    scroller.setTimerType(Qt::PreciseTimer);
    scroller.setInterval(16);
    int target = 0;
    QObject::connect(&scroller, &QTimer::timeout, [&] {
        QScrollBar* bar = page->grid->verticalScrollBar();
        bar->setValue(bar->value() + 40);
        if (bar->value() >= target || bar->value() >= bar->maximum()) {
            scroller.stop();
            // Let the last screen's thumbnails arrive while the ticker keeps watching.
            QTimer::singleShot(1500, &loop, &QEventLoop::quit);
        }
    });
    stalls.start();
    QTimer::singleShot(20, [&] {
        page = std::make_unique<GridPage>(sources); // the opening counts as well
        target = 3 * page->grid->viewport()->height();
        QTimer::singleShot(300, &scroller, qOverload<>(&QTimer::start));
    });
    loop.exec();
    stalls.stop();
    page.reset();
    platform::services().imagePipeline.reset();
    report("grid_ui_max_stall_ms", stalls.worstMs(), "ms");
    report("grid_ui_max_own_stall_ms", stalls.ownWorstMs(), "ms");
}

} // namespace

int main(int argc, char** argv) {
    bench::quietOffscreenWarnings();
    QApplication application(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    bench::makePhoto(photo, 0);
    {
        auto pipeline = std::make_shared<ThreadedImagePipeline>();
        platform::services().imagePipeline = pipeline;
        std::fprintf(stderr, "test photo: 6000x4000, %.1f MB, %d decode workers\n",
                     double(QFileInfo(photo).size()) / (1 << 20), pipeline->workerCount());
        photoReady(photo, *pipeline);
        platform::services().imagePipeline.reset();
    }
    QDir links(dir.path());
    links.mkdir(QStringLiteral("grid"));
    links.cd(QStringLiteral("grid"));
    const auto sources = thousandPhotos(photo, links);
    gridFirstScreen(sources);
    gridStalls(sources);
    return 0;
}
