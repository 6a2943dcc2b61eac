/*
 * Provides the editing page shared by the new-set and set-edit screens. Subclasses supply the
 * working title and path list, the delete action and the write into the stored list. The
 * constructor wires the header, name field, photo grid and button row, then starts
 * SetEditorState's one load of the stored sets. Photos come in three ways: through the file
 * dialog, through drops queued in drops_ and scanned one at a time by takeDrops, or by relinking
 * missing files in locatePhoto. Each ends in rebuild, which redraws from the working copy, and
 * registerSet waits for both the load and pending drops before calling registerInto.
 */
#include "ui/screens/set_editor_page.h"

#include "platform/console.h"
#include "platform/service_registry.h"
#include "ui/page_actions.h"
#include "ui/screens/edit_list_screen.h"
#include "ui/theme.h"
#include "ui/widgets/color_button.h"
#include "ui/widgets/drop_highlight.h"
#include "ui/widgets/name_field.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/page_notice.h"
#include "ui/widgets/photo_grid.h"
#include "ui/widgets/store_alerts.h"
#include "util/back_animation.h"
#include "util/shared_preferences_utils.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

namespace app {

namespace {

// Checks that take longer than this show a progress line.
constexpr std::chrono::milliseconds kProgressAfter{500};

// What the dialog offers: the filter group of the editing screens.
platform::FileFilterGroup imagesFilter() {
    // Offers only jpg and png in the dialog. Dropped files are judged by the file system's
    // scanPhotos instead.
    platform::FileFilterGroup images;
    images.label = QStringLiteral("images");
    images.extensions = QStringList{QStringLiteral("jpg"), QStringLiteral("png")};
    return images;
}

} // namespace

// Starts runLoad without keeping its task. Results reach other code only through load_,
// photoModelList and the waiters list.
void SetEditorState::initPhotoList() {
    runLoad();
}

// Succeeds by storing the list and marking Done, or marks Failed on any std::exception. In both
// cases every coroutine parked by LoadWait is then resumed.
QCoro::Task<> SetEditorState::runLoad() {
    // The state may be destroyed along with its page while the load is awaited. The QPointer
    // detects this before any member is touched.
    QPointer<SetEditorState> self(this);
    try {
        PhotoModelList list = co_await SharedPreferencesUtil::loadPhotoList();
        if (!self)
            co_return;
        photoModelList = std::move(list);
        load_ = Load::Done;
    } catch (const std::exception&) {
        if (!self)
            co_return;
        load_ = Load::Failed;
    }
    // The waiters are moved out first, so the loop runs on a local copy even if a resumed
    // coroutine ends up destroying this state.
    auto waiters = std::move(waiters_);
    for (auto waiter : waiters)
        waiter.resume();
}

// The returned pointer points into photoModelList and is valid while this state lives. Callers get
// nullptr whenever the load did not end in Done.
QCoro::Task<PhotoModelList*> SetEditorState::loadedList() {
    // A press before the load has completed waits for it; it normally completes before the user
    // can act at all.
    co_await LoadWait{this};
    if (load_ != Load::Done) {
        // Writing now would replace the stored sets by a list that lacks them.
        platform::printLine(
            QStringLiteral("The stored sets could not be read, so nothing was written"));
        co_return nullptr;
    }
    // &* takes the address of the value inside the optional, which runLoad sets before marking
    // Done.
    co_return &*photoModelList;
}

// Every child widget is created in the initializer list with this page as parent. Only the delete
// button's label and colour come from the style.
SetEditorPage::SetEditorPage(const SetEditorStyle& style, SetEditorState* state, QWidget* parent)
    : QWidget(parent), style_(style), state_(state),
      header_(new PageHeader(QStringLiteral("写真の追加・削除"), this)),
      name_(new NameField(QStringLiteral("セットの名前"), QStringLiteral("セットの名前を入力"),
                          this)),
      grid_(new PhotoGrid(platform::ImagePipeline::instance(), this)),
      add_(new ColorButton(QStringLiteral("写真を追加"), theme::kBlue, Qt::white, this)),
      delete_(new ColorButton(style.deleteLabel, style.deleteColor, Qt::white, this)),
      register_(new ColorButton(QStringLiteral("登録"), theme::kGreen, Qt::white, this)),
      registerBox_(new QWidget(this)), buttons_(new QHBoxLayout), column_(new QVBoxLayout(this)),
      dropHighlight_(new DropHighlight(this)), notice_(new PageNotice(this)) {
    // Parenting the state to the page makes Qt delete it together with the page.
    state_->setParent(this);
    theme::useWhiteBackground(this);
    // Files and folders dropped anywhere on the page are added as photos.
    setAcceptDrops(true);

    grid_->setRemovable(true);
    grid_->setPlacement(platform::ImageSlot::Placement::TopLeft);
    grid_->setErrorImage(
        platform::ImageSource::asset(QStringLiteral("assets/images/errorImage.png")));
    grid_->setCellMargin(8);
    // Only styles with locateMissing give error cells a hint, but the errorCellClicked connection
    // below is made for every style.
    if (style.locateMissing)
        grid_->setErrorCellHint(QStringLiteral("クリックして写真の場所を指定"));
    // The notice sits at the foot of the grid, wherever the layout puts it.
    grid_->installEventFilter(this);
    // The name field takes dragged text as usual, but files dragged over it are the page's.
    name_->edit()->installEventFilter(this);

    // The register button sits in its own box, so fitTo can give the box a fixed width when the
    // style sets registerInBox.
    auto* registerLayout = new QHBoxLayout(registerBox_);
    registerLayout->setContentsMargins(0, 0, 0, 0);
    registerLayout->addWidget(register_);

    buttons_->setContentsMargins(style.buttonRowMargin, style.buttonRowMargin,
                                 style.buttonRowMargin, style.buttonRowMargin);
    // Equal stretches before, between and after the three buttons spread them evenly across the
    // row.
    buttons_->addStretch(1);
    buttons_->addWidget(add_);
    buttons_->addStretch(1);
    buttons_->addWidget(delete_);
    buttons_->addStretch(1);
    buttons_->addWidget(registerBox_);
    buttons_->addStretch(1);

    column_->setSpacing(0);
    column_->addWidget(header_);
    column_->addWidget(name_, 0, Qt::AlignHCenter);
    // Stretch 1 gives the grid all the height left over by the header, the name field and the
    // button row.
    column_->addWidget(grid_, 1);
    column_->addLayout(buttons_);

    connect(header_, &PageHeader::backPressed, this, [this] { leave(); });
    PageActions* actions = PageActions::of(this);
    actions->addHeader(header_);
    actions->setEditsText(true);
    // Typing writes straight into the working title. rebuild then compares the field against it
    // and leaves typed text as it is.
    connect(name_, &NameField::textChangedByUser, this,
            [this](const QString& text) { workingTitle() = text; });
    // Out-of-range indices are ignored. A valid one removes that path and redraws the grid.
    connect(grid_, &PhotoGrid::removeRequested, this, [this](int index) {
        QStringList& paths = workingPaths();
        if (index >= 0 && index < paths.size()) {
            paths.removeAt(index);
            rebuild();
        }
    });
    connect(grid_, &PhotoGrid::errorCellClicked, this, [this](int index) { locatePhoto(index); });
    connect(add_, &QPushButton::clicked, this, [this] { openImageFile(); });
    connect(delete_, &QPushButton::clicked, this, [this] { deletePressed(); });
    connect(register_, &QPushButton::clicked, this, [this] { registerSet(); });

    // The load starts as soon as the page exists, so it has usually finished by the time
    // registerSet asks for it.
    state_->initPhotoList();
}

QLineEdit* SetEditorPage::nameField() const {
    return name_->edit();
}

// The name field is refilled only when its text differs from the working title. The grid always
// gets a new source list, with one file source per path, in order.
void SetEditorPage::rebuild() {
    // The field is set up afresh from the working copy, so what was typed survives every build.
    if (name_->edit()->text() != workingTitle())
        name_->fill(workingTitle());
    QList<platform::ImageSource> sources;
    for (const QString& path : workingPaths())
        sources.append(platform::ImageSource::file(path));
    grid_->setSources(sources);
}

// Each resize reruns fitTo with the new size, and fitTo also ends in rebuild.
void SetEditorPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitTo(width(), height());
}

