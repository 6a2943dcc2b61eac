#include "platform/settings_preference_store.h"

#include "platform/worker_job.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <variant>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#endif

namespace platform {

namespace {
QString statusText(QSettings::Status status) {
    switch (status) {
    case QSettings::NoError:
        return QStringLiteral("no error");
    case QSettings::AccessError:
        return QStringLiteral("access error");
    case QSettings::FormatError:
        return QStringLiteral("format error");
    }
    return QStringLiteral("unknown error");
}

// Qt's thread priorities do nothing on Linux short of the idle class, which a busy system can
// starve for minutes (and the program waits for the last write when it quits). A nice value
// lets the UI go first without that risk.
void giveWayToTheUi() {
#if defined(Q_OS_LINUX)
    thread_local bool lowered = false;
    if (!lowered) {
        setpriority(PRIO_PROCESS, 0, 10);
        lowered = true;
    }
#endif
}

// Where QSettings keeps the user's store, worked out without opening it (that reads the file,
// and the UI thread never waits for the disk).
QString userStoreLocation() {
#if defined(Q_OS_DARWIN)
    return QDir::homePath() + QStringLiteral("/Library/Preferences/com.snapwit.snapwit.plist");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/snapwit/snapwit.conf");
#endif
}

// Only what the store writes reads as a list: a list, a single text (a one-item list) or the
// invalid value (an empty list).
bool isTextList(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::QString:
    case QMetaType::QStringList:
        return true;
    default:
        return false;
    }
}

std::shared_ptr<QThreadPool> makeWorker() {
    auto worker = std::make_shared<QThreadPool>();
    // One thread: the jobs run one after another in the order they were queued. Nobody waits
    // for the disk, so it gives way to the UI where the system honours thread priorities.
    worker->setMaxThreadCount(1);
    worker->setThreadPriority(QThread::LowPriority);
    return worker;
}
} // namespace

SettingsPreferenceStore::SettingsPreferenceStore()
    : open_([] {
          return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QStringLiteral("snapwit"), QStringLiteral("snapwit"));
      }),
      worker_(makeWorker()), location_(userStoreLocation()) {
    finishWritesAtQuit();
}

SettingsPreferenceStore::SettingsPreferenceStore(QString fileName, QSettings::Format format)
    : open_([fileName, format] { return std::make_unique<QSettings>(fileName, format); }),
      worker_(makeWorker()), location_(QFileInfo(fileName).absoluteFilePath()) {
    finishWritesAtQuit();
}

SettingsPreferenceStore::~SettingsPreferenceStore() {
    quitWatch_.reset();
    waitForWrites();
}

void SettingsPreferenceStore::finishWritesAtQuit() {
    // Every change was written when it was made, so the program must not end before the disk
    // has it.
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    quitWatch_ = std::make_unique<QObject>();
    QObject::connect(application, &QCoreApplication::aboutToQuit, quitWatch_.get(),
                     [worker = worker_] { worker->waitForDone(); });
}

void SettingsPreferenceStore::waitForWrites() {
    worker_->waitForDone();
}

QCoro::Task<CachedPreferenceStore::Values> SettingsPreferenceStore::readFromPlatform() {
    auto job = [open = open_] {
        giveWayToTheUi();
        const std::unique_ptr<QSettings> settings = open();
        if (settings->status() != QSettings::NoError)
            throw PlatformError(QStringLiteral("the preferences in %1 cannot be read: %2")
                                    .arg(settings->fileName(), statusText(settings->status())));
        Values values;
        for (const QString& key : settings->allKeys()) {
            const QVariant value = settings->value(key);
            if (!isTextList(value))
                throw PlatformError(
                    QStringLiteral("the preferences in %1 cannot be read: \"%2\" holds a %3, "
                                   "not a list of texts")
                        .arg(settings->fileName(), key, QString::fromLatin1(value.typeName())));
            // A one-item list comes back as a plain string and an empty one as an invalid value;
            // toStringList reads both as lists.
            values[key] = value.toStringList();
        }
        return values;
    };
    // Only values from here on: the store may be gone by the time the worker answers.
    QCoro::Task<Values> read = runOnWorker(worker_.get(), std::move(job));
    co_return co_await std::move(read);
}

QCoro::Task<> SettingsPreferenceStore::writeToPlatform(QString key, QStringList value) {
    auto job = [open = open_, key = std::move(key), value = std::move(value)] {
        giveWayToTheUi();
        const std::unique_ptr<QSettings> settings = open();
        settings->setValue(key, value);
        settings->sync();
        if (settings->status() != QSettings::NoError)
            throw PlatformError(QStringLiteral("the preferences in %1 cannot be written: %2")
                                    .arg(settings->fileName(), statusText(settings->status())));
        return true;
    };
    QCoro::Task<bool> written = runOnWorker(worker_.get(), std::move(job));
    co_await std::move(written);
}

} // namespace platform
