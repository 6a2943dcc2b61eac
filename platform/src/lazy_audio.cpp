#include "platform/lazy_audio.h"

#include "platform/console.h"
#include "platform/silent_audio_service.h"

#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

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
    // The plug-in is installed beside this library, in the build tree, the package and the
    // app bundle alike.
    Dl_info info{};
    QString folder;
    if (dladdr(reinterpret_cast<void*>(&LazyAudioService::loadPlugin), &info) && info.dli_fname)
        folder = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    QLibrary library(folder + QStringLiteral("/lib") + baseName);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    using Entry = AudioService* (*)();
    auto entry = reinterpret_cast<Entry>(library.resolve("snapwit_create_audio_service"));
    if (!entry) {
        printLine(QStringLiteral("The sound layer could not be loaded (%1): the game goes on "
                                 "without sound")
                      .arg(library.errorString()));
        return std::make_shared<SilentAudioService>();
    }
    return std::shared_ptr<AudioService>(entry());
}

} // namespace platform
