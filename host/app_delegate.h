// AppDelegate: the application's answers to the desktop framework.
#pragma once

#include <QGuiApplication>

namespace host {

class AppDelegate {
public:
    // Closing the main window ends the program.
    static constexpr bool applicationShouldTerminateAfterLastWindowClosed() { return true; }

    // Gives the running application the delegate's answers.
    static void attach() {
        QGuiApplication::setQuitOnLastWindowClosed(
            applicationShouldTerminateAfterLastWindowClosed());
    }
};

} // namespace host
