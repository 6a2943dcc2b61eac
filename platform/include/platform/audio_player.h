// AudioPlayer: one sound player. play() starts the asset "assets/" + name from its beginning,
// replacing what this player was playing, and returns at once.
#pragma once

#include <QString>

namespace platform {

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    virtual void play(const QString& name) = 0;
    virtual QString identifier() const = 0;
};

} // namespace platform
