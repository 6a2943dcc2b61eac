#include "platform/qt_file_dialog.h"

#include "platform/event_loop.h"
#include "platform/service_registry.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <coroutine>

namespace platform {

namespace {
// Resumes when the dialog closes, with its result. A dialog destroyed before it closed (its
// window went away) resumes with nothing, on a later turn of the event loop: inside the
// destruction the dialog, and maybe the page that asked, are half torn down.
struct DialogClosed {
    QDialog* dialog;
    std::optional<int> result;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        // Whichever signal comes first resumes; the other must not touch the frame, which may
        // be gone by then.
        auto resumed = std::make_shared<bool>(false);
        QObject::connect(dialog, &QDialog::finished, dialog, [this, handle, resumed](int code) {
            if (*resumed)
                return;
            *resumed = true;
            result = code;
            handle.resume();
        });
        QObject::connect(dialog, &QObject::destroyed, [handle, resumed] {
            if (*resumed)
                return;
            *resumed = true;
            resumeFromEventLoop(handle);
        });
    }
    std::optional<int> await_resume() const noexcept { return result; }
};
} // namespace

QtFileDialog::QtFileDialog(QWidget* parent) : parent_(parent) {}

QString QtFileDialog::nameFilter(const FileFilterGroup& group) {
    QStringList extensions;
    const auto add = [&extensions](const QString& extension) {
        if (!extensions.contains(extension))
            extensions.append(extension);
    };
    // Other spellings of the same format: a camera's "IMG_0001.jpeg" is a JPEG too.
    const QStringList sameFormat{QStringLiteral("jpg"), QStringLiteral("jpeg")};
    for (const QString& extension : group.extensions) {
        add(extension);
        const QString lower = extension.toLower();
        if (!sameFormat.contains(lower))
            continue;
        const bool upper = extension != lower;
        for (const QString& spelling : sameFormat)
            add(upper ? spelling.toUpper() : spelling);
    }
#if !defined(Q_OS_MACOS) && !defined(Q_OS_WIN)
    // File names are case-sensitive here, and the dialog's filter may be too.
    const QStringList given = extensions;
    for (const QString& extension : given)
        add(extension.toUpper());
#endif
    QStringList patterns;
    for (const QString& extension : std::as_const(extensions))
        patterns.append(QStringLiteral("*.") + extension);
    return QStringLiteral("%1 (%2)").arg(group.label, patterns.join(QLatin1Char(' ')));
}

QCoro::Task<std::optional<QString>> QtFileDialog::openFile(FileFilterGroup group) {
    QWidget* parent = parent_.data();
    if (!parent && services().rootView)
        parent = services().rootView->window();
    // No directory and no confirm text of our own: the platform's defaults apply.
    auto* dialog = new QFileDialog(parent);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(nameFilter(group));
    // open() returns at once (window-modal); the UI thread's own event loop runs the dialog.
    dialog->open();
    const std::optional<int> result = co_await DialogClosed{dialog, std::nullopt};
    if (!result)
        co_return std::nullopt; // the dialog is gone
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (*result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
        co_return std::nullopt;
    co_return QFileInfo(files.first()).absoluteFilePath();
}

} // namespace platform
