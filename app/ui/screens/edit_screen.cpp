/*
 * Lets the user rename one stored set, change its photos and save it back in the same position, or
 * delete the set after a yes/no dialog. The public constructor creates the EditScreenState, so the
 * same object reaches both SetEditorPage and state_. Saving goes through registerInto, which
 * checks the index first, replaces that entry and saves the list. Deleting runs through showAlert,
 * where "はい" starts the deleteSet coroutine. That coroutine waits for the stored list, checks that
 * the page still exists and the index is still valid, then erases the entry, saves and leaves.
 */
#include "ui/screens/edit_screen.h"

#include "platform/console.h"
#include "platform/modal_dialog.h"
#include "ui/theme.h"
#include "ui/widgets/color_button.h"
#include "ui/widgets/store_alerts.h"
#include "util/shared_preferences_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace app {

namespace {
// Every field differs from kRegisterStyle in register_screen.cpp, and these values are what make
// the shared editor page behave as the edit page.
const SetEditorStyle kEditStyle{
    .marginDivisor = 100,
    .nameBoxHeightDivisor = 10,
    .deleteLabel = QStringLiteral("セットを削除"),
    .deleteColor = theme::kGrey,
    .registerInBox = true,
    .buttonRowMargin = 10,
    .locateMissing = true,
};

// Every write is guarded by this check. For example, index 3 against three stored sets fails: a
// line is logged and false is returned, so the caller changes nothing.
bool indexInRange(int index, const PhotoModelList& list) {
    if (index >= 0 && index < static_cast<int>(list.size()))
        return true;
    platform::printLine(QStringLiteral("The set at position %1 is no longer stored; nothing was "
                                       "written")
                            .arg(index));
    return false;
}
} // namespace

EditScreen::EditScreen(PhotoModelPtr photoModel, int index, QWidget* parent)
    : EditScreen(std::move(photoModel), index, new EditScreenState, parent) {}

EditScreen::EditScreen(PhotoModelPtr photoModel, int index, EditScreenState* state, QWidget* parent)
    : SetEditorPage(kEditStyle, state, parent), photoModel_(std::move(photoModel)), index_(index),
      state_(state) {
    setObjectName(QStringLiteral("EditScreen"));
}

bool EditScreen::registerInto(PhotoModelList& stored) {
    if (!indexInRange(index_, stored))
        return false;
    // A new PhotoModel is built from the working title and paths, so the stored entry is a
    // different object from photoModel_, which the page keeps editing.
    stored[static_cast<size_t>(index_)] =
        std::make_shared<PhotoModel>(photoModel_->title, photoModel_->photoPathList);
    saveSets(stored, this, SaveKind::Save);
    return true;
}

void EditScreen::showAlert() {
    auto* dialog = new platform::ModalDialog(this, true);
    auto* title = new QLabel(QStringLiteral("セットを削除しますか？"), dialog->card());
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(theme::font(24, 400));
    auto* no =
        new ColorButton(QStringLiteral("いいえ"), QColor(0, 0, 0, 0x8A), Qt::white, dialog->card());
    auto* yes = new ColorButton(QStringLiteral("はい"), theme::kRed, Qt::white, dialog->card());
    for (ColorButton* b : {no, yes}) {
        b->setFont(theme::font(16, 700));
        b->setMinimumSize(112, 44);
    }
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(no);
    row->addStretch(1);
    row->addWidget(yes);
    row->addStretch(1);
    dialog->cardLayout()->addWidget(title);
    dialog->cardLayout()->addLayout(row);
    dialog->setAccessibleName(title->text());
    connect(no, &QPushButton::clicked, dialog, &platform::ModalDialog::dismiss);
    // The yes-lambda is connected to this page, not to the dialog, so the guard lets it dismiss
    // the dialog only while the dialog still exists.
    QPointer<platform::ModalDialog> guard(dialog);
    connect(yes, &QPushButton::clicked, this, [this, guard] {
        if (guard)
            guard->dismiss();
        deleteSet();
    });
    dialog->open();
}

QCoro::Task<> EditScreen::deleteSet() {
    // This flag blocks a second delete while one is waiting for the list. It is reset only when
    // the delete fails; after a success the page leaves.
    if (deleting_)
        co_return;
    deleting_ = true;
    // The page may be destroyed during the co_await, so self is checked before any member is
    // touched.
    QPointer<EditScreen> self(this);
    PhotoModelList* stored = co_await state_->loadedList();
    if (!self)
        co_return;
    if (!stored)
        alertProblem(this, nothingWrittenMessage());
    // A null list and an out-of-range index both reset deleting_, so a later press can try again.
    if (!stored || !indexInRange(index_, *stored)) {
        deleting_ = false;
        co_return;
    }
    // The stored copy at index goes, whatever was edited on the page.
    stored->erase(stored->begin() + index_);
    // Later sets shift down by one: erasing index 1 of [A, B, C] leaves [A, C], and the whole list
    // is saved.
    saveSets(*stored, this, SaveKind::Delete);
    leave();
}

} // namespace app
