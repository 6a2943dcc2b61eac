#include "ui/theme.h"

#include "platform/console.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QResource>
#include <map>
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
    // Each face is registered once per process, however often the UI is built (unless the
    // registrations were all removed since).
    static std::map<QString, int> loaded;
    bool all = true;
    for (const QString& file : files) {
        if (auto it = loaded.find(file);
            it != loaded.end() && !QFontDatabase::applicationFontFamilies(it->second).isEmpty())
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
            continue;
        }
        loaded[file] = id;
    }
    return all;
}

bool loadFonts() {
    return loadFonts(fontFiles());
}

} // namespace app::theme
