// LazyAudioService: the program's sound, loaded when it is first needed or just after the first
// frame. The sound layer pulls in some forty codec and sound-server libraries, which would add
// tens of milliseconds to every start if they were loaded with the program.
#pragma once

#include "platform/audio_service.h"

#include <QString>
#include <functional>
#include <memory>

namespace platform {

class LazyAudioService : public AudioService {
public:
    using Loader = std::function<std::shared_ptr<AudioService>()>;

    explicit LazyAudioService(Loader loader);

    // Loads the sound layer first if it is not loaded yet.
    std::shared_ptr<AudioPlayer> createPlayer(const QString& identifier = {}) override;

    // Loads the sound layer now (once); without one the game goes on silently.
    void load();
    bool isLoaded() const { return backend_ != nullptr; }
    AudioService* backend() const { return backend_.get(); }

    // Loads the shared library baseName (no prefix or suffix) that lies next to the platform
    // library and makes its service through its entry "snapwit_create_audio_service". On any
    // failure it prints one console line and returns a silent service.
    static std::shared_ptr<AudioService> loadPlugin(const QString& baseName);

private:
    Loader loader_;
    std::shared_ptr<AudioService> backend_;
};

} // namespace platform
