// SilentAudioService: players that play nothing, for when no sound is to be had.
#pragma once

#include "platform/audio_service.h"

namespace platform {

class SilentAudioService : public AudioService {
public:
    std::shared_ptr<AudioPlayer> createPlayer(const QString& identifier = {}) override;
};

} // namespace platform
