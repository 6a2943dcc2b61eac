/*
 * Creates a new set: the draft lives in RegisterScreenState and is edited through the shared
 * editor page. The delete button clears the draft's photos without asking. Registering appends a
 * copy of the draft to the stored list and saves it. No index is involved, so registerInto always
 * returns true.
 */
#include "ui/screens/register_screen.h"

#include "ui/theme.h"
#include "ui/widgets/store_alerts.h"

namespace app {

namespace {
// Every field differs from kEditStyle in edit_screen.cpp.
const SetEditorStyle kRegisterStyle{
    .marginDivisor = 80,
    .nameBoxHeightDivisor = 8,
    .deleteLabel = QStringLiteral("写真を全て削除"),
    .deleteColor = theme::kRed,
    .registerInBox = false,
    .buttonRowMargin = 8,
    .locateMissing = false,
};
}

RegisterScreen::RegisterScreen(QWidget* parent) : RegisterScreen(new RegisterScreenState, parent) {}

RegisterScreen::RegisterScreen(RegisterScreenState* state, QWidget* parent)
    : SetEditorPage(kRegisterStyle, state, parent), state_(state) {
    setObjectName(QStringLiteral("RegisterScreen"));
}

void RegisterScreen::deletePressed() {
    // "写真を全て削除": at once, without asking.
    state_->draft.photoPathList = QStringList();
    // rebuild runs after the paths are cleared so the page shows the now empty photo list.
    rebuild();
}

bool RegisterScreen::registerInto(PhotoModelList& stored) {
    // A new PhotoModel is appended at the end, built from the draft's title and paths.
    stored.push_back(
        std::make_shared<PhotoModel>(state_->draft.title, state_->draft.photoPathList));
    saveSets(stored, this, SaveKind::Save);
    return true;
}

} // namespace app
