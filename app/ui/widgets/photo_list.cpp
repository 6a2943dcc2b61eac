#include "ui/widgets/photo_list.h"

#include "platform/console.h"
#include "platform/modal_dialog.h"
#include "platform/service_registry.h"
#include "ui/theme.h"
#include "ui/widgets/color_button.h"

#include <QLabel>
#include <QPointer>

namespace app {

PhotoList::PhotoList(QWidget* parent) : StoredSetList(parent) {
    connect(this, &StoredSetList::setClicked, this,
            [this](const PhotoModelPtr& set, int row) { open(set, row); });
}

QCoro::Task<bool> PhotoList::checkMissingPath(PhotoModelPtr set) {
    bool missing = false;
    const QStringList paths = set->photoPathList;
    for (const QString& path : paths) {
        bool exists = false;
        if (PhotoModel::isPathText(path))
            exists = co_await platform::services().registeredFileSystem().exists(path);
        // An entry that is no text at all (stored data edited outside the app) is shown as it
        // was stored and counts as missing.
        platform::printLine(
            PhotoModel::displayText(path) +
            (exists ? QStringLiteral("は存在します") : QStringLiteral("が存在しません")));
        if (!exists)
            missing = true;
    }
    co_return missing;
}

void PhotoList::alertMissingPath(QWidget* page) {
    auto* dialog = new platform::ModalDialog(page, false);
    auto* message =
        new QLabel(QStringLiteral("写真名が変更、もしくは元のフォルダから移動しています。\n"
                                  "「セットを作成・編集」で編集してください。"),
                   dialog->card());
    message->setTextFormat(Qt::PlainText);
    message->setAlignment(Qt::AlignCenter);
    message->setFont(theme::font(20, 700));
    auto* back = new ColorButton(QStringLiteral("戻る"), theme::kBlue, Qt::white, dialog->card());
    back->setFont(theme::font(16, 700));
    back->setMinimumSize(120, 44);
    dialog->cardLayout()->addWidget(message);
    dialog->cardLayout()->addWidget(back, 0, Qt::AlignHCenter);
    dialog->setAccessibleName(message->text());
    QObject::connect(back, &QPushButton::clicked, dialog, &platform::ModalDialog::dismiss);
    dialog->open();
}

QCoro::Task<> PhotoList::open(PhotoModelPtr set, int row) {
    // One check at a time: a second click while the files are being tested is ignored.
    if (checking_)
        co_return;
    checking_ = true;
    QPointer<PhotoList> self(this);
    const bool missing = co_await checkMissingPath(set);
    if (!self)
        co_return;
    checking_ = false;
    if (missing) {
        // The dialog covers the whole chooser page, whatever widget of it is given.
        alertMissingPath(this);
    } else {
        emit setChosen(set, row);
    }
}

} // namespace app
