/*
 * Runs the photo set editor: a header, a name field, a removable photo grid and a row of add,
 * middle and register buttons, sized from the page width. SetEditorState loads the stored set list
 * once, asynchronously, then resumes every coroutine that waited on it, and loadedList hands out
 * that list only when the load succeeded. The page edits a working title and path list and
 * rebuilds the field and grid from them after each change. Registering waits for the stored list,
 * writes into it through registerInto and, on success, leaves for the edit list screen.
 */
#include "ui/widgets/set_editor_page.h"

#include "platform/console.h"
#include "platform/service_registry.h"
#include "ui/page_actions.h"
#include "ui/screens/edit_list_screen.h"
#include "ui/theme.h"
#include "ui/widgets/color_button.h"
#include "ui/widgets/name_field.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/photo_grid.h"
#include "ui/widgets/store_alerts.h"
#include "util/back_animation.h"
#include "util/shared_preferences_utils.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

namespace app {

void SetEditorState::initPhotoList() {
    // The load's task is started and not awaited; callers reach its result through loadedList.
    runLoad();
}

QCoro::Task<> SetEditorState::runLoad() {
    QPointer<SetEditorState> self(this);
    try {
        PhotoModelList list = co_await SharedPreferencesUtil::loadPhotoList();
        // The state may be destroyed while the load is suspended; then none of its members is
        // touched.
        if (!self)
            co_return;
        photoModelList = std::move(list);
        load_ = Load::Done;
    } catch (const std::exception&) {
        if (!self)
            co_return;
        load_ = Load::Failed;
    }
    // The waiters are moved out before any is resumed, so resuming one cannot change the container
    // being walked.
    auto waiters = std::move(waiters_);
    for (auto waiter : waiters)
        waiter.resume();
}

QCoro::Task<PhotoModelList*> SetEditorState::loadedList() {
    // A press before the load has completed waits for it; it normally completes before the user
    // can act at all.
    co_await LoadWait{this};
    if (load_ != Load::Done) {
        // Writing now would replace the stored sets by a list that lacks them.
        platform::printLine(
            QStringLiteral("The stored sets could not be read, so nothing was written"));
        // A null result tells the caller to write nothing; registerSet then shows the store
        // problem alert.
        co_return nullptr;
    }
    // The pointer refers to the state's own list, so it stays usable only while the state lives.
    co_return &*photoModelList;
}

SetEditorPage::SetEditorPage(const SetEditorStyle& style, SetEditorState* state, QWidget* parent)
    : QWidget(parent), style_(style), state_(state),
      header_(new PageHeader(QStringLiteral("写真の追加・削除"), this)),
      name_(new NameField(QStringLiteral("セットの名前"), QStringLiteral("セットの名前を入力"),
                          this)),
      grid_(new PhotoGrid(platform::ImagePipeline::instance(), this)),
      add_(new ColorButton(QStringLiteral("写真を追加"), theme::kBlue, Qt::white, this)),
      middle_(new ColorButton(style.middleLabel, style.middleColor, Qt::white, this)),
      register_(new ColorButton(QStringLiteral("登録"), theme::kGreen, Qt::white, this)),
      registerBox_(new QWidget(this)), buttons_(new QHBoxLayout), column_(new QVBoxLayout(this)) {
    // The page takes ownership of the state, so the state and its pending load end with the page,
    // which the guards in runLoad check for.
    state_->setParent(this);
    theme::useWhiteBackground(this);

    grid_->setRemovable(true);
    grid_->setPlacement(platform::ImageSlot::Placement::TopLeft);
    grid_->setErrorImage(
        platform::ImageSource::asset(QStringLiteral("assets/images/errorImage.png")));
    grid_->setCellMargin(8);

    auto* registerLayout = new QHBoxLayout(registerBox_);
    registerLayout->setContentsMargins(0, 0, 0, 0);
    registerLayout->addWidget(register_);

    buttons_->setContentsMargins(style.buttonRowMargin, style.buttonRowMargin,
                                 style.buttonRowMargin, style.buttonRowMargin);
    buttons_->addStretch(1);
    buttons_->addWidget(add_);
    buttons_->addStretch(1);
    buttons_->addWidget(middle_);
    buttons_->addStretch(1);
    buttons_->addWidget(registerBox_);
    buttons_->addStretch(1);

    column_->setSpacing(0);
    column_->addWidget(header_);
    column_->addWidget(name_, 0, Qt::AlignHCenter);
    column_->addWidget(grid_, 1);
    column_->addLayout(buttons_);

    connect(header_, &PageHeader::backPressed, this, [this] { leave(); });
    PageActions* actions = PageActions::of(this);
    actions->addHeader(header_);
    actions->setEditsText(true);
    connect(name_, &NameField::textChangedByUser, this,
            [this](const QString& text) { workingTitle() = text; });
    connect(grid_, &PhotoGrid::removeRequested, this, [this](int index) {
        QStringList& paths = workingPaths();
        // An index outside the working paths is ignored, so a stale remove request changes
        // nothing.
        if (index >= 0 && index < paths.size()) {
            paths.removeAt(index);
            rebuild();
        }
    });
    connect(add_, &QPushButton::clicked, this, [this] { openImageFile(); });
    connect(middle_, &QPushButton::clicked, this, [this] { middleButtonPressed(); });
    connect(register_, &QPushButton::clicked, this, [this] { registerSet(); });

    // The load starts only after every connection is in place.
    state_->initPhotoList();
}

QLineEdit* SetEditorPage::nameField() const {
    return name_->edit();
}

void SetEditorPage::rebuild() {
    // The field is set up afresh from the working copy, so what was typed survives every build.
    if (name_->edit()->text() != workingTitle())
        name_->fill(workingTitle());
    QList<platform::ImageSource> sources;
    for (const QString& path : workingPaths())
        sources.append(platform::ImageSource::file(path));
    grid_->setSources(sources);
}

void SetEditorPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const double w = width();
    // The margin and the name box height divide the width by divisors taken from the style.
    const int margin = theme::px(w / style_.marginDivisor);
    column_->setContentsMargins(margin, margin, margin, margin);
    header_->setSizes(24, w / 30);
    // The name box is the width divided by 1.3: at 1300 wide it is 1000 px.
    name_->setFixedSize(theme::px(w / 1.3), theme::px(w / style_.nameBoxHeightDivisor));
    name_->setPageWidth(w);
    for (ColorButton* button : {add_, middle_, register_})
        button->setFont(theme::font(w / 30));
    if (style_.registerInBox)
        registerBox_->setFixedWidth(theme::px(w / 4));
    column_->invalidate();
    // Each resize also rebuilds the grid's sources from the working paths.
    rebuild();
}

