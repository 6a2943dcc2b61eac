// The real file system: its tests and checks run on worker threads and complete on the UI
// thread.
#pragma once

#include "platform/services.h"

namespace platform {

class LocalFileSystem : public FileSystem {
public:
    QCoro::Task<bool> exists(QString path) override;
    QCoro::Task<PhotoScan> scanPhotos(QStringList paths, ScanProgress progress) override;
    QCoro::Task<QStringList> findMovedPhotos(QStringList paths, QString folder) override;
};

// Players that play nothing: what the app uses when no sound is to be had.
class SilentAudioService : public AudioService {
public:
    std::shared_ptr<AudioPlayer> createPlayer(const QString& identifier = {}) override;
};

// The temporary folder of the platform.
class TempPathProvider : public PathProvider {
public:
    QString temporaryDirectory() const override;
};

} // namespace platform
