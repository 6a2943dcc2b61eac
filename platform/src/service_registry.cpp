#include "platform/service_registry.h"

#include "platform/image_pipeline.h"
#include "platform/local_file_system.h"

namespace platform {

ServiceRegistry& ServiceRegistry::instance() {
    static ServiceRegistry registry;
    return registry;
}

void ServiceRegistry::registerNative(const QString& name,
                                     const std::function<void(ServiceRegistry&)>& plugin) {
    native_.append(name);
    plugin(*this);
}

void ServiceRegistry::bindAppSide(const QString& name) {
    const bool present = (name == QLatin1String("audio player") && audio) ||
                         (name == QLatin1String("file-open dialog") && fileDialog) ||
                         (name == QLatin1String("path provider") && pathProvider) ||
                         (name == QLatin1String("preference store") && preferenceStore);
    if (!present)
        throw PlatformError(QStringLiteral("no native half of \"%1\" was registered").arg(name));
    if (!bound_.contains(name))
        bound_.append(name);
}

void ServiceRegistry::reset() {
    audio.reset();
    fileDialog.reset();
    pathProvider.reset();
    preferenceStore.reset();
    scheduler.reset();
    fileSystem.reset();
    // Its workers finish what they decode and their results are dropped with it.
    imagePipeline.reset();
    consoleSink = nullptr;
    rootView = nullptr;
    native_.clear();
    bound_.clear();
}

Scheduler& ServiceRegistry::schedulerOrDefault() {
    if (!scheduler)
        scheduler = std::make_shared<RealScheduler>();
    return *scheduler;
}

AudioService& ServiceRegistry::audioOrSilent() {
    if (!audio)
        audio = std::make_shared<SilentAudioService>();
    return *audio;
}

FileSystem& ServiceRegistry::fileSystemOrDefault() {
    if (!fileSystem)
        fileSystem = std::make_shared<LocalFileSystem>();
    return *fileSystem;
}

ImagePipeline& ServiceRegistry::imagePipelineOrDefault() {
    if (!imagePipeline)
        imagePipeline = std::make_shared<ImagePipeline>();
    return *imagePipeline;
}

} // namespace platform
