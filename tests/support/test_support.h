// What every UI test needs: a clean service registry with a virtual clock, a recording audio
// layer, a scripted file-open dialog and a captured console, the app running in a 1280 × 800 view,
// and ways to find and press controls by their labels as a user would.
#pragma once

#include "platform/navigator.h"
#include "platform/scheduler.h"
#include "platform/service_registry.h"
#include "scripted_file_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

namespace testing {

// One sound request: when, on which player, what.
struct PlayedSound {
    std::int64_t atMs;
    int playerSerial;   // players are numbered 0, 1, 2, ... in the order they were made
    QString identifier; // the identifier the player was made with ("" when none)
    QString sound;
};

class RecordingAudio : public platform::AudioService {
public:
    explicit RecordingAudio(platform::Scheduler& clock) : clock_(clock) {}
    std::shared_ptr<platform::AudioPlayer> createPlayer(const QString& identifier = {}) override;

    std::vector<PlayedSound> played;
    int playersMade = 0;

private:
    platform::Scheduler& clock_;
};

// Collects console lines for the lifetime of the object.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    QStringList lines;
    void clear() { lines.clear(); }

private:
    platform::ConsoleSink previous_;
};

// A running app over fresh services. Construct one per test function.
class AppHarness {
public:
    explicit AppHarness(QSize size = QSize(1280, 800), bool startApp = true);
    ~AppHarness();

    platform::VirtualScheduler& clock() { return *clock_; }
    RecordingAudio& audio() { return *audio_; }
    ScriptedFileDialog& fileDialog() { return *fileDialog_; }
    QStringList& console() { return console_.lines; }
    QWidget* view() { return view_.get(); }
    platform::Navigator* navigator() { return navigator_; }
    QWidget* top() { return navigator_ ? navigator_->top() : nullptr; }

    // Starts App as the host does (registration, then main).
    void startApp();
    // Lets posted events and completions run, and ends a transition in progress.
    void settle();
    // Moves the virtual clock on by ms, letting everything due run.
    void advance(std::int64_t ms);
    std::int64_t nowMs() const;
    void resize(QSize size);

private:
    std::shared_ptr<platform::VirtualScheduler> clock_;
    std::shared_ptr<RecordingAudio> audio_;
    std::shared_ptr<ScriptedFileDialog> fileDialog_;
    ConsoleCapture console_;
    std::unique_ptr<QWidget> view_;
    platform::Navigator* navigator_ = nullptr;
};

// The visible, enabled or disabled button whose text or accessible name is label, inside root
// (the top page and any open dialog when root is null). Fails the test when there is none.
QAbstractButton* findButton(QWidget* root, const QString& label);
// Every visible label text inside root.
QStringList visibleTexts(QWidget* root);
// Presses a button with the mouse, as a user would.
void click(QAbstractButton* button);
// Presses at a point of a widget with the mouse.
void clickAt(QWidget* widget, QPoint pos);

} // namespace testing
