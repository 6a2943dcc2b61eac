// PreferenceStore: the per-user key-value preference store with string-list values.
// Completions come on the UI thread; failures are thrown as PlatformError.
#pragma once

#include "platform/platform_error.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace platform {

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

} // namespace platform
