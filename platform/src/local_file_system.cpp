#include "platform/local_file_system.h"

#include "platform/worker_job.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentMap>

#include <qcoro/qcorofuture.h>

namespace platform {

QCoro::Task<bool> LocalFileSystem::exists(QString path) {
    // A file on a sleeping network drive can take seconds to answer: never ask on the UI thread.
    auto job = [path] {
        const QFileInfo info(path);
        return info.exists() && info.isFile();
    };
    QCoro::Task<bool> answer = runOnWorker(nullptr, std::move(job));
    co_return co_await std::move(answer);
}

QCoro::Task<PhotoScan> LocalFileSystem::scanPhotos(QStringList paths, ScanProgress progress) {
    // Listing a folder of a thousand photos is not for the UI thread either.
    auto list = [paths] { return expandDroppedPaths(paths); };
    QCoro::Task<QStringList> listing = runOnWorker(nullptr, std::move(list));
    const QStringList files = co_await std::move(listing);
    PhotoScan scan;
    if (files.isEmpty())
        co_return scan;
    // The files are checked on every core; the watcher hands the progress over to the UI thread
    // a few times a second at most.
    QFuture<bool> checked = QtConcurrent::mapped(files, &isPhotoFile);
    QFutureWatcher<bool> watcher;
    if (progress) {
        const int total = int(files.size());
        QObject::connect(&watcher, &QFutureWatcher<bool>::progressValueChanged, &watcher,
                         [progress, total](int done) { progress(done, total); });
    }
    watcher.setFuture(checked);
    co_await checked;
    const QList<bool> photo = checked.results();
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i < photo.size() && photo.at(i))
            scan.photos.append(files.at(i));
        else
            ++scan.skipped;
    }
    co_return scan;
}

QCoro::Task<QStringList> LocalFileSystem::findMovedPhotos(QStringList paths, QString folder) {
    auto find = [paths, folder] { return movedPhotosIn(paths, folder); };
    QCoro::Task<QStringList> finding = runOnWorker(nullptr, std::move(find));
    co_return co_await std::move(finding);
}

} // namespace platform
