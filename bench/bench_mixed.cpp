// The roulette and the slideshow over the photos people really bring: 100 photos of 48 MP and
// 12 MP JPEG (some portraits turned by their EXIF tag), 24 MP PNG and 12 MP WebP, in one mixed
// set. How often a step's photo is painted on time, the event loop's longest stall and the peak
// memory. The set is made from the sample photos the first time (slow: several minutes on two
// cores) and kept in the build tree; a change of kMixedSetVersion makes it again.
// Prints "BENCH <name> <value> <unit>" lines.
#include "bench_app.h"
#include "bench_steps.h"
#include "bench_support.h"
#include "model/photo_model.h"
#include "platform/image_decoder.h"
#include "platform/navigator.h"
#include "platform/service_registry.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/slide_screen.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QSaveFile>

#include <array>
#include <cstring>

namespace {

// Bump when the photos below change: the kept set is then made again.
constexpr int kMixedSetVersion = 1;

enum class Kind { Jpeg48, Png24, Portrait12, Webp12 };

struct Plan {
    Kind kind;
    int count;
    QSize stored; // the pixels as the file stores them
};

// 40 JPEGs of 48 MP, 30 PNGs of 24 MP, 20 portrait JPEGs of 12 MP stored on their side with an
// EXIF tag that turns them upright, 10 WebPs of 12 MP.
constexpr std::array kPlan{
    Plan{Kind::Jpeg48, 40, {8000, 6000}},
    Plan{Kind::Png24, 30, {6000, 4000}},
    Plan{Kind::Portrait12, 20, {4000, 3000}},
    Plan{Kind::Webp12, 10, {4000, 3000}},
};

// The kind of each photo of the set, in the order the set lists them: shuffled, as a folder of
// a party's photos from several phones and a laptop would be.
std::vector<Kind> kinds() {
    std::vector<Kind> all;
    for (const Plan& plan : kPlan)
        all.insert(all.end(), std::size_t(plan.count), plan.kind);
    QRandomGenerator random(18);
    for (std::size_t i = all.size() - 1; i > 0; --i)
        std::swap(all[i], all[random.bounded(quint32(i + 1))]);
    return all;
}

const Plan& planOf(Kind kind) {
    for (const Plan& plan : kPlan)
        if (plan.kind == kind)
            return plan;
    return kPlan[0];
}

QString fileName(int index, Kind kind) {
    const char* suffix = kind == Kind::Png24 ? "png" : kind == Kind::Webp12 ? "webp" : "jpg";
    return QStringLiteral("mixed_%1.%2").arg(index, 3, 10, QChar('0')).arg(QLatin1String(suffix));
}

// A sample photo scaled up to fill size, cropped to it, under fine sensor-like noise so that it
// compresses about as badly as a camera's photo does.
QImage photoLike(int index, QSize size) {
    const QImage sample(QStringLiteral(":/assets/images/%1.jpg").arg(index % 10));
    QImage scaled = sample.convertToFormat(QImage::Format_RGB32)
                        .scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage image = scaled.copy(QRect(
        QPoint((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2), size));
    scaled = QImage();
    quint32 state = 0x9e3779b9u * quint32(index + 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // xorshift32: 48 million draws a photo, so no heavier generator.
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int grain = int(state % 13) - 6;
            const int tint = int((state >> 8) % 5) - 2;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + grain + tint, 0, 255),
                           std::clamp(qGreen(p) + grain, 0, 255),
                           std::clamp(qBlue(p) + grain - tint, 0, 255));
        }
    }
    return image;
}

// An APP1 segment with a minimal EXIF block: the orientation tag alone.
QByteArray exifOrientation(quint16 orientation) {
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8); // big-endian TIFF header, IFD at offset 8
    tiff += QByteArray("\0\x01", 2);          // one entry
    tiff += QByteArray("\x01\x12\0\x03", 4);  // Orientation, SHORT
    tiff += QByteArray("\0\0\0\x01", 4);      // count 1
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    tiff += QByteArray("\0\0", 2);     // padding of the value
    tiff += QByteArray("\0\0\0\0", 4); // no next IFD
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(body.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    return segment + body;
}

