// From a key to the first click: on the sample roulette, which clicks the moment it starts, the
// time from a Space key event entering the event loop to the play request of that click, on the
// real clock, over 100 presses. Goal: worst ≤ 5 ms (the sound layer's own buffer decides the
// rest). Prints "BENCH <name> <value> <unit>" lines.
#include "bench_app.h"
#include "bench_support.h"
#include "bench_timed_audio.h"
#include "main.h"
#include "platform/navigator.h"
#include "platform/service_registry.h"
#include "ui/page_action_table.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <vector>

namespace {

constexpr int kPresses = 100;

// Posts a key press and its release to whatever has the keyboard in window, as the window
// system's events arrive: through the event queue.
void postKey(QWidget* window, int key) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QCoreApplication::postEvent(
        target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral(" ")));
    QCoreApplication::postEvent(
        target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QStringLiteral(" ")));
}

} // namespace

int main(int argc, char** argv) {
    bench::quietOffscreenWarnings();
    QApplication application(argc, argv);
    QElapsedTimer clock;
    clock.start();
    auto& registry = platform::services();
    registry.reset();
    auto audio = std::make_shared<bench::TimedAudio>(clock);
    registry.audio = audio; // the window brings the real scheduler
    registry.consoleSink = [](const QString&) {};
    {
        bench::AppWindow app;
        auto* navigator = app.navigator;
        auto* table = app::PageActionTable::of(navigator);
        navigator->pushNamed(QStringLiteral("sample_roulette_screen"));
        bench::runFor(800);

        std::vector<double> latencies;
        for (int i = 0; i < kPresses; ++i) {
            if (navigator->top()->objectName() != QStringLiteral("SampleRouletteScreen")) {
                std::fprintf(stderr, "press %d: not on the sample roulette but %s\n", i,
                             qPrintable(navigator->top()->objectName()));
                return 1;
            }
            const std::size_t before = audio->requests.size();
            const double pressedAt = bench::msSince(clock);
            postKey(&app.window, Qt::Key_Space);
            if (!bench::runUntil([&] { return audio->requests.size() > before; }, 5000)) {
                QWidget* focus = app.window.focusWidget();
                std::fprintf(stderr, "press %d: no click on %s (focus: %s, active: %d)\n", i,
                             qPrintable(navigator->top()->objectName()),
                             focus ? focus->metaObject()->className() : "none",
                             int(app.window.isActiveWindow()));
                return 1;
            }
            latencies.push_back(audio->requests[before].first - pressedAt);
            // Back to the slideshow (the spin runs out beneath it, as at a party) and into a
            // new roulette, as the players would between two rounds; each slide takes 300 ms.
            bench::runFor(100);
            postKey(&app.window, Qt::Key_Escape);
            bench::runFor(400);
            table->trigger(app::action::kRoulette);
            bench::runFor(400);
        }
        std::fprintf(stderr, "%d presses\n", kPresses);
        bench::report("key_to_first_click_ms_median", bench::percentile(latencies, 0.5), "ms");
        bench::report("key_to_first_click_ms_worst",
                      *std::max_element(latencies.begin(), latencies.end()), "ms");
    }
    // Timers and workers go before the application does.
    registry.reset();
    return 0;
}
