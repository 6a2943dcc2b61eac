/*
 * Implements the harness and helpers declared in test_support.h. AppHarness's constructor clears
 * the service registry and installs the test's own services before any app code runs: a virtual
 * scheduler, audio that records into a list, the local file system, a threaded image pipeline, a
 * scripted dialog and an in-memory store. startApp then runs the app into the harness's view and
 * settles it. The destructor tears this down in a fixed order, view first. The free helpers record
 * what coroutine tasks end with, pump the real event loop, find and press controls, and run the
 * storage probe as a second process.
 */
#include "test_support.h"

#include "main.h"
#include "model/stored_text.h"
#include "platform/local_file_system.h"
#include "util/shared_preferences_utils.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace testing {

namespace {
// Each play appends a PlayedSound stamped with the virtual clock's time in whole milliseconds,
// truncated. It holds references to the audio and the clock, so it must not outlive either.
class RecordingPlayer : public platform::AudioPlayer {
public:
    RecordingPlayer(RecordingAudio& audio, platform::Scheduler& clock, int serial, QString id)
        : audio_(audio), clock_(clock), serial_(serial), identifier_(std::move(id)) {}
    void play(const QString& name) override {
        audio_.played.push_back(
            {std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now()).count(), serial_,
             identifier_, name});
    }
    QString identifier() const override { return identifier_; }

private:
    RecordingAudio& audio_;
    platform::Scheduler& clock_;
    int serial_;
    QString identifier_;
};
} // namespace

std::shared_ptr<platform::AudioPlayer> RecordingAudio::createPlayer(const QString& identifier) {
    // Post-increment numbers players from zero: the first gets serial 0 and playersMade becomes 1.
    return std::make_shared<RecordingPlayer>(*this, clock_, playersMade++, identifier);
}

ConsoleCapture::ConsoleCapture() {
    // The sink that was installed before is kept and put back by the destructor, so nested
    // captures unwind in reverse order.
    previous_ = platform::setConsoleSink([this](const QString& line) { lines.append(line); });
}

ConsoleCapture::~ConsoleCapture() {
    platform::setConsoleSink(previous_);
}

AppHarness::AppHarness(QSize size, bool start) {
    auto& registry = platform::services();
    // Reset first, so nothing a previous harness installed is left in the registry.
    registry.reset();
    clock_ = std::make_shared<platform::VirtualScheduler>();
    // The audio stamps sounds with the same virtual clock the app schedules on.
    audio_ = std::make_shared<RecordingAudio>(*clock_);
    registry.scheduler = clock_;
    registry.audio = audio_;
    // The app's own files (temporary photos, fixtures) are on the real disk; the photos are
    // decoded by a pipeline of the test's own.
    registry.fileSystem = std::make_shared<platform::LocalFileSystem>();
    imagePipeline_ = std::make_shared<platform::ThreadedImagePipeline>();
    registry.imagePipeline = imagePipeline_;
    fileDialog_ = std::make_shared<ScriptedFileDialog>();
    registry.fileDialog = fileDialog_;
    store_ = std::make_shared<FakePreferenceStore>();
    registry.preferenceStore = store_;
    // Appends to the same list that console() returns.
    registry.consoleSink = [this](const QString& line) { console_.lines.append(line); };
    view_ = std::make_unique<QWidget>();
    view_->resize(size);
    registry.rootView = view_.get();
    if (start)
        startApp();
}

AppHarness::~AppHarness() {
    // The view and its pages go first, while the scheduler still exists. Sending DeferredDelete
    // then destroys objects queued by deleteLater now, not after the test.
    view_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto& registry = platform::services();
    // Pending waits learn that their clock is gone; their pages are gone already.
    registry.scheduler.reset();
    clock_.reset();
    registry.reset();
    imagePipeline_.reset();
}

void AppHarness::prefillPhotoTexts(const QStringList& texts) {
    // Writes the texts under the key the app reads, without going through the app.
    store_->platformValues[app::SharedPreferencesUtil::kPhotoListKey] = texts;
}

void AppHarness::prefillPhotoSets(const std::vector<std::pair<QString, QStringList>>& sets) {
    QStringList texts;
    for (const auto& [title, paths] : sets)
        texts.append(app::stored_text::encode(app::PhotoModel(title, paths)));
    prefillPhotoTexts(texts);
}

std::optional<QStringList> AppHarness::storedPhotoTexts() const {
    return store_->platformValue(app::SharedPreferencesUtil::kPhotoListKey);
}

