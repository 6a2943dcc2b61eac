// FileDialog: the native dialog for one file; completes with its absolute path, or with nothing
// on cancel.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include <qcoro/qcorotask.h>

namespace platform {

// One filter group of the file-open dialog: a label and the extensions it accepts (no dots).
struct FileFilterGroup {
    QString label;
    QStringList extensions;
};

class FileDialog {
public:
    virtual ~FileDialog() = default;
    virtual QCoro::Task<std::optional<QString>> openFile(FileFilterGroup group) = 0;
};

} // namespace platform