// Example: with w = 1200 and a marginDivisor of 40, the margin is px(30), the name box is px(923)
// wide, the button font is font(40) and the register box is px(300) wide.
void SetEditorPage::fitTo(double w, double) {
    const int margin = theme::px(w / style_.marginDivisor);
    column_->setContentsMargins(margin, margin, margin, margin);
    header_->fitTo(24, w / 30);
    name_->setFixedSize(theme::px(w / 1.3), theme::px(w / style_.nameBoxHeightDivisor));
    name_->fitTo(w);
    for (ColorButton* button : {add_, delete_, register_})
        button->setFont(theme::font(w / 30));
    if (style_.registerInBox)
        registerBox_->setFixedWidth(theme::px(w / 4));
    dropHighlight_->setTextSize(w / 30);
    // The notice text never goes below 12. At w = 640, w / 64 is 10, so 12 is used; at w = 1280 it
    // is 20.
    notice_->setTextSize(std::max(12.0, w / 64));
    column_->invalidate();
    rebuild();
}

// Handles two watched objects. For the grid, each resize or move places the notice over its new
// geometry and passes the event on. For the name field's line edit, the page takes over drags that
// carry local files and leaves all other drags to the field.
bool SetEditorPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        notice_->placeOver(grid_->geometry());
        return false;
    }
    if (watched != name_->edit())
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // QDragEnterEvent derives from QDragMoveEvent, which derives from QDropEvent, so these
        // casts hold for all three event types.
        auto* drop = static_cast<QDropEvent*>(event);
        if (!carriesFiles(drop))
            return false;
        if (event->type() == QEvent::Drop)
            dropEvent(drop);
        else
            dragMoveEvent(static_cast<QDragMoveEvent*>(event));
        // Returning true keeps the line edit from also handling a file drag.
        return true;
    }
    case QEvent::DragLeave:
        // Hides the highlight the page may have shown, and still lets the field see the leave.
        dropHighlight_->hide();
        return false;
    default:
        return false;
    }
}

