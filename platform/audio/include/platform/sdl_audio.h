// SdlAudioService: the program's sound, played through SDL2_mixer: one mixer channel per
// sounding player, each asset decoded once, and a silent device when there is no real one.
#pragma once

#include "platform/audio_service.h"

#include <QStringList>
#include <memory>

namespace platform {

class SdlMixer;

// SDL's audio is one per process: make one service at a time. A player's identifier is only a
// label; players that share one are still independent, each on its own channel.
class SdlAudioService : public AudioService {
public:
    // What the device is asked for: CD rate, 16-bit stereo, and a buffer of 512 frames, so a
    // sound starts within about 12 ms of its play().
    static constexpr int kFrequency = 44100;
    static constexpr int kBufferFrames = 512;

    // Opens the sound device. Without one, the game goes on silently on SDL's "dummy" driver
    // and one console line says so.
    SdlAudioService();
    // Halts every sound and closes the device (unless shutdown() did so already).
    ~SdlAudioService() override;
    SdlAudioService(const SdlAudioService&) = delete;
    SdlAudioService& operator=(const SdlAudioService&) = delete;

    std::shared_ptr<AudioPlayer> createPlayer(const QString& identifier = {}) override;

    // Decodes now the sounds that would otherwise be decoded by their first play().
    void preload(const QStringList& names);
    // Every asset in the folder "assets/" + folder, as names that play() takes.
    static QStringList assetsIn(const QString& folder);

    // Halts every sound and closes the device; players stay valid and play nothing from then
    // on. Runs by itself when the application is about to quit, while Qt is still whole.
    void shutdown();

    // For tests and diagnostics.
    bool isOpen() const;
    QString driverName() const;
    int channelsAllocated() const;
    // Channels holding a sound that has not finished yet, of held and dropped players alike.
    int channelsInUse() const;
    int chunksDecoded() const;
    // The sound that player is sounding now, or "" while it is silent.
    QString soundPlaying(const AudioPlayer& player) const;
    // The mixer channel of that player while it sounds, or -1.
    int channelOf(const AudioPlayer& player) const;

private:
    std::shared_ptr<SdlMixer> mixer_;
};

} // namespace platform
