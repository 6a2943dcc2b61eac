// Where the program's own plug-ins lie and how their entry is found: beside the platform library,
// in the build tree, the package and the app bundle alike.
#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// The path of the plug-in baseName (no prefix or suffix) next to the platform library, as a
// QLibrary file name: QLibrary adds the platform's suffix.
QString pluginLibraryPath(const QString& baseName);

// Loads the plug-in baseName, for good, and finds its C entry. Null when either fails, with
// error saying which and why.
QFunctionPointer pluginEntry(const QString& baseName, const char* entry, QString& error);

} // namespace platform
