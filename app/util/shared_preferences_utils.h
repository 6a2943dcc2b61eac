// SharedPreferencesUtil: the whole list of photo sets, read and written as one value of the
// per-user preference store under "photoListKey".
#pragma once

#include "model/photo_model.h"

#include <QStringList>
#include <optional>

#include <qcoro/qcorotask.h>

namespace app {

class SharedPreferencesUtil {
public:
    static inline const QString kPhotoListKey = QStringLiteral("photoListKey");

    // Prints "loadPhotoList", then completes with new records, one per stored element, in
    // stored order (empty when the key is absent). Throws platform::PlatformError when the store
    // cannot be read or any element is damaged; nothing in the store is changed then.
    static QCoro::Task<PhotoModelList> loadPhotoList();

    // The stored texts, unchanged, or nothing when the key is absent.
    static QCoro::Task<std::optional<QStringList>> getPhotoList();

    // Writes the whole list (compact JSON per set). A load started after this call sees the
    // list as written. Completes when the platform has taken the write; a failed write is printed
    // to the console and thrown.
    static QCoro::Task<> setPhotoList(PhotoModelList list);
};

} // namespace app
