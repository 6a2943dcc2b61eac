// The interfaces of the platform services that the app reaches through the service registry.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace platform {

// A failure reported by a platform service (a store that cannot be read or written, ...).
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

// One sound player. play() starts the asset "assets/" + name from its beginning, replacing what
// this player was playing, and returns at once.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    virtual void play(const QString& name) = 0;
    virtual QString identifier() const = 0;
};

// Makes players. A player that nobody holds any more still plays its sound to the end.
class AudioService {
public:
    virtual ~AudioService() = default;
    virtual std::shared_ptr<AudioPlayer> createPlayer(const QString& identifier = {}) = 0;
};

// One filter group of the file-open dialog: a label and the extensions it accepts (no dots).
struct FileFilterGroup {
    QString label;
    QStringList extensions;
};

// The native dialog for one file; completes with its absolute path, or with nothing on cancel.
class FileDialog {
public:
    virtual ~FileDialog() = default;
    virtual QCoro::Task<std::optional<QString>> openFile(FileFilterGroup group) = 0;
};

// Well-known folders of the platform.
class PathProvider {
public:
    virtual ~PathProvider() = default;
    virtual QString temporaryDirectory() const = 0;
};

// The per-user key-value preference store with string-list values. Completions come on the UI
// thread; failures are thrown as PlatformError.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    // The value under key, or nothing when the key is absent.
    virtual QCoro::Task<std::optional<QStringList>> getStringList(QString key) = 0;
    // Replaces the value under key; completes when the platform has taken the write.
    virtual QCoro::Task<> setStringList(QString key, QStringList value) = 0;
    // Like setStringList, for a value that takes a while to build: a store may run make away
    // from the UI thread, but reads and writes started after this call still see the value as
    // made. make must not touch anything the UI thread may change meanwhile.
    virtual QCoro::Task<> setStringListMadeBy(QString key, std::function<QStringList()> make) {
        co_await setStringList(std::move(key), make());
    }
    // Where the values are kept, as the user would look for them (a file's path); empty when
    // there is no such place.
    virtual QString location() const { return {}; }
};

// The file system as the app sees it: asynchronous existence tests.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual QCoro::Task<bool> exists(QString path) = 0;
};

} // namespace platform