bool makeOne(const QDir& dir, int index, Kind kind) {
    const Plan& plan = planOf(kind);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (kind == Kind::Portrait12) {
        // Taken upright, stored on its side as a phone's sensor reads it; the tag (6: turn a
        // quarter clockwise) sets it upright again.
        const QImage upright = photoLike(index, plan.stored.transposed());
        const QImage stored = upright.transformed(QTransform().rotate(-90));
        if (!stored.save(&buffer, "JPEG", 90))
            return false;
        bytes.insert(2, exifOrientation(6)); // right after the start-of-image marker
    } else {
        const QImage image = photoLike(index, plan.stored);
        const char* format = kind == Kind::Png24 ? "PNG" : kind == Kind::Webp12 ? "WEBP" : "JPEG";
        const int quality = kind == Kind::Png24 ? 80 : kind == Kind::Webp12 ? 85 : 90;
        if (!image.save(&buffer, format, quality))
            return false;
    }
    QSaveFile file(dir.filePath(fileName(index, kind)));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The helper-process side: "--make-mixed DIR PART PARTS" makes every PARTS-th photo from PART.
bool mixedMakerMain(int argc, char** argv, int& status) {
    if (argc != 5 || QByteArray(argv[1]) != "--make-mixed")
        return false;
    QCoreApplication application(argc, argv); // the samples are resources of the app
    const QDir dir(QString::fromLocal8Bit(argv[2]));
    const int parts = std::max(1, std::atoi(argv[4]));
    const auto all = kinds();
    status = 0;
    for (int i = std::atoi(argv[3]); i < int(all.size()); i += parts)
        if (!makeOne(dir, i, all[std::size_t(i)])) {
            std::fprintf(stderr, "could not make photo %d\n", i);
            status = 1;
        }
    return true;
}

// The set's paths, made first unless this version of it is kept in the build tree already.
QStringList mixedSet() {
    const QDir dir(QStringLiteral(SNAPWIT_BENCH_PHOTOS "/mixed-v%1").arg(kMixedSetVersion));
    const auto all = kinds();
    QStringList paths;
    for (int i = 0; i < int(all.size()); ++i)
        paths << dir.filePath(fileName(i, all[std::size_t(i)]));
    const QString done = dir.filePath(QStringLiteral("complete"));
    if (QFileInfo::exists(done))
        return paths;
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    QElapsedTimer making;
    making.start();
    std::fprintf(stderr, "making the mixed set in %s (once; several minutes)\n",
                 qPrintable(dir.path()));
    std::vector<std::unique_ptr<QProcess>> makers;
    constexpr int kMakers = 2; // this machine has two cores
    for (int part = 0; part < kMakers; ++part) {
        auto maker = std::make_unique<QProcess>();
        maker->setProcessChannelMode(QProcess::ForwardedChannels);
        maker->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--make-mixed"), dir.path(), QString::number(part),
                      QString::number(kMakers)});
        makers.push_back(std::move(maker));
    }
    bool ok = true;
    for (auto& maker : makers) {
        maker->waitForFinished(-1);
        ok = ok && maker->exitStatus() == QProcess::NormalExit && maker->exitCode() == 0;
    }
    if (!ok)
        return {};
    QFile(done).open(QIODevice::WriteOnly);
    std::fprintf(stderr, "made in %.0f s\n", double(making.elapsed()) / 1000);
    return paths;
}

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Jpeg48:
        return "jpeg48";
    case Kind::Png24:
        return "png24";
    case Kind::Portrait12:
        return "portrait12";
    case Kind::Webp12:
        return "webp12";
    }
    return "";
}

// What one decode of each kind costs on one core at the size the pages show it: the limit of
// how many photos a second two cores can prepare.
void decodeCosts(const QStringList& paths, QSize box) {
    const auto all = kinds();
    for (const Plan& plan : kPlan) {
        std::vector<double> ms;
        for (int i = 0; i < int(all.size()) && ms.size() < 5; ++i) {
            if (all[std::size_t(i)] != plan.kind)
                continue;
            QElapsedTimer timer;
            timer.start();
            const auto decoded = platform::decodeImage(platform::ImageSource::file(paths[i]), box);
            ms.push_back(bench::msSince(timer));
            if (decoded.image.isNull())
                std::fprintf(stderr, "%s did not decode\n", qPrintable(paths[i]));
        }
        std::sort(ms.begin(), ms.end());
        const QByteArray name = QByteArray("mixed_decode_ms_") + kindName(plan.kind);
        bench::report(name.constData(), ms[ms.size() / 2], "ms");
    }
}

