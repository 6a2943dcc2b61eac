// Start-up and play() costs of the sound layer, on SDL's silent "dummy" driver unless
// SDL_AUDIODRIVER names another.
#include "platform/sdl_audio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
void report(const char* name, double value, const char* unit) {
    std::printf("BENCH %s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}
double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QCoreApplication application(argc, argv);
    // The sounds ship as resources of the App library.
    Q_INIT_RESOURCE(app_assets);

    QElapsedTimer timer;
    timer.start();
    auto audio = std::make_unique<platform::SdlAudioService>();
    report("audio_open", msSince(timer), "ms");

    const QStringList sounds = platform::SdlAudioService::assetsIn(QStringLiteral("sounds"));
    timer.restart();
    audio->preload(sounds);
    report("audio_decode_all_sounds", msSince(timer), "ms");
    report("audio_sounds_decoded", audio->chunksDecoded(), "sounds");

    // A roulette step: a new player, one play(), the player dropped at once.
    constexpr int kPlays = 2000;
    timer.restart();
    for (int i = 0; i < kPlays; ++i)
        audio->createPlayer()->play(QStringLiteral("sounds/po.mp3"));
    report("audio_step_play_call", msSince(timer) * 1000.0 / kPlays, "us");

    report("audio_buffer_latency",
           1000.0 * platform::SdlAudioService::kBufferFrames /
               platform::SdlAudioService::kFrequency,
           "ms");

    timer.restart();
    audio.reset();
    report("audio_close", msSince(timer), "ms");
    return 0;
}
