/*
 * A process-wide registry holding shared pointers to platform services, plus a console sink and a
 * root view. registerNative records a name and lets the plugin fill in services. bindAppSide then
 * checks that the service matching one of four plugin names is present, and throws PlatformError
 * otherwise. The registered accessors end the process with qFatal when a service is missing, and
 * reset empties everything.
 */
#include "platform/service_registry.h"

#include "platform/plugin_names.h"

#include <QtGlobal>

namespace platform {

ServiceRegistry& ServiceRegistry::instance() {
    // A function-local static, built on the first call and shared by every later caller.
    static ServiceRegistry registry;
    return registry;
}

void ServiceRegistry::registerNative(const QString& name,
                                     const std::function<void(ServiceRegistry&)>& plugin) {
    native_.append(name);
    // The name is recorded before the plugin runs, so it stays listed even if the plugin throws.
    plugin(*this);
}

void ServiceRegistry::bindAppSide(const QString& name) {
    // Any name other than these four never counts as present, so binding it always throws.
    const bool present = (name == plugin::kAudioPlayer && audio) ||
                         (name == plugin::kFileOpenDialog && fileDialog) ||
                         (name == plugin::kPathProvider && pathProvider) ||
                         (name == plugin::kPreferenceStore && preferenceStore);
    if (!present)
        throw PlatformError(QStringLiteral("no native half of \"%1\" was registered").arg(name));
    // Binding the same name twice lists it once.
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

namespace {
// qFatal does not return, so the dereference is reached only with a service present.
template <typename Service>
Service& registered(const std::shared_ptr<Service>& service, const char* name) {
    if (!service)
        qFatal("No %s was registered: the host or the test harness must provide one", name);
    return *service;
}
} // namespace

Scheduler& ServiceRegistry::registeredScheduler() {
    return registered(scheduler, "scheduler");
}

AudioService& ServiceRegistry::registeredAudio() {
    return registered(audio, "audio service");
}

FileSystem& ServiceRegistry::registeredFileSystem() {
    return registered(fileSystem, "file system");
}

ImagePipeline& ServiceRegistry::registeredImagePipeline() {
    return registered(imagePipeline, "image pipeline");
}

} // namespace platform
