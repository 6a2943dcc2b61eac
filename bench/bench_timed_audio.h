// TimedAudio: a sound service for the latency benchmarks that notes when each sound was asked
// for, on one steady clock; and the percentile of a list of figures.
#pragma once

#include "bench_support.h"
#include "platform/audio_service.h"

#include <QElapsedTimer>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace bench {

class TimedAudio : public platform::AudioService {
public:
    explicit TimedAudio(const QElapsedTimer& clock) : clock_(clock) {}
    std::shared_ptr<platform::AudioPlayer> createPlayer(const QString& identifier = {}) override {
        return std::make_shared<Player>(*this, identifier);
    }
    std::vector<std::pair<double, QString>> requests; // (ms, sound)

private:
    class Player : public platform::AudioPlayer {
    public:
        Player(TimedAudio& audio, QString identifier)
            : audio_(audio), identifier_(std::move(identifier)) {}
        void play(const QString& name) override {
            audio_.requests.emplace_back(msSince(audio_.clock_), name);
        }
        QString identifier() const override { return identifier_; }

    private:
        TimedAudio& audio_;
        QString identifier_;
    };
    const QElapsedTimer& clock_;
};

inline double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * double(values.size() - 1) + 0.5);
    return values[at];
}

} // namespace bench
