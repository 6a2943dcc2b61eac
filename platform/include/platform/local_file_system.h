// LocalFileSystem: the real file system; its tests and checks run on worker threads and complete
// on the UI thread.
#pragma once

#include "platform/file_system.h"

namespace platform {

class LocalFileSystem : public FileSystem {
public:
    QCoro::Task<bool> exists(QString path) override;
    QCoro::Task<PhotoScan> scanPhotos(QStringList paths, ScanProgress progress) override;
    QCoro::Task<QStringList> findMovedPhotos(QStringList paths, QString folder) override;
};

} // namespace platform
