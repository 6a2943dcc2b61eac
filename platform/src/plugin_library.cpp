#include "platform/plugin_library.h"

#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace platform {

QString pluginLibraryPath(const QString& baseName) {
    // This function's own address names the library it was loaded from.
    Dl_info info{};
    QString folder;
    if (dladdr(reinterpret_cast<void*>(&pluginLibraryPath), &info) && info.dli_fname)
        folder = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return folder + QStringLiteral("/lib") + baseName;
}

QFunctionPointer pluginEntry(const QString& baseName, const char* entry, QString& error) {
    QLibrary library(pluginLibraryPath(baseName));
    // What the plug-in makes outlives this function and any one user; its code must stay.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        error = library.errorString();
        return nullptr;
    }
    QFunctionPointer found = library.resolve(entry);
    // QLibrary gives no reason for a missing symbol.
    if (!found)
        error = QStringLiteral("%1 has no entry %2")
                    .arg(library.fileName(), QString::fromLatin1(entry));
    return found;
}

} // namespace platform