// A RouletteScreen in a 1280 × 800 window, opened from the set's slideshow; "スタート" a second
// after it opens, then ten spins stopped at varied moments, each run out to rest.
QSize roulette(const QStringList& paths) {
    auto& registry = platform::services();
    auto clock = std::make_shared<bench::WatchedScheduler>();
    registry.scheduler = clock;                   // real timers; no audio service: the silent one
    registry.consoleSink = [](const QString&) {}; // the pages' diagnostics are not measured
    bench::AppWindow app;
    auto* navigator = app.navigator;

    auto* page = bench::openRoulette(navigator, paths);
    if (!page)
        return {};
    bench::StepWatch steps(page->photoView(), *clock);
    bench::runFor(1000);

    bench::StallWatch stalls;
    stalls.start();
    bench::spinTenTimes(page);
    stalls.stop();
    steps.close();
    std::fprintf(stderr,
                 "roulette: %d steps, %d late (%d never painted before the next step), the "
                 "slowest painted %.1f ms after its step\n",
                 steps.steps(), steps.late(), steps.neverPainted(), steps.slowestPaintedMs());
    bench::report("roulette_mixed_on_time_pct", steps.onTimePercent(), "%");
    bench::report("roulette_mixed_ui_max_stall_ms", stalls.worstMs(), "ms");
    bench::report("roulette_mixed_ui_max_own_stall_ms", stalls.ownWorstMs(), "ms");
    bench::report("roulette_mixed_peak_rss_mb", double(bench::statusKb("VmHWM")) / 1024, "MB");
    return page->photoView()->size() * page->devicePixelRatioF();
}

// The set's SlideScreen, "スライドスタート" a second after it opens, run to its end. Its clock
// runs kSpeedUp times fast (a 5 s step lasts 1 s) so the hundred photos take 100 s, not 500.
void slideshow(const QStringList& paths) {
    constexpr int kSpeedUp = 5;
    auto& registry = platform::services();
    auto clock = std::make_shared<bench::WatchedScheduler>();
    clock->speedUp = kSpeedUp;
    registry.scheduler = clock;
    registry.consoleSink = [](const QString&) {};
    bench::AppWindow app;
    auto* navigator = app.navigator;

    auto set = std::make_shared<app::PhotoModel>(QStringLiteral("bench"), paths);
    auto* page = new app::SlideScreen(set);
    navigator->push(page);
    bench::runFor(1000);
    bench::StepWatch steps(page->photoView(), *clock);
    bench::press(page, QStringLiteral("スライドスタート"));
    steps.openNow();
    bench::runUntil([&] { return page->state()->isStopped; },
                    5000 * int(paths.size()) / kSpeedUp + 30000);
    steps.close();
    std::fprintf(stderr,
                 "slideshow: %d photos, %d late (%d never painted before the next), the slowest "
                 "painted %.1f ms after its click\n",
                 steps.steps(), steps.late(), steps.neverPainted(), steps.slowestPaintedMs());
    bench::report("slideshow_mixed_on_time_pct", steps.onTimePercent(), "%");
}

} // namespace

int main(int argc, char** argv) {
    if (int status = 0; mixedMakerMain(argc, argv, status))
        return status;
    bench::quietOffscreenWarnings();
    QApplication application(argc, argv);
    const QStringList paths = mixedSet();
    if (paths.isEmpty())
        return 1;
    qint64 bytes = 0;
    for (const QString& path : paths)
        bytes += QFileInfo(path).size();
    std::fprintf(stderr, "%d mixed photos, %.1f MB on average\n", int(paths.size()),
                 double(bytes) / double(paths.size()) / (1 << 20));
    platform::services().reset();
    const QSize box = roulette(paths);
    // A fresh pipeline for the slideshow: nothing decoded by the roulette is left for it.
    platform::services().reset();
    slideshow(paths);
    platform::services().reset();
    if (!box.isEmpty())
        decodeCosts(paths, box);
    return 0;
}
