/*
 * A path provider that answers with Qt's system temporary directory.
 */
#include "platform/temp_path_provider.h"

#include <QDir>

namespace platform {

QString TempPathProvider::temporaryDirectory() const {
    return QDir::tempPath();
}

} // namespace platform
