// The one global of the program: the platform services that the host sets up before the UI runs.
#pragma once

#include "platform/audio_service.h"
#include "platform/console.h"
#include "platform/file_dialog.h"
#include "platform/file_system.h"
#include "platform/path_provider.h"
#include "platform/platform_error.h"
#include "platform/preference_store.h"
#include "platform/scheduler.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace platform {

class ImagePipeline;
class Navigator;

class ServiceRegistry {
public:
    static ServiceRegistry& instance();

    // The native halves of the four plug-ins, in the order the host registers them.
    std::shared_ptr<AudioService> audio;
    std::shared_ptr<FileDialog> fileDialog;
    std::shared_ptr<PathProvider> pathProvider;
    std::shared_ptr<PreferenceStore> preferenceStore;

    // Basics every page uses. The host (and the test harness) fill them: the registry makes
    // nothing itself, so a run that forgot one stops at its first use.
    std::shared_ptr<Scheduler> scheduler;
    std::shared_ptr<FileSystem> fileSystem;
    ConsoleSink consoleSink;
    // The decoded-photo cache and its workers, shared by every page.
    std::shared_ptr<ImagePipeline> imagePipeline;

    // Host side: asks for a registrar under the plug-in's name and lets the plug-in register
    // itself. The names are kept in registration order.
    void registerNative(const QString& name, const std::function<void(ServiceRegistry&)>& plugin);
    const QStringList& nativeRegistrations() const { return native_; }

    // App side: binds the app's half of a plug-in to its native half. Throws PlatformError
    // when the native half is missing.
    void bindAppSide(const QString& name);
    bool isBound(const QString& name) const { return bound_.contains(name); }

    // The view the host made for the UI; MyApp builds the navigation stack inside it.
    QPointer<QWidget> rootView;

    // Forgets everything (tests start each case from a clean registry).
    void reset();

    // The registered services. Asking for one that nobody registered ends the process with a
    // message naming it: a silent stand-in would hide a forgotten fake behind the real disk or
    // clock.
    Scheduler& registeredScheduler();
    AudioService& registeredAudio();
    FileSystem& registeredFileSystem();
    ImagePipeline& registeredImagePipeline();

private:
    QStringList native_;
    QStringList bound_;
};

inline ServiceRegistry& services() {
    return ServiceRegistry::instance();
}

} // namespace platform
