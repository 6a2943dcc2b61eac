// AudioService: makes sound players. A player that nobody holds any more still plays its sound
// to the end.
#pragma once

#include "platform/audio_player.h"

#include <QString>
#include <memory>

namespace platform {

class AudioService {
public:
    virtual ~AudioService() = default;
    virtual std::shared_ptr<AudioPlayer> createPlayer(const QString& identifier = {}) = 0;
};

} // namespace platform
