/*
 * Loads the remote plug-in library by base name and calls its exported factory; on failure there
 * is no plug-in, only the loader's error text.
 */
#include "platform/remote_control.h"

#include "platform/plugin_library.h"

namespace platform {

RemotePluginLoad loadRemotePlugin(const QString& baseName) {
    QString error;
    using Entry = RemotePlugin* (*)();
    auto entry =
        reinterpret_cast<Entry>(pluginEntry(baseName, "snapwit_create_remote_plugin", error));
    if (!entry)
        return {nullptr, error};
    return {std::shared_ptr<RemotePlugin>(entry()), {}};
}

} // namespace platform
