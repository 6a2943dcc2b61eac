// The names the host registers the native halves of the plug-ins under, and the app binds its
// halves by: one place, so both sides and the registry agree.
#pragma once

#include <QString>

namespace platform::plugin {

inline const QString kAudioPlayer = QStringLiteral("audio player");
inline const QString kFileOpenDialog = QStringLiteral("file-open dialog");
inline const QString kPathProvider = QStringLiteral("path provider");
inline const QString kPreferenceStore = QStringLiteral("preference store");

} // namespace platform::plugin
