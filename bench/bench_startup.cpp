// Start-up: the time from process start to the home screen's first layout of the real program,
// divided by the same for a minimal Qt Widgets window, both started as fresh processes side by
// side in one run under the offscreen platform. Prints "BENCH startup_ratio <ratio> x".
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// The reference: the least a Qt Widgets program does before its first frame.
class Minimal : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (!printed_) {
            printed_ = true;
            std::puts("first frame");
            std::fflush(stdout);
        }
    }

private:
    bool printed_ = false;
};

double timeToLine(const QString& program, const QStringList& args, const QByteArray& line,
                  const QString& configDir) {
    QProcess process;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", configDir);
    env.insert("SDL_AUDIODRIVER", "dummy");
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    QByteArray out;
    while (!out.contains(line)) {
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
        QApplication app(argc, argv);
        Minimal window;
        window.resize(1280, 800);
        window.show();
        return QApplication::exec();
    }
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QString snapwit = QCoreApplication::applicationDirPath() + "/snapwit";
    QTemporaryDir config;
    std::vector<double> program, minimal;
    // Warm the file cache once, then alternate so both see the same machine. A start takes
    // about 50 ms, and either side now and then takes some 15 ms longer for reasons of the
    // machine's own: enough starts that such runs do not decide the median.
    timeToLine(snapwit, {}, "height", config.path());
    timeToLine(self, {"--minimal"}, "first frame", config.path());
    for (int i = 0; i < 31; ++i) {
        program.push_back(timeToLine(snapwit, {}, "height", config.path()));
        minimal.push_back(timeToLine(self, {"--minimal"}, "first frame", config.path()));
    }
    const double p = median(program), m = median(minimal);
    std::printf("BENCH startup_program_ms %.1f ms\n", p);
    std::printf("BENCH startup_minimal_ms %.1f ms\n", m);
    std::printf("BENCH startup_ratio %.2f x\n", p / m);
    return 0;
}