// True when at least one URL is a local file. A drag with no URLs, or only non-local ones, is not
// the page's.
bool SetEditorPage::carriesFiles(const QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

// Prefers copy, falls back to link, and otherwise ignores the event. Callers read isAccepted
// afterwards to learn which happened.
void SetEditorPage::acceptAsCopy(QDropEvent* event) {
    // The files stay where they are: a move would let the source delete them after the drop.
    if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (event->possibleActions() & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else {
        event->ignore();
        return;
    }
    event->accept();
}

void SetEditorPage::dragEnterEvent(QDragEnterEvent* event) {
    // Enter is handled exactly like a move, so the highlight appears as soon as a file drag
    // arrives.
    dragMoveEvent(event);
}

void SetEditorPage::dragMoveEvent(QDragMoveEvent* event) {
    if (!carriesFiles(event)) {
        event->ignore();
        return;
    }
    acceptAsCopy(event);
    if (event->isAccepted()) {
        // raise puts the highlight above the other children before it is shown.
        dropHighlight_->raise();
        dropHighlight_->show();
    }
}

void SetEditorPage::dragLeaveEvent(QDragLeaveEvent* event) {
    QWidget::dragLeaveEvent(event);
    dropHighlight_->hide();
}

void SetEditorPage::dropEvent(QDropEvent* event) {
    dropHighlight_->hide();
    if (!carriesFiles(event)) {
        event->ignore();
        return;
    }
    acceptAsCopy(event);
    if (!event->isAccepted())
        return;
    // Non-local URLs in an accepted drop are counted, not lost, so the outcome message can report
    // them as skipped.
    Drop drop;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            drop.paths.append(QFileInfo(url.toLocalFile()).absoluteFilePath());
        else
            ++drop.notFiles;
    }
    // Each drop is queued and takeDrops is called. If a run is already under way it returns at
    // once, and the running loop picks up this drop.
    drops_.push_back(std::move(drop));
    takeDrops();
}

// Works through the queue in drop order, one scan at a time, until it is empty.
QCoro::Task<> SetEditorPage::takeDrops() {
    if (takingDrops_)
        co_return; // the drop is taken in after those before it
    takingDrops_ = true;
    QPointer<SetEditorPage> self(this);
    while (!drops_.empty()) {
        Drop drop = std::move(drops_.front());
        drops_.pop_front();
        // Each drop gets a new serial that the timer and progress callbacks capture. A callback
        // does nothing once the serial has moved on; for example, scan 3's late callback is
        // ignored after scan 4 has begun.
        const quint64 scan = ++scanSerial_;
        scanChecked_ = 0;
        scanTotal_ = 0;
        progressShown_ = false;
        // A check that is over within half a second does without a progress line.
        platform::services().registeredScheduler().callAfter(
            std::chrono::duration_cast<platform::Micros>(kProgressAfter), [self, scan](bool fired) {
                if (fired && self)
                    self->showDropProgress(scan);
            });
        auto progress = [self, scan](int checked, int total) {
            if (!self || self->scanSerial_ != scan)
                return;
            self->scanChecked_ = checked;
            self->scanTotal_ = total;
            if (self->progressShown_)
                self->showDropProgress(scan);
        };
        QCoro::Task<platform::PhotoScan> checking =
            platform::services().registeredFileSystem().scanPhotos(drop.paths, progress);
        platform::PhotoScan found = co_await checking;
        if (!self)
            co_return;
        ++scanSerial_; // the check is over: no progress line any more
        // Found photos are appended after whatever the working list holds at that moment, so drops
        // land in the order they were dropped.
        workingPaths().append(found.photos);
        rebuild();
        // The skipped count covers both the files the scan passed over and the URLs that were not
        // local files.
        tellDropOutcome(int(found.photos.size()), found.skipped + drop.notFiles);
    }
    // takingDrops_ is cleared and registerSet's waiters are resumed only once the queue is empty.
    // So a register press sees every queued drop in the working copy.
    takingDrops_ = false;
    auto waiters = std::move(dropWaiters_);
    for (auto waiter : waiters)
        waiter.resume();
}

// Does nothing for a finished or superseded scan. Shows "checked / total" once the total is known,
// and the plain message while the total is still 0.
void SetEditorPage::showDropProgress(quint64 scan) {
    if (scan != scanSerial_ || !takingDrops_)
        return;
    progressShown_ = true;
    notice_->showUntilReplaced(
        scanTotal_ > 0
            ? QStringLiteral("写真を確認しています… %1 / %2").arg(scanChecked_).arg(scanTotal_)
            : QStringLiteral("写真を確認しています…"));
}

// Chooses one of four messages. For example, added 5 and skipped 2 gives both counts, while added
// 0 and skipped 0 says no photo could be added.
void SetEditorPage::tellDropOutcome(int added, int skipped) {
    QString text;
    if (added > 0 && skipped > 0)
        text = QStringLiteral("写真を%1枚追加しました。画像ではないファイル%2件はスキップしました")
                   .arg(added)
                   .arg(skipped);
    else if (added > 0)
        text = QStringLiteral("写真を%1枚追加しました").arg(added);
    else if (skipped > 0)
        text = QStringLiteral("画像ではないファイル%1件はスキップしました").arg(skipped);
    else
        text = QStringLiteral("追加できる写真はありませんでした");
    notice_->showFor(text);
}

QCoro::Task<> SetEditorPage::locatePhoto(int index) {
    // locating_ allows only one locate at a time. Out-of-range indices are ignored.
    if (locating_ || index < 0 || index >= workingPaths().size())
        co_return;
    auto dialog = platform::services().fileDialog;
    if (!dialog) {
        platform::printLine(QStringLiteral("No file-open dialog is available"));
        co_return;
    }
    QPointer<SetEditorPage> self(this);
    locating_ = true;
    // The missing path is read before the dialog opens, because the working list can change while
    // the dialog is shown.
    const QString missing = workingPaths().at(index);
    QCoro::Task<std::optional<QString>> asking = dialog->openFile(imagesFilter());
    const std::optional<QString> chosen = co_await asking;
    if (!self)
        co_return;
    if (!chosen) {
        // Cancelling the dialog ends here and clears the flag, so the next click can locate again.
        locating_ = false;
        co_return;
    }
    // The other missing photos are looked for beside the one the user found.
    const QStringList before = workingPaths();
    QCoro::Task<QStringList> finding = platform::services().registeredFileSystem().findMovedPhotos(
        before, QFileInfo(*chosen).absolutePath());
    const QStringList moved = co_await finding;
    if (!self)
        co_return;
    locating_ = false;
    // The chosen file always replaces the clicked path, and the first mapping for a path wins.
    // Example: before [a, b, c] with moved ["", y, ""] and chosen x maps a to x and b to y.
    QHash<QString, QString> relinked{{missing, *chosen}};
    for (qsizetype i = 0; i < before.size() && i < moved.size(); ++i)
        if (!moved.at(i).isEmpty() && !relinked.contains(before.at(i)))
            relinked.insert(before.at(i), moved.at(i));
    // Entries are matched by their path, so a drop taken in meanwhile changes nothing here.
    int found = 0;
    for (QString& path : workingPaths()) {
        const auto to = relinked.constFind(path);
        // Paths that map to themselves are left uncounted, so found counts only paths that
        // actually changed.
        if (to != relinked.cend() && *to != path) {
            path = *to;
            ++found;
        }
    }
    rebuild();
    notice_->showFor(found > 0 ? QStringLiteral("%1枚の写真が見つかりました").arg(found)
                               : QStringLiteral("写真は見つかりませんでした"));
}

void SetEditorPage::leave() {
    // Every way out goes to a new EditListScreen with the backward slide.
    backAnimation(new EditListScreen, this);
}

// Appends the chosen file without checking it. A cancelled dialog, or a page destroyed while the
// dialog was open, adds nothing.
QCoro::Task<> SetEditorPage::openImageFile() {
    QPointer<SetEditorPage> self(this);
    auto dialog = platform::services().fileDialog;
    if (!dialog) {
        platform::printLine(QStringLiteral("No file-open dialog is available"));
        co_return;
    }
    QCoro::Task<std::optional<QString>> asking = dialog->openFile(imagesFilter());
    const std::optional<QString> path = co_await asking;
    if (!self || !path)
        co_return;
    workingPaths().append(*path);
    rebuild();
}

QCoro::Task<> SetEditorPage::registerSet() {
    // registering_ makes repeat presses do nothing while one is in progress.
    if (registering_)
        co_return;
    registering_ = true;
    QPointer<SetEditorPage> self(this);
    // stored is nullptr when the load failed. Pending drops are still awaited before the alert
    // below.
    PhotoModelList* stored = co_await state_->loadedList();
    if (!self)
        co_return;
    // Photos dropped just before are checked first and go into the set.
    if (takingDrops_) {
        DropsWait taken{this};
        co_await taken;
        if (!self)
            co_return;
    }
    // If registerInto returns false with a loaded list, no alert is shown here and the button
    // works again.
    if (stored && registerInto(*stored)) {
        // The page is done; a second press while it slides away writes nothing more.
        leave();
        co_return;
    }
    if (!stored)
        alertProblem(this, nothingWrittenMessage());
    registering_ = false;
}

} // namespace app
