// The phone remote's delay: from a WebSocket message sent on loopback to the play request of the
// action's sound in the app (合格 and 残念 in turn on the sample roulette), over the real event
// loop, the real scheduler and the real server, 300 presses. Goal: 99th percentile ≤ 20 ms.
// Also the time from a page-changing press to the new page's state on the phone (goal: 100 ms).
// Prints "BENCH <name> <value> <unit>" lines.
#include "bench_app.h"
#include "bench_support.h"
#include "bench_timed_audio.h"
#include "platform/modal_dialog.h"
#include "platform/navigator.h"
#include "platform/remote_control.h"
#include "platform/service_registry.h"
#include "ui/phone_remote.h"

#include <QApplication>
#include <QWebSocket>
#include <algorithm>
#include <vector>

namespace {

constexpr int kPresses = 300;
// Below the remote's limit of twenty messages a second.
constexpr int kGapMs = 60;
constexpr int kPageChanges = 40;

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
        navigator->pushNamed(QStringLiteral("sample_roulette_screen"));
        bench::runFor(800);

        app::PhoneRemote* remote = app::PhoneRemote::of(navigator);
        remote->setListenAddress(QStringLiteral("127.0.0.1"));
        remote->turnOn();
        if (platform::ModalDialog* overlay = navigator->openDialog())
            overlay->dismiss();
        const QUrl page = remote->server()->pageUrl();
        QWebSocket phone(QStringLiteral("http://127.0.0.1:%1").arg(page.port()));
        bool ready = false;
        QObject::connect(&phone, &QWebSocket::textMessageReceived,
                         [&](const QString&) { ready = true; });
        QUrl socketUrl = page;
        socketUrl.setScheme(QStringLiteral("ws"));
        socketUrl.setPath(page.path() + QStringLiteral("ws"));
        phone.open(socketUrl);
        if (!bench::runUntil([&] { return ready; }, 10000)) {
            std::fprintf(stderr, "the phone did not get in\n");
            return 1;
        }

        std::vector<double> delays;
        for (int i = 0; i < kPresses; ++i) {
            const std::size_t before = audio->requests.size();
            const double sentAt = bench::msSince(clock);
            phone.sendTextMessage(i % 2 ? QStringLiteral("fail") : QStringLiteral("pass"));
            phone.flush();
            if (!bench::runUntil([&] { return audio->requests.size() > before; }, 5000)) {
                std::fprintf(stderr, "press %d was not heard\n", i);
                return 1;
            }
            delays.push_back(audio->requests[before].first - sentAt);
            bench::runFor(kGapMs);
        }
        std::fprintf(stderr, "%d presses: median %.2f ms, worst %.2f ms\n", kPresses,
                     bench::percentile(delays, 0.5),
                     *std::max_element(delays.begin(), delays.end()));
        bench::report("remote_action_ms", bench::percentile(delays, 0.99), "ms");

        // The other way: from a press that changes the page (戻る, ルーレット画面 in turn) to the
        // phone holding the new page's state. Goal: within 100 ms.
        QString lastState;
        QObject::connect(&phone, &QWebSocket::textMessageReceived, [&](const QString& text) {
            if (text.contains(QLatin1String(R"("type":"state")")))
                lastState = text;
        });
        std::vector<double> pushes;
        for (int i = 0; i < kPageChanges; ++i) {
            const bool back = i % 2 == 0;
            lastState.clear();
            const double pressedAt = bench::msSince(clock);
            phone.sendTextMessage(back ? QStringLiteral("back") : QStringLiteral("roulette"));
            // The slideshow's state has スライドスタート, the roulette's スタート alone.
            const auto arrived = [&] {
                return back ? lastState.contains(QStringLiteral("スライドスタート"))
                            : lastState.contains(QStringLiteral("スタート")) &&
                                  !lastState.contains(QStringLiteral("スライドスタート"));
            };
            if (!bench::runUntil(arrived, 5000)) {
                std::fprintf(stderr, "page change %d did not reach the phone\n", i);
                return 1;
            }
            pushes.push_back(bench::msSince(clock) - pressedAt);
            // Let the slide end before the next press.
            bench::runFor(400);
        }
        std::fprintf(stderr, "%d page changes: median %.2f ms, worst %.2f ms\n", kPageChanges,
                     bench::percentile(pushes, 0.5),
                     *std::max_element(pushes.begin(), pushes.end()));
        bench::report("remote_state_push_ms_worst", *std::max_element(pushes.begin(), pushes.end()),
                      "ms");
        remote->turnOff();
    }
    // Timers and workers go before the application does.
    registry.reset();
    return 0;
}
