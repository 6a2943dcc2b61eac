// The app as the program starts it, in a 1280 × 800 window, for the benchmarks that drive pages.
#pragma once

#include "main.h"
#include "platform/local_file_system.h"
#include "platform/navigator.h"
#include "platform/real_scheduler.h"
#include "platform/service_registry.h"
#include "platform/silent_audio_service.h"
#include "platform/threaded_image_pipeline.h"

#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace bench {

// Benchmarks measure the program's own services: every one a benchmark did not bring is the real
// one (precise timers, the local disk, a fresh image pipeline), and the sound stays silent.
inline void useRealServices() {
    auto& registry = platform::services();
    if (!registry.scheduler)
        registry.scheduler = std::make_shared<platform::RealScheduler>();
    if (!registry.fileSystem)
        registry.fileSystem = std::make_shared<platform::LocalFileSystem>();
    if (!registry.audio)
        registry.audio = std::make_shared<platform::SilentAudioService>();
    if (!registry.imagePipeline)
        registry.imagePipeline = std::make_shared<platform::ThreadedImagePipeline>();
}

// The registered pipeline by its own type, for what it has decoded and cached: the one
// useRealServices() made, or one a benchmark brought.
inline platform::ThreadedImagePipeline& imagePipeline() {
    auto* pipeline = qobject_cast<platform::ThreadedImagePipeline*>(
        &platform::services().registeredImagePipeline());
    if (!pipeline) {
        std::fprintf(stderr, "the registered image pipeline is not a ThreadedImagePipeline\n");
        std::abort();
    }
    return *pipeline;
}

// The registry's root view points at the window for as long as it lives; the services nobody set
// are the real ones.
struct AppWindow {
    QWidget window;
    platform::Navigator* navigator = nullptr;

    AppWindow() {
        useRealServices();
        window.resize(1280, 800);
        platform::services().rootView = &window;
        app::main();
        window.show();
        navigator = window.findChild<platform::Navigator*>();
    }
    ~AppWindow() { platform::services().rootView = nullptr; }
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;
};

} // namespace bench
