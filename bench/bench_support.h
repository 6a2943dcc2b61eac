// What the benchmarks share: the report line, camera-like test photos made in helper processes,
// the process's resident memory, a watch on the event loop's longest stall, and a press on a
// button found by its label.
#pragma once

#include "stall_watch.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <vector>

namespace bench {

inline void report(const char* name, double value, const char* unit) {
    std::printf("BENCH %s %.3g %s\n", name, value, unit);
    std::fflush(stdout);
}

inline double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// A photo-like JPEG: smooth gradients and waves under sensor-like noise, so that it compresses
// about as badly as a camera's photo does (a 6000 × 4000 one is several megabytes). Each variant
// has its own waves, tint and noise.
inline void makePhoto(const QString& path, int variant, QSize size = QSize(6000, 4000)) {
    const int width = size.width();
    const int height = size.height();
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(20240601 + variant);
    const double phase = variant * 0.7;
    const double slope = 0.003 + (variant % 7) * 0.0007;
    const int tint = (variant * 37) % 60 - 30;
    // The waves sin(0.01 x + slope y + phase) and sin(7e-7 x y + phase), by angle addition
    // rather than two sines a pixel.
    const auto columns = static_cast<std::size_t>(width);
    std::vector<double> sinX(columns);
    std::vector<double> cosX(columns);
    for (int x = 0; x < width; ++x) {
        sinX[std::size_t(x)] = std::sin(x * 0.01);
        cosX[std::size_t(x)] = std::cos(x * 0.01);
    }
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double sinY = std::sin(y * slope + phase);
        const double cosY = std::cos(y * slope + phase);
        const double step = y * 7e-7;
        const double sinStep = std::sin(step);
        const double cosStep = std::cos(step);
        double s2 = std::sin(phase);
        double c2 = std::cos(phase);
        for (int x = 0; x < width; ++x) {
            const double wave =
                (sinX[std::size_t(x)] * cosY + cosX[std::size_t(x)] * sinY) * 40 + s2 * 30;
            const double next = s2 * cosStep + c2 * sinStep;
            c2 = c2 * cosStep - s2 * sinStep;
            s2 = next;
            const int noise = int(random.bounded(25u)) - 12;
            line[x] = qRgb(
                std::clamp(int(x * 200 / width + wave) + tint + noise, 0, 255),
                std::clamp(int(y * 200 / height + 30 - wave) + noise, 0, 255),
                std::clamp(int((x + y) * 120 / (width + height) + 60 + wave / 2) - tint + noise, 0,
                           255));
        }
    }
    image.save(path, "JPEG", 90);
}

inline QString photoName(int index) {
    return QStringLiteral("photo%1.jpg").arg(index, 3, 10, QChar('0'));
}

// The helper-process side of makePhotos: "--make-photos DIR FIRST END WIDTH HEIGHT". Call it
// first thing in main; it returns true when this process was such a helper (and is done).
inline bool photoMakerMain(int argc, char** argv) {
    if (argc != 7 || QByteArray(argv[1]) != "--make-photos")
        return false;
    const QDir dir(QString::fromLocal8Bit(argv[2]));
    const int end = std::atoi(argv[4]);
    const QSize size(std::atoi(argv[5]), std::atoi(argv[6]));
    for (int i = std::atoi(argv[3]); i < end; ++i)
        makePhoto(dir.filePath(photoName(i)), i, size);
    return true;
}

// Makes count photos in dir, split over two helper processes (this machine has two cores), so
// that the memory they take to draw is not counted as the benchmark's own.
inline QStringList makePhotos(const QDir& dir, int count, QSize size = QSize(6000, 4000)) {
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<std::unique_ptr<QProcess>> makers;
    const int half = (count + 1) / 2;
    for (auto [first, end] : {std::pair{0, half}, std::pair{half, count}}) {
        auto maker = std::make_unique<QProcess>();
        maker->setProcessChannelMode(QProcess::ForwardedChannels);
        maker->start(self, {QStringLiteral("--make-photos"), dir.path(), QString::number(first),
                            QString::number(end), QString::number(size.width()),
                            QString::number(size.height())});
        makers.push_back(std::move(maker));
    }
    for (auto& maker : makers)
        maker->waitForFinished(-1);
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << dir.filePath(photoName(i));
    return paths;
}

// A field of /proc/self/status in kB (VmRSS: resident now, VmHWM: the peak).
inline qint64 statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Resident memory once the allocator has handed back what it holds free.
inline qint64 trimmedRssKb() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    return statusKb("VmRSS");
}

using testing::StallWatch;

// Runs the event loop until done() holds or timeoutMs has passed; returns whether it holds.
inline bool runUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

inline void runFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents,
                                        int(std::max<qint64>(1, ms - timer.elapsed())));
}

// The visible button inside root whose text or accessible name is label, or null.
inline QAbstractButton* findButton(QWidget* root, const QString& label) {
    if (!root)
        return nullptr;
    for (auto* button : root->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(root) &&
            (button->text() == label || button->accessibleName() == label))
            return button;
    return nullptr;
}

// Presses the button with the mouse, as a user would; false when there is none.
inline bool press(QWidget* root, const QString& label) {
    QAbstractButton* button = findButton(root, label);
    if (!button || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    return true;
}

// The offscreen platform complains about every top-level window it cannot size; that is not
// what the benchmarks measure.
inline void quietOffscreenWarnings() {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        if (!message.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace bench
