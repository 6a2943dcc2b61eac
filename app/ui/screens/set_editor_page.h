// SetEditorPage: what the new set screen and the set edit screen share: the header, the name box,
// the photo grid with its crosses, the button row, the one load of the stored sets, adding a photo
// through the file-open dialog or by dropping files and folders, and the way back. The two screens
// differ only in a short table (SetEditorStyle) and in what their working copy is and what "登録"
// writes.
#pragma once

#include "model/photo_model.h"

#include <QColor>
#include <QObject>
#include <QWidget>
#include <coroutine>
#include <deque>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QVBoxLayout;
class QHBoxLayout;

namespace app {

class ColorButton;
class DropHighlight;
class NameField;
class PageHeader;
class PageNotice;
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
    QString deleteLabel;         // the button between "写真を追加" and "登録", which deletes
    QColor deleteColor;
    bool registerInBox;  // "登録" in a box W/4 wide
    int buttonRowMargin; // margin around the button row, logical pixels
    bool locateMissing;  // a click on a missing photo's cell opens the dialog to locate it
};

class SetEditorPage : public QWidget {
    Q_OBJECT
public:
    QLineEdit* nameField() const;
    PhotoGrid* grid() const { return grid_; }
    DropHighlight* dropHighlight() const { return dropHighlight_; }
    PageNotice* notice() const { return notice_; }
    // Whether dropped files are still being checked.
    bool isTakingDrops() const { return takingDrops_; }

    // Applies the working copy to the name field and the grid.
    void rebuild();

protected:
    SetEditorPage(const SetEditorStyle& style, SetEditorState* state, QWidget* parent);

    // The working copy: the draft of a new set, or the set being edited.
    virtual QString& workingTitle() = 0;
    virtual QStringList& workingPaths() = 0;
    // "セットを削除" or "写真を全て削除" was pressed.
    virtual void deletePressed() = 0;
    // Called once the stored list is loaded; returns whether it wrote and the page may leave.
    virtual bool registerInto(PhotoModelList& stored) = 0;

    // Leaves for a new set editing list with the backward slide.
    void leave();
    SetEditorState* editorState() const { return state_; }

    void resizeEvent(QResizeEvent* event) override;
    // Sizes everything from the window's content size, W × H; the one place that does.
    void fitTo(double w, double h);
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One drop: the local paths in the order dropped, and how many dropped things were not
    // local files at all.
    struct Drop {
        QStringList paths;
        int notFiles = 0;
    };

    // Resumes the coroutines waiting for the drops being checked.
    struct DropsWait {
        SetEditorPage* page;
        bool await_ready() const noexcept { return !page->takingDrops_; }
        void await_suspend(std::coroutine_handle<> waiter) { page->dropWaiters_.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    QCoro::Task<> openImageFile();
    QCoro::Task<> registerSet();
    // Takes the queued drops in, one after the other, each appended when its files are checked.
    QCoro::Task<> takeDrops();
    void showDropProgress(quint64 scan);
    void tellDropOutcome(int added, int skipped);
    // Asks where the photo of the cell at index is now, and relinks it and every other missing
    // photo found beside it.
    QCoro::Task<> locatePhoto(int index);
    // Whether a drag carries files (or folders) of this computer.
    static bool carriesFiles(const QDropEvent* event);
    void acceptAsCopy(QDropEvent* event);

    SetEditorStyle style_;
    SetEditorState* state_;
    PageHeader* header_;
    NameField* name_;
    PhotoGrid* grid_;
    ColorButton* add_;
    ColorButton* delete_;
    ColorButton* register_;
    QWidget* registerBox_;
    QHBoxLayout* buttons_;
    QVBoxLayout* column_;
    DropHighlight* dropHighlight_;
    PageNotice* notice_;
    bool registering_ = false;
    bool locating_ = false;

    std::deque<Drop> drops_;
    bool takingDrops_ = false;
    std::vector<std::coroutine_handle<>> dropWaiters_;
    // The drop being checked: its serial, and the files checked of how many.
    quint64 scanSerial_ = 0;
    int scanChecked_ = 0;
    int scanTotal_ = 0;
    bool progressShown_ = false;
};

} // namespace app
