// MainWindow: the one window of the program, which shows the UI at its designed frame and sets up
// the platform services before the UI first needs them.
#pragma once

#include <QWidget>

namespace platform {
class ServiceRegistry;
}

namespace host {

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // The designed frame: 1280 × 800 logical pixels of content, centred on the screen.
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 800;

    explicit MainWindow(QWidget* parent = nullptr);

    // Attaches the UI view, registers the native halves of the plug-ins and starts App. Called
    // once, after construction.
    void awakeFromNib();

    QWidget* view() const { return view_; }

    // Shows the window, raised and active, out of a minimised state: a second start of the
    // program comes here instead of opening a window of its own.
    void bringToFront();

private:
    QWidget* view_ = nullptr;
};

// The native halves of the four plug-ins, registered in this order: audio player, file-open
// dialog, path provider, preference store.
void registerNativePlugins(platform::ServiceRegistry& registry);

} // namespace host
