// SetEditorPage: what the new set screen and the set edit screen share: the header, the name box,
// the photo grid with its crosses, the button row, the one load of the stored sets, adding a photo
// through the file-open dialog, and the way back. The two screens differ only in a short table
// (SetEditorStyle) and in what their working copy is and what "登録" writes.
#pragma once

#include "model/photo_model.h"

#include <QColor>
#include <QObject>
#include <QWidget>
#include <coroutine>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QVBoxLayout;
class QHBoxLayout;

namespace app {

class ColorButton;
class NameField;
class PageHeader;
class PhotoGrid;

// The state both editing screens keep: their own load of every stored set.
class SetEditorState : public QObject {
    Q_OBJECT
public:
    enum class Load { Pending, Done, Failed };

    // Starts the one load of the stored sets; not waited for, and nothing is redrawn after it.
    void initPhotoList();

    // Every stored set in stored order, absent until the load has completed.
    std::optional<PhotoModelList> photoModelList;
    Load load() const { return load_; }

    // Completes with the loaded list once the load has completed; with nothing when it failed
    // (then writing would lose the stored sets). Prints a console line in that case.
    QCoro::Task<PhotoModelList*> loadedList();

private:
    // Resumes the coroutines waiting for the load once it has completed.
    struct LoadWait {
        SetEditorState* state;
        bool await_ready() const noexcept { return state->load_ != Load::Pending; }
        void await_suspend(std::coroutine_handle<> waiter) { state->waiters_.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    QCoro::Task<> runLoad();
    Load load_ = Load::Pending;
    std::vector<std::coroutine_handle<>> waiters_;
};

struct SetEditorStyle {
    double marginDivisor;        // page margin W / divisor
    double nameBoxHeightDivisor; // name box W/1.3 wide, W / divisor high
    QString middleLabel;
    QColor middleColor;
    bool registerInBox;  // "登録" in a box W/4 wide
    int buttonRowMargin; // margin around the button row, logical pixels
};

class SetEditorPage : public QWidget {
    Q_OBJECT
public:
    QLineEdit* nameField() const;
    PhotoGrid* grid() const { return grid_; }

    // Applies the working copy to the name field and the grid.
    void rebuild();

protected:
    SetEditorPage(const SetEditorStyle& style, SetEditorState* state, QWidget* parent);

    // The working copy: the draft of a new set, or the set being edited.
    virtual QString& workingTitle() = 0;
    virtual QStringList& workingPaths() = 0;
    virtual void middleButtonPressed() = 0;
    // Called once the stored list is loaded; returns whether it wrote and the page may leave.
    virtual bool registerInto(PhotoModelList& stored) = 0;

    // Leaves for a new set editing list with the backward slide.
    void leave();
    SetEditorState* editorState() const { return state_; }

    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> openImageFile();
    QCoro::Task<> registerSet();

    SetEditorStyle style_;
    SetEditorState* state_;
    PageHeader* header_;
    NameField* name_;
    PhotoGrid* grid_;
    ColorButton* add_;
    ColorButton* middle_;
    ColorButton* register_;
    QWidget* registerBox_;
    QHBoxLayout* buttons_;
    QVBoxLayout* column_;
    bool registering_ = false;
};

} // namespace app
