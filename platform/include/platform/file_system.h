// FileSystem: the file system as the app sees it: asynchronous existence tests, and the photos
// of a drop.
#pragma once

#include "platform/photo_files.h"

#include <QString>
#include <QStringList>
#include <functional>

#include <qcoro/qcorotask.h>

namespace platform {

class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual QCoro::Task<bool> exists(QString path) = 0;

    // Called on the UI thread now and then while a drop is checked: files checked, of total.
    using ScanProgress = std::function<void(int checked, int total)>;
    // The photos among the dropped files and folders (see expandDroppedPaths and isPhotoFile),
    // checked off the UI thread.
    virtual QCoro::Task<PhotoScan> scanPhotos(QStringList paths, ScanProgress progress) = 0;
    // movedPhotosIn, off the UI thread.
    virtual QCoro::Task<QStringList> findMovedPhotos(QStringList paths, QString folder) = 0;
};

} // namespace platform
