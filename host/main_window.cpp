#include "main_window.h"

#include "app/main.h"
#include "platform/accessible.h"
#include "platform/console.h"
#include "platform/first_frame.h"
#include "platform/lazy_audio.h"
#include "platform/local_file_system.h"
#include "platform/plugin_names.h"
#include "platform/qt_file_dialog.h"
#include "platform/real_scheduler.h"
#include "platform/service_registry.h"
#include "platform/settings_preference_store.h"
#include "platform/temp_path_provider.h"
#include "platform/threaded_image_pipeline.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace host {

void registerNativePlugins(platform::ServiceRegistry& registry) {
    registry.registerNative(platform::plugin::kAudioPlayer, [](platform::ServiceRegistry& r) {
        r.audio = std::make_shared<platform::LazyAudioService>(
            [] { return platform::LazyAudioService::loadPlugin(QStringLiteral("snapwit_audio")); });
    });
    registry.registerNative(platform::plugin::kFileOpenDialog, [](platform::ServiceRegistry& r) {
        r.fileDialog = std::make_shared<platform::QtFileDialog>();
    });
    registry.registerNative(platform::plugin::kPathProvider, [](platform::ServiceRegistry& r) {
        r.pathProvider = std::make_shared<platform::TempPathProvider>();
    });
    registry.registerNative(platform::plugin::kPreferenceStore, [](platform::ServiceRegistry& r) {
        r.preferenceStore = std::make_shared<platform::SettingsPreferenceStore>();
    });
}

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    // Screen readers announce a frame by its title when the window comes to the front.
    platform::setAccessibleRole(this, QAccessible::Window);
    setWindowTitle(QStringLiteral("「写真で一言」ルーレット"));
    resize(kWidth, kHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - rect().center());
    }
}

void MainWindow::awakeFromNib() {
    // 1. The UI view, which App fills.
    view_ = new QWidget(this);
    view_->setObjectName(QStringLiteral("uiView"));
    // 2.-4. Make it the window's content and keep the window's frame as it was.
    const QRect frame = geometry();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setGeometry(frame);

    // 5. The platform services, before the UI first needs them.
    auto& registry = platform::services();
    registry.rootView = view_;
    registry.scheduler = std::make_shared<platform::RealScheduler>();
    registry.fileSystem = std::make_shared<platform::LocalFileSystem>();
    registry.imagePipeline = std::make_shared<platform::ThreadedImagePipeline>();
    registerNativePlugins(registry);

    // The engine runs App: first its side of the registration, then its main.
    app::registerPlugins();
    app::main();

    // The sound layer loads right after the first frame, before anyone can press a button.
    platform::runAfterFirstFrame(this, [] {
        if (auto lazy =
                std::dynamic_pointer_cast<platform::LazyAudioService>(platform::services().audio))
            lazy->load();
    });
}

void MainWindow::bringToFront() {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    platform::printLine(QStringLiteral("A second start brought this window to the front"));
}

} // namespace host
