/*
 * Loads the remote plug-in by base name and calls its exported factory. The result carries the
 * plug-in, the library's file name and, on failure, the loader's error text.
 */
#include "platform/remote_plugin.h"

#include "platform/plugin_library.h"

#include <QFileInfo>

namespace platform {

RemotePluginLoad loadRemotePlugin(const QString& baseName) {
    QString error;
    using Entry = RemotePlugin* (*)();
    auto entry =
        reinterpret_cast<Entry>(pluginEntry(baseName, "snapwit_create_remote_plugin", error));
    const QString library = QFileInfo(pluginLibraryPath(baseName)).fileName();
    if (!entry)
        return {nullptr, library, error};
    return {std::shared_ptr<RemotePlugin>(entry()), library, {}};
}

} // namespace platform