std::vector<std::pair<QString, QStringList>> AppHarness::storedPhotoSets() const {
    std::vector<std::pair<QString, QStringList>> sets;
    // An absent key reads as an empty list, so the result is an empty vector.
    for (const QString& text : storedPhotoTexts().value_or(QStringList())) {
        auto set = app::stored_text::decode(text);
        sets.emplace_back(set->title, set->photoPathList);
    }
    return sets;
}

void AppHarness::startApp() {
    app::registerPlugins();
    app::main();
    // This stays null if the app creates no navigator; top() then returns nullptr.
    navigator_ = view_->findChild<platform::Navigator*>();
    view_->show();
    settle();
}

void AppHarness::settle() {
    // Three rounds also run events posted by handlers from earlier rounds. Work that keeps posting
    // beyond that stays pending.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Ends any running transition so that top() is the final page; the last send delivers what
    // ending it posted.
    if (navigator_)
        navigator_->finishTransition();
    QCoreApplication::sendPostedEvents();
}

void AppHarness::advance(std::int64_t ms) {
    // Runs timers that are due on the virtual clock, then delivers the events they posted. No real
    // time passes.
    clock_->advance(std::chrono::milliseconds(ms));
    QCoreApplication::sendPostedEvents();
}

std::int64_t AppHarness::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock_->now()).count();
}

void AppHarness::resize(QSize size) {
    view_->resize(size);
    settle();
}

namespace detail {
QCoro::Task<> captureVoid(QCoro::Task<> task,
                          std::shared_ptr<TaskOutcome<std::monostate>> outcome) {
    try {
        // The outcome is shared, so it lives on after startTask has returned. done is set on
        // success and on either caught error.
        co_await std::move(task);
        outcome->value.emplace();
    } catch (const platform::PlatformError& error) {
        outcome->error = error.message();
    } catch (const std::exception& error) {
        outcome->error = QString::fromUtf8(error.what());
    }
    outcome->done = true;
}
} // namespace detail

std::shared_ptr<TaskOutcome<std::monostate>> startTask(QCoro::Task<> task) {
    auto outcome = std::make_shared<TaskOutcome<std::monostate>>();
    detail::captureVoid(std::move(task), outcome);
    return outcome;
}

bool runEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    // done is tested before the deadline, so a condition that already holds returns true even with
    // a zero timeout.
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::sendPostedEvents();
        // Processes events for at most 5 ms. The 1 ms wait after it gives work driven by threads
        // or timers a moment.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!done())
            QTest::qWait(1);
    }
    return true;
}

QAbstractButton* findButton(QWidget* root, const QString& label) {
    if (!root)
        return nullptr;
    // Returns the first match in findChildren order, skipping buttons hidden under root. A null
    // root gives nullptr.
    for (auto* button : root->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(root))
            continue;
        if (button->text() == label || button->accessibleName() == label)
            return button;
    }
    return nullptr;
}

QStringList visibleTexts(QWidget* root) {
    QStringList texts;
    for (auto* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            texts.append(label->text());
    return texts;
}

void click(QAbstractButton* button) {
    // On failure QVERIFY2 returns from this function, so a null button is never dereferenced. The
    // failure is recorded against the calling test.
    QVERIFY2(button, "no such button");
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

void clickAt(QWidget* widget, QPoint pos) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
}

ProbeRun runStorageProbe(const QStringList& arguments, const QString& configHome) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!configHome.isEmpty())
        environment.insert("XDG_CONFIG_HOME", configHome);
    process.setProcessEnvironment(environment);
    process.start(SNAPWIT_STORAGE_PROBE, arguments);
    ProbeRun run;
    // If the probe times out after 30 s or fails to start, exitCode stays -1 and lines stays
    // empty.
    if (!process.waitForFinished(30000))
        return run;
    run.exitCode = process.exitCode();
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
    // Output that ends in a newline splits into a trailing empty element, which is dropped:
    // "absent\n" gives ["absent"].
    if (run.lines.last().isEmpty())
        run.lines.removeLast();
    return run;
}

std::shared_ptr<app::PhotoModel> setOfPaths(int n) {
    // With n = 2 the paths are /photos/p0.jpg and /photos/p1.jpg. With n = 0 the set has no
    // photos.
    QStringList paths;
    for (int i = 0; i < n; ++i)
        paths << QStringLiteral("/photos/p%1.jpg").arg(i);
    return std::make_shared<app::PhotoModel>(QStringLiteral("set"), paths);
}

} // namespace testing
