#include "platform/local_file_system.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace platform {

QCoro::Task<bool> LocalFileSystem::exists(QString path) {
    // A file on a sleeping network drive can take seconds to answer: never ask on the UI thread.
    co_return co_await QtConcurrent::run([path] {
        const QFileInfo info(path);
        return info.exists() && info.isFile();
    });
}

namespace {
class SilentPlayer : public AudioPlayer {
public:
    explicit SilentPlayer(QString identifier) : identifier_(std::move(identifier)) {}
    void play(const QString&) override {}
    QString identifier() const override { return identifier_; }

private:
    QString identifier_;
};
} // namespace

std::shared_ptr<AudioPlayer> SilentAudioService::createPlayer(const QString& identifier) {
    return std::make_shared<SilentPlayer>(identifier);
}

QString TempPathProvider::temporaryDirectory() const {
    return QDir::tempPath();
}

} // namespace platform