void SetEditorPage::leave() {
    backAnimation(new EditListScreen, this);
}

QCoro::Task<> SetEditorPage::openImageFile() {
    QPointer<SetEditorPage> self(this);
    auto dialog = platform::services().fileDialog;
    // Without a file dialog service, a press only logs a line.
    if (!dialog) {
        platform::printLine(QStringLiteral("No file-open dialog is available"));
        co_return;
    }
    platform::FileFilterGroup images;
    images.label = QStringLiteral("images");
    images.extensions = QStringList{QStringLiteral("jpg"), QStringLiteral("png")};
    const std::optional<QString> path = co_await dialog->openFile(images);
    // A cancelled dialog yields no path, and a page destroyed while the dialog was open is left
    // alone.
    if (!self || !path)
        co_return;
    workingPaths().append(*path);
    rebuild();
}

QCoro::Task<> SetEditorPage::registerSet() {
    // Further presses are ignored until this registration fails or the page leaves.
    if (registering_)
        co_return;
    registering_ = true;
    QPointer<SetEditorPage> self(this);
    PhotoModelList* stored = co_await state_->loadedList();
    if (!self)
        co_return;
    // registerInto runs only with a loaded list; when it returns false the page stays and the flag
    // is cleared below so the button works again.
    if (stored && registerInto(*stored)) {
        // The page is done; a second press while it slides away writes nothing more.
        leave();
        co_return;
    }
    // The alert appears only when the stored list could not be had; a false registerInto shows
    // nothing here.
    if (!stored)
        alertStoreProblem(this, nothingWrittenMessage());
    registering_ = false;
}

} // namespace app
