#include "ui/theme.h"

#include "platform/console.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QResource>
#include <QTemporaryDir>
#include <algorithm>
#include <mutex>
#include <thread>

namespace app::theme {

namespace {
// Reading a face from the resources touches a few thousand pages of the library for the first
// time; a FontReadAhead has a thread do that while the application object is being made.
struct ReadAhead {
    std::mutex mutex;
    std::thread thread;
};

ReadAhead& readAhead() {
    static ReadAhead state;
    return state;
}

void endReadAhead() {
    ReadAhead& state = readAhead();
    const std::lock_guard lock(state.mutex);
    if (state.thread.joinable())
        state.thread.join();
}
} // namespace

FontReadAhead::FontReadAhead() {
    ReadAhead& state = readAhead();
    const std::lock_guard lock(state.mutex);
    if (state.thread.joinable())
        return;
    state.thread = std::thread([] {
        const QResource face(fontFiles().front());
        const auto* bytes = reinterpret_cast<const volatile unsigned char*>(face.data());
        unsigned sum = 0;
        for (qint64 i = 0; bytes && i < face.size(); i += 4096)
            sum += bytes[i];
        (void)sum;
    });
}

FontReadAhead::~FontReadAhead() {
    endReadAhead();
}

const QStringList& fontFiles() {
    static const QStringList files{QStringLiteral(":/assets/fonts/NotoSansJP-Black.otf"),
                                   QStringLiteral(":/assets/fonts/NotoSansJP-Regular.otf"),
                                   QStringLiteral(":/assets/fonts/NotoSansJP-Bold.otf")};
    return files;
}

bool loadFonts(const QStringList& files) {
    endReadAhead();
    bool all = true;
    for (const QString& file : files) {
        // A face is named after its style: NotoSansJP-Black.otf is the family's Black.
        if (QFontDatabase::styles(kFontFamily)
                .contains(QFileInfo(file).completeBaseName().section(u'-', -1)))
            continue;
        // The face is read where the resource lies, without a copy.
        const QResource resource(file);
        const int id =
            resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
                ? QFontDatabase::addApplicationFontFromData(
                      QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                              static_cast<qsizetype>(resource.size())))
                : QFontDatabase::addApplicationFont(file);
        if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(kFontFamily)) {
            platform::printLine(
                QStringLiteral("The font %1 could not be loaded; texts use the fallback font")
                    .arg(file));
            all = false;
        }
    }
    return all;
}

bool loadFonts() {
    return loadFonts(fontFiles());
}

namespace {
// FNV-1a over the faces' sizes and their first bytes, which hold each table's checksum.
QString facesFingerprint() {
    quint64 hash = 14695981039346656037ULL;
    const auto mix = [&hash](const unsigned char* bytes, qint64 size) {
        for (qint64 i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ULL;
    };
    for (const QString& file : fontFiles()) {
        const QResource face(file);
        const qint64 size = face.size();
        mix(reinterpret_cast<const unsigned char*>(&size), sizeof size);
        if (face.data())
            mix(face.data(), std::min<qint64>(size, 4096));
    }
    return QString::number(hash, 16).rightJustified(16, u'0');
}

bool holdsTheFaces(const QDir& folder) {
    for (const QString& file : fontFiles()) {
        const QFileInfo written(folder.filePath(QFileInfo(file).fileName()));
        if (!written.isFile() || written.size() != QResource(file).size())
            return false;
    }
    return true;
}

bool writeFaces(const QDir& folder) {
    for (const QString& file : fontFiles()) {
        const QResource face(file);
        if (!face.isValid() || face.compressionAlgorithm() != QResource::NoCompression)
            return false;
        QFile out(folder.filePath(QFileInfo(file).fileName()));
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(reinterpret_cast<const char*>(face.data()), face.size()) != face.size() ||
            !out.flush())
            return false;
    }
    return true;
}
} // namespace

QString fontFolder(const QString& cacheRoot) {
    if (cacheRoot.isEmpty())
        return {};
    const QDir root(cacheRoot + QStringLiteral("/snapwit"));
    const QString name = QStringLiteral("fonts-") + facesFingerprint();
    if (holdsTheFaces(QDir(root.filePath(name))))
        return root.filePath(name);
    if (!root.mkpath(QStringLiteral(".")))
        return {};
    // Written beside the folder and renamed into place, so that no start ever sees half a face;
    // when another start got there first, its folder is as good.
    QTemporaryDir written(root.filePath(name + QStringLiteral("-XXXXXX")));
    if (!written.isValid() || !writeFaces(QDir(written.path())))
        return {};
    // A damaged folder makes way, unless another start has mended it meanwhile.
    if (holdsTheFaces(QDir(root.filePath(name))))
        return root.filePath(name);
    QDir(root.filePath(name)).removeRecursively();
    if (!QDir().rename(written.path(), root.filePath(name)) &&
        !holdsTheFaces(QDir(root.filePath(name))))
        return {};
    // Other builds' folders go, and what a start that ended while writing left behind.
    static const QRegularExpression otherBuilds(
        QStringLiteral("^fonts-[0-9a-f]{16}(-[A-Za-z0-9]{6})?$"));
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry != name && otherBuilds.match(entry).hasMatch())
            QDir(root.filePath(entry)).removeRecursively();
    }
    return root.filePath(name);
}

} // namespace app::theme
