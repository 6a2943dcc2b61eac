// RegisterScreen: the page on which a new photo set is named, filled and registered at the end of
// the stored list.
#pragma once

#include "model/photo_model_registration.h"
#include "ui/screens/set_editor_page.h"

namespace app {

class RegisterScreenState : public SetEditorState {
    Q_OBJECT
public:
    // The draft, made with the state and living as long as the page.
    PhotoModelRegistration draft;
};

class RegisterScreen : public SetEditorPage {
    Q_OBJECT
public:
    explicit RegisterScreen(QWidget* parent = nullptr);
    RegisterScreenState* state() const { return state_; }

protected:
    QString& workingTitle() override { return state_->draft.title; }
    QStringList& workingPaths() override { return state_->draft.photoPathList; }
    void deletePressed() override;
    bool registerInto(PhotoModelList& stored) override;

private:
    RegisterScreen(RegisterScreenState* state, QWidget* parent);
    RegisterScreenState* state_;
};

} // namespace app
