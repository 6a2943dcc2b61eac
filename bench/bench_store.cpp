// The photo set store with a thousand sets of a hundred photos each: how long a load from the
// in-memory copy takes, and how long a write of that list holds up the UI thread.
#include "platform/console.h"
#include "platform/service_registry.h"
#include "platform/settings_preference_store.h"
#include "util/shared_preferences_utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace {
using app::PhotoModel;
using app::PhotoModelList;
using app::SharedPreferencesUtil;

void runUntil(const bool& done) {
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

template <typename T> QCoro::Task<> markDone(QCoro::Task<T> task, bool& done) {
    co_await std::move(task);
    done = true;
}

QCoro::Task<> keepResult(QCoro::Task<PhotoModelList> task, PhotoModelList& into, bool& done) {
    into = co_await std::move(task);
    done = true;
}

// Paths as a camera roll gives them: 60 to 90 characters, folders shared within a set.
PhotoModelList makeSets(int sets, int photos) {
    QRandomGenerator random(20240601);
    const QStringList users{"taro", "hanako", "alexander", "mei"};
    const QStringList albums{"Pictures/Summer party 2023", "Pictures/花火大会", "Photos/Library",
                             "Desktop/Export from phone"};
    PhotoModelList list;
    for (int s = 0; s < sets; ++s) {
        const QString folder =
            QStringLiteral("/Users/%1/%2/event-%3")
                .arg(users[random.bounded(users.size())], albums[random.bounded(albums.size())])
                .arg(s);
        QStringList paths;
        paths.reserve(photos);
        for (int p = 0; p < photos; ++p) {
            QString path = QStringLiteral("%1/IMG_%2")
                               .arg(folder)
                               .arg(random.bounded(100000), 5, 10, QLatin1Char('0'));
            const int target = 60 + random.bounded(31);
            if (path.size() + 4 < target)
                path += QLatin1Char('_') + QString(target - path.size() - 5, QLatin1Char('x'));
            paths.append(path + QStringLiteral(".jpg"));
        }
        list.push_back(
            std::make_shared<PhotoModel>(QStringLiteral("パーティー %1").arg(s), std::move(paths)));
    }
    return list;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char* name, double value, const char* unit) {
    platform::printLine(
        QStringLiteral("BENCH %1 %2 %3")
            .arg(QLatin1String(name), QString::number(value, 'f', 2), QLatin1String(unit)));
}

// The UI thread's own processor time: unlike the wall clock, it does not run on while the
// system gives the processor to another thread or program.
qint64 threadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct Gaps {
    double wallMs = 0; // the longest time between two ticks
    double cpuMs = 0;  // the most UI-thread processor time between two ticks
    double spanMs = 0; // how long the watch lasted
};

// Ticks a 1 ms timer on the UI thread and records the gaps between ticks from the moment start
// is called until done is set. With start doing nothing it measures the system's own jitter.
Gaps watchTicks(const std::function<void()>& start, const bool& done, qint64 minimumNs = 0) {
    QElapsedTimer clock;
    clock.start();
    std::vector<std::pair<qint64, qint64>> ticks; // wall, cpu
    ticks.reserve(100000);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout,
                     [&] { ticks.emplace_back(clock.nsecsElapsed(), threadCpuNanoseconds()); });
    timer.start();
    bool warm = false;
    QTimer::singleShot(20, [&] { warm = true; });
    runUntil(warm);

    const std::size_t first = ticks.size() - 1;
    const qint64 begin = clock.nsecsElapsed();
    start();
    runUntil(done);
    while (clock.nsecsElapsed() - begin < minimumNs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ticks.emplace_back(clock.nsecsElapsed(), threadCpuNanoseconds());
    Gaps gaps;
    for (std::size_t i = first + 1; i < ticks.size(); ++i) {
        gaps.wallMs = std::max(gaps.wallMs, (ticks[i].first - ticks[i - 1].first) / 1e6);
        gaps.cpuMs = std::max(gaps.cpuMs, (ticks[i].second - ticks[i - 1].second) / 1e6);
    }
    gaps.spanMs = (ticks.back().first - ticks[first].first) / 1e6;
    return gaps;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    auto& registry = platform::services();
    registry.preferenceStore =
        std::make_shared<platform::SettingsPreferenceStore>(dir.filePath("snapwit.conf"));
    registry.consoleSink = [](const QString&) {};

    PhotoModelList list = makeSets(1000, 100);

    // The first operation reads the (empty) file; the store answers from memory after that.
    bool loaded = false;
    markDone(SharedPreferencesUtil::loadPhotoList(), loaded);
    runUntil(loaded);

    // Each write of the whole list, watched from its start until it has reached the disk; then
    // an idle watch as long as the write for comparison.
    std::vector<double> writeWall, writeCpu, idleWall;
    for (int run = 0; run < 5; ++run) {
        // A real change each time, so that every write goes to the disk.
        list.front()->title = QStringLiteral("パーティー 0 (%1)").arg(run);
        bool written = false;
        const Gaps write = watchTicks(
            [&] { markDone(SharedPreferencesUtil::setPhotoList(list), written); }, written);
        writeWall.push_back(write.wallMs);
        writeCpu.push_back(write.cpuMs);
        // BENCH_VERBOSE=1 shows every write on standard error.
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::fprintf(stderr, "write wall %.2f cpu %.2f span %.1f\n", write.wallMs, write.cpuMs,
                         write.spanMs);
        const bool nothing = true;
        idleWall.push_back(watchTicks([] {}, nothing, qint64(write.spanMs * 1e6)).wallMs);
    }

    // Each load's list is kept until the next one has arrived, as a set list keeps its rows
    // until its next redraw has loaded anew.
    std::vector<double> loads;
    PhotoModelList shown;
    for (int run = 0; run < 21; ++run) {
        bool done = false;
        PhotoModelList arrived;
        QElapsedTimer clock;
        clock.start();
        keepResult(SharedPreferencesUtil::loadPhotoList(), arrived, done);
        runUntil(done);
        loads.push_back(clock.nsecsElapsed() / 1e6);
        shown = std::move(arrived);
    }
    const std::size_t count = shown.size();
    registry.consoleSink = nullptr;
    if (count != list.size()) {
        platform::printLine(QStringLiteral("bench_store: the load gave %1 sets").arg(count));
        return 1;
    }
    report("load_1000x100_ms", median(loads), "ms");
    // Medians over five writes of the longest gap of each.
    report("write_ui_block_ms", median(writeWall), "ms");
    report("write_ui_cpu_block_ms", median(writeCpu), "ms");
    report("idle_tick_gap_ms", median(idleWall), "ms");
    registry.reset();
    return 0;
}
