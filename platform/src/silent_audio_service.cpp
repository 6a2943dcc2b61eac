/*
 * An audio service whose players keep their identifier and ignore every play request, so nothing
 * is ever heard.
 */
#include "platform/silent_audio_service.h"

namespace platform {

namespace {
class SilentPlayer : public AudioPlayer {
public:
    explicit SilentPlayer(QString identifier) : identifier_(std::move(identifier)) {}
    void play(const QString&) override {}
    QString identifier() const override { return identifier_; }

private:
    QString identifier_;
};
} // namespace

std::shared_ptr<AudioPlayer> SilentAudioService::createPlayer(const QString& identifier) {
    return std::make_shared<SilentPlayer>(identifier);
}

} // namespace platform
