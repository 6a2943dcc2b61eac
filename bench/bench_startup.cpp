// Start-up: the time from process start to the first frame of the real program's home screen,
// divided by the same for a minimal Qt Widgets window, both started as fresh processes side by
// side in one run under the offscreen platform. Either side's first frame is the first one the
// toolkit's painting log says it flushed to the window, after the frame's widgets were drawn.
// Prints "BENCH startup_ratio <ratio> x".
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// The toolkit's line for a window's frame handed to the screen.
const QByteArray kFlushed = "qt.widgets.painting: Flushing QRegion";

double timeToFirstFrame(const QString& program, const QStringList& args, const QString& home) {
    QProcess process;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "qt.widgets.painting=true");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("SDL_AUDIODRIVER", "dummy");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    QByteArray out;
    while (!out.contains(kFlushed)) {
        if (!process.waitForReadyRead(20000))
            return -1;
        out += process.readAllStandardOutput();
    }
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && QByteArray(argv[1]) == "--minimal") {
        // The reference: the least a Qt Widgets program does before its first frame.
        QApplication app(argc, argv);
        QWidget window;
        window.resize(1280, 800);
        window.show();
        return QApplication::exec();
    }
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QString snapwit = QCoreApplication::applicationDirPath() + "/snapwit";
    // The program's settings and caches (its fonts among them) live here, so the first start
    // below, which warms the file cache, also makes what every later start of a user finds.
    QTemporaryDir home;
    std::vector<double> program, minimal;
    // Warm the file cache once, then alternate so both see the same machine. A start takes
    // about 50 ms, and either side now and then takes some 15 ms longer for reasons of the
    // machine's own: enough starts that such runs do not decide the median.
    timeToFirstFrame(snapwit, {}, home.path());
    timeToFirstFrame(self, {"--minimal"}, home.path());
    for (int i = 0; i < 31; ++i) {
        program.push_back(timeToFirstFrame(snapwit, {}, home.path()));
        minimal.push_back(timeToFirstFrame(self, {"--minimal"}, home.path()));
    }
    const double p = median(program), m = median(minimal);
    std::printf("BENCH startup_program_ms %.1f ms\n", p);
    std::printf("BENCH startup_minimal_ms %.1f ms\n", m);
    std::printf("BENCH startup_ratio %.2f x\n", p / m);
    return 0;
}
