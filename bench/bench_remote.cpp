// The phone remote's delay: from a WebSocket message sent on loopback to the play request of the
// action's sound in the app (合格 and 残念 in turn on the sample roulette), over the real event
// loop, the real scheduler and the real server, 300 presses. Goal: 99th percentile ≤ 20 ms.
// Prints "BENCH <name> <value> <unit>" lines.
#include "bench_app.h"
#include "bench_support.h"
#include "platform/modal_dialog.h"
#include "platform/navigator.h"
#include "platform/remote_server.h"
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

// Notes when each sound was asked for, on one steady clock.
class TimedAudio : public platform::AudioService {
public:
    explicit TimedAudio(const QElapsedTimer& clock) : clock_(clock) {}
    std::shared_ptr<platform::AudioPlayer> createPlayer(const QString& identifier = {}) override {
        return std::make_shared<Player>(*this, identifier);
    }
    std::vector<double> requestsMs;

private:
    class Player : public platform::AudioPlayer {
    public:
        Player(TimedAudio& audio, QString identifier)
            : audio_(audio), identifier_(std::move(identifier)) {}
        void play(const QString&) override {
            audio_.requestsMs.push_back(bench::msSince(audio_.clock_));
        }
        QString identifier() const override { return identifier_; }

    private:
        TimedAudio& audio_;
        QString identifier_;
    };
    const QElapsedTimer& clock_;
};

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * double(values.size() - 1) + 0.5);
    return values[at];
}

} // namespace

int main(int argc, char** argv) {
    bench::quietOffscreenWarnings();
    QApplication application(argc, argv);
    QElapsedTimer clock;
    clock.start();
    auto& registry = platform::services();
    registry.reset();
    auto audio = std::make_shared<TimedAudio>(clock);
    registry.audio = audio; // the real scheduler is the default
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
        const QUrl page = remote->server().pageUrl();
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
            const std::size_t before = audio->requestsMs.size();
            const double sentAt = bench::msSince(clock);
            phone.sendTextMessage(i % 2 ? QStringLiteral("fail") : QStringLiteral("pass"));
            phone.flush();
            if (!bench::runUntil([&] { return audio->requestsMs.size() > before; }, 5000)) {
                std::fprintf(stderr, "press %d was not heard\n", i);
                return 1;
            }
            delays.push_back(audio->requestsMs[before] - sentAt);
            bench::runFor(kGapMs);
        }
        std::fprintf(stderr, "%d presses: median %.2f ms, worst %.2f ms\n", kPresses,
                     percentile(delays, 0.5), *std::max_element(delays.begin(), delays.end()));
        bench::report("remote_action_ms", percentile(delays, 0.99), "ms");
        remote->turnOff();
    }
    // Timers and workers go before the application does.
    registry.reset();
    return 0;
}
