// AppDelegate: the application's answers to the desktop framework.
#pragma once

namespace host {

class AppDelegate {
public:
    // Closing the main window ends the program.
    static constexpr bool applicationShouldTerminateAfterLastWindowClosed() { return true; }
};

} // namespace host
