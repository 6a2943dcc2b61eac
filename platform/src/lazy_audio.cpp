/*
 * Defers choosing the sound backend until the first player is created. load runs the loader at
 * most once while it yields a backend, and a missing loader or a null result leaves a
 * SilentAudioService in its place, so backend_ is never null after load. loadPlugin resolves a
 * factory function in a plug-in library and owns the service it returns.
 */
#include "platform/lazy_audio.h"

#include "platform/console.h"
#include "platform/plugin_library.h"
#include "platform/silent_audio_service.h"

namespace platform {

LazyAudioService::LazyAudioService(Loader loader) : loader_(std::move(loader)) {}

std::shared_ptr<AudioPlayer> LazyAudioService::createPlayer(const QString& identifier) {
    load();
    return backend_->createPlayer(identifier);
}

void LazyAudioService::load() {
    if (backend_)
        return;
    if (loader_)
        backend_ = loader_();
    if (!backend_)
        backend_ = std::make_shared<SilentAudioService>();
}

std::shared_ptr<AudioService> LazyAudioService::loadPlugin(const QString& baseName) {
    QString error;
    using Entry = AudioService* (*)();
    auto entry =
        reinterpret_cast<Entry>(pluginEntry(baseName, "snapwit_create_audio_service", error));
    if (!entry) {
        printLine(QStringLiteral("The sound layer could not be loaded (%1): the game goes on "
                                 "without sound")
                      .arg(error));
        return std::make_shared<SilentAudioService>();
    }
    return std::shared_ptr<AudioService>(entry());
}

} // namespace platform
