#include "ui/widgets/store_alerts.h"

#include "platform/modal_dialog.h"
#include "platform/navigator.h"
#include "platform/service_registry.h"
#include "ui/theme.h"
#include "ui/widgets/color_button.h"
#include "ui/widgets/stored_set_list.h"
#include "util/shared_preferences_utils.h"

#include <QLabel>
#include <QPointer>

#include <qcoro/qcorotask.h>

namespace app {

namespace {
const QString kDialogName = QStringLiteral("storeProblemDialog");

// The user's way to the file: the damaged data is left where it is, for them or a helper to mend.
QString leftAsItIs() {
    const auto store = platform::services().preferenceStore;
    const QString where = store ? store->location() : QString();
    if (where.isEmpty())
        return QStringLiteral("ファイルは変更せずに、そのまま残してあります。");
    return QStringLiteral("ファイルは変更せずに、そのまま残してあります：\n") + where;
}

QCoro::Task<> reportRefusedWrite(QCoro::Task<> write, QPointer<platform::Navigator> navigator,
                                 SaveKind kind) {
    try {
        co_await std::move(write);
        co_return;
    } catch (const std::exception&) {
        // setPhotoList has printed the console line.
    }
    if (!navigator)
        co_return;
    QWidget* top = navigator->top();
    if (!top)
        co_return;
    // The store has gone back to what the disk holds; the lists in view show that.
    for (StoredSetList* list : top->findChildren<StoredSetList*>())
        list->reload();
    alertProblem(top, writeFailedMessage(kind));
}
} // namespace

QString unreadableStoreMessage() {
    return QStringLiteral("保存されたセットを読み込めませんでした。\n") + leftAsItIs();
}

QString nothingWrittenMessage() {
    return QStringLiteral("保存されたセットを読み込めなかったため、何も書き込みませんでした。\n") +
           leftAsItIs();
}

QString writeFailedMessage(SaveKind kind) {
    return (kind == SaveKind::Delete ? QStringLiteral("セットを削除できませんでした。\n")
                                     : QStringLiteral("セットを保存できませんでした。\n")) +
           QStringLiteral("ディスクの空き容量と書き込みの権限を確認してください。");
}

void alertProblem(QWidget* context, const QString& message) {
    if (auto* navigator = platform::Navigator::of(context))
        if (platform::ModalDialog* open = navigator->openDialog())
            if (open->objectName() == kDialogName && open->accessibleName() == message)
                return;
    auto* dialog = new platform::ModalDialog(context, false);
    dialog->setObjectName(kDialogName);
    auto* text = new QLabel(message, dialog->card());
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(theme::font(20, 700));
    // The path can be copied from the dialog.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* ok = new ColorButton(QStringLiteral("OK"), theme::kBlue, Qt::white, dialog->card());
    ok->setFont(theme::font(16, 700));
    ok->setMinimumSize(120, 44);
    dialog->cardLayout()->addWidget(text);
    dialog->cardLayout()->addWidget(ok, 0, Qt::AlignHCenter);
    dialog->setAccessibleName(message);
    QObject::connect(ok, &QPushButton::clicked, dialog, &platform::ModalDialog::dismiss);
    dialog->open();
}

void saveSets(const PhotoModelList& list, QWidget* from, SaveKind kind) {
    // The write is queued inside this call; the report waits for it on its own.
    QCoro::Task<> write = SharedPreferencesUtil::setPhotoList(list);
    reportRefusedWrite(std::move(write), platform::Navigator::of(from), kind);
}

} // namespace app
