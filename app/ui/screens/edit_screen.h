// EditScreen: the page on which one stored set is renamed, its photos changed and saved in its
// place, or the set deleted after a confirmation.
#pragma once

#include "model/photo_model.h"
#include "ui/screens/set_editor_page.h"

#include <qcoro/qcorotask.h>

namespace app {

class EditScreenState : public SetEditorState {
    Q_OBJECT
};

class EditScreen : public SetEditorPage {
    Q_OBJECT
public:
    // photoModel: the very object the set editing list showed, edited in place; index: its
    // position in the stored list.
    EditScreen(PhotoModelPtr photoModel, int index, QWidget* parent = nullptr);

    const PhotoModelPtr& photoModel() const { return photoModel_; }
    int index() const { return index_; }
    EditScreenState* state() const { return state_; }

    // Opens the delete confirmation over the page.
    void showAlert();

protected:
    QString& workingTitle() override { return photoModel_->title; }
    QStringList& workingPaths() override { return photoModel_->photoPathList; }
    void deletePressed() override { showAlert(); }
    bool registerInto(PhotoModelList& stored) override;

private:
    EditScreen(PhotoModelPtr photoModel, int index, EditScreenState* state, QWidget* parent);
    QCoro::Task<> deleteSet();

    PhotoModelPtr photoModel_;
    int index_;
    EditScreenState* state_;
    bool deleting_ = false;
};

} // namespace app
