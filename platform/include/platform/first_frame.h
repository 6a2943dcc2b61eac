// Work that must not delay the first frame: run once, just after a window has first painted.
#pragma once

#include <QWidget>
#include <functional>

namespace platform {

// Runs job once, on the UI thread, right after the first widget of window's top-level window
// has been painted. Parts of a window are painted by whichever widgets are opaque, so every
// paint of the application is watched until then.
void runAfterFirstFrame(QWidget* window, std::function<void()> job);

} // namespace platform
