#include "platform/local_file_system.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace platform {

QCoro::Task<bool> LocalFileSystem::exists(QString path) {
    // A file on a sleeping network drive can take seconds to answer: never ask on the UI thread.
    // The job is made before the co_await: GCC 12 destroys a lambda made inside a co_await
    // expression twice.
    auto job = [path] {
        const QFileInfo info(path);
        return info.exists() && info.isFile();
    };
    QFuture<bool> answer = QtConcurrent::run(job);
    co_return co_await answer;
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
