// QtFileDialog: the platform's own file-open dialog for one file, shown window-modal over the
// UI without a nested event loop.
#pragma once

#include "platform/file_dialog.h"

#include <QPointer>
#include <QWidget>

namespace platform {

class QtFileDialog : public FileDialog {
public:
    // The dialog is shown over parent's window; without one, over the window of the UI view
    // that the host registered.
    explicit QtFileDialog(QWidget* parent = nullptr);

    QCoro::Task<std::optional<QString>> openFile(FileFilterGroup group) override;

    // The name filter of a group: "images (*.jpg *.jpeg *.png)", the ".jpeg" spelling of a JPEG
    // added. Where file names are case-sensitive the upper-case patterns are added, so
    // "IMG_0001.JPG" from a camera shows too.
    static QString nameFilter(const FileFilterGroup& group);

private:
    QPointer<QWidget> parent_;
};

} // namespace platform
