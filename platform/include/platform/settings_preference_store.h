// SettingsPreferenceStore: the per-user preference store of the operating system, through
// QSettings in its native format (Linux: ~/.config/snapwit/snapwit.conf; macOS: the defaults
// domain of snapwit).
#pragma once

#include "platform/cached_preference_store.h"

#include <QSettings>
#include <QThreadPool>
#include <functional>
#include <memory>

namespace platform {

// The UI thread never waits for the disk: the platform is read and written on one worker thread
// with its own QSettings, one job after another, so writes land in the order they were started.
// A write is checked with sync() and status(), since setValue never fails by itself. A value that
// is no list of texts (the file was changed outside the program) makes the whole store
// unreadable: reading it as an empty list would let the next write replace it.
class SettingsPreferenceStore : public CachedPreferenceStore {
public:
    // The store of the user: native format, organisation and application "snapwit".
    SettingsPreferenceStore();
    // A store kept in the given file (tests, tools).
    explicit SettingsPreferenceStore(QString fileName,
                                     QSettings::Format format = QSettings::NativeFormat);
    // Waits for the writes still under way.
    ~SettingsPreferenceStore() override;

    // Blocks until every write started so far has reached the platform.
    void waitForWrites();

    // The file QSettings keeps the values in.
    QString location() const override { return location_; }

protected:
    QCoro::Task<Values> readFromPlatform() override;
    QCoro::Task<> writeToPlatform(QString key, QStringList value) override;

private:
    void finishWritesAtQuit();

    std::function<std::unique_ptr<QSettings>()> open_;
    std::shared_ptr<QThreadPool> worker_;
    std::unique_ptr<QObject> quitWatch_;
    QString location_;
};

} // namespace platform
