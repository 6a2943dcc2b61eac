// What every UI test needs: a clean service registry with a virtual clock, a recording audio
// layer, a scripted file-open dialog, an in-memory preference store and a captured console, the
// app running in a 1280 × 800 view, and ways to find and press controls by their labels as a user
// would.
#pragma once

#include "fake_preference_store.h"
#include "model/photo_model.h"
#include "platform/navigator.h"
#include "platform/service_registry.h"
#include "platform/threaded_image_pipeline.h"
#include "platform/virtual_scheduler.h"
#include "scripted_file_dialog.h"
#include "stall_watch.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <qcoro/qcorotask.h>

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
    // The pipeline the app's pages decode with, by its own type, for what it has decoded.
    platform::ThreadedImagePipeline& imagePipeline() { return *imagePipeline_; }
    // The preference store the app reads and writes: a fresh, empty one for every harness.
    FakePreferenceStore& store() { return *store_; }
    // Stores photo set texts as an earlier run would have left them. Call it before the app's
    // first storage operation (construct with startApp = false, fill, then startApp()).
    void prefillPhotoTexts(const QStringList& texts);
    // The same for records, stored in the app's own text form.
    void prefillPhotoSets(const std::vector<std::pair<QString, QStringList>>& sets);
    // The photo set texts that reached the platform (nothing when the key was never written).
    std::optional<QStringList> storedPhotoTexts() const;
    // The same read back as records: (title, photo paths) in stored order.
    std::vector<std::pair<QString, QStringList>> storedPhotoSets() const;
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
    std::shared_ptr<platform::ThreadedImagePipeline> imagePipeline_;
    std::shared_ptr<FakePreferenceStore> store_;
    ConsoleCapture console_;
    std::unique_ptr<QWidget> view_;
    platform::Navigator* navigator_ = nullptr;
};

// What became of an asynchronous operation that a test started.
template <typename T> struct TaskOutcome {
    bool done = false;
    std::optional<T> value; // set when it completed normally
    QString error;          // the message of what it threw, when it failed
    bool failed() const { return done && !value; }
};

namespace detail {
template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome) {
    try {
        outcome->value.emplace(co_await std::move(task));
    } catch (const platform::PlatformError& error) {
        outcome->error = error.message();
    } catch (const std::exception& error) {
        outcome->error = QString::fromUtf8(error.what());
    }
    outcome->done = true;
}
QCoro::Task<> captureVoid(QCoro::Task<> task, std::shared_ptr<TaskOutcome<std::monostate>> outcome);
} // namespace detail

// Starts task (it runs up to its first wait inside this call); the outcome fills in when it ends.
template <typename T> std::shared_ptr<TaskOutcome<T>> startTask(QCoro::Task<T> task) {
    auto outcome = std::make_shared<TaskOutcome<T>>();
    detail::capture(std::move(task), outcome);
    return outcome;
}
std::shared_ptr<TaskOutcome<std::monostate>> startTask(QCoro::Task<> task);

// What the storage probe printed: a second process over the real preference store, whose reads
// come from the disk and not from this process's QSettings cache (what the next start would see).
struct ProbeRun {
    int exitCode = -1;
    QStringList lines;
};
// Runs storage_probe with arguments (see tests/support/storage_probe.cpp), with XDG_CONFIG_HOME
// set to configHome when one is given.
ProbeRun runStorageProbe(const QStringList& arguments, const QString& configHome = {});

// Lets the event loop run (real time) until the operation has ended or timeoutMs has passed.
bool runEventsUntil(const std::function<bool()>& done, int timeoutMs = 10000);
template <typename T>
bool finish(const std::shared_ptr<TaskOutcome<T>>& outcome, int timeoutMs = 10000) {
    return runEventsUntil([&] { return outcome->done; }, timeoutMs);
}

// The visible, enabled or disabled button whose text or accessible name is label, inside root
// (the top page and any open dialog when root is null). Fails the test when there is none.
QAbstractButton* findButton(QWidget* root, const QString& label);
// Every visible label text inside root.
QStringList visibleTexts(QWidget* root);
// Presses a button with the mouse, as a user would.
void click(QAbstractButton* button);
// Presses at a point of a widget with the mouse.
void clickAt(QWidget* widget, QPoint pos);

// A set of n photos at paths that need not exist ("/photos/p0.jpg", ...): enough for the
// timelines, which follow what the pages are asked to show.
std::shared_ptr<app::PhotoModel> setOfPaths(int n);

// Pushes page on the app's navigation stack as a forward move, lets it settle, and returns it.
template <typename Page> Page* pushPage(AppHarness& app, Page* page) {
    app.navigator()->push(page);
    app.settle();
    return qobject_cast<Page*>(app.top());
}

} // namespace testing
