// The app as the program starts it, in a 1280 × 800 window, for the benchmarks that drive pages.
#pragma once

#include "main.h"
#include "platform/navigator.h"
#include "platform/service_registry.h"

#include <QWidget>

namespace bench {

// The registry's root view points at the window for as long as it lives.
struct AppWindow {
    QWidget window;
    platform::Navigator* navigator = nullptr;

    AppWindow() {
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
