#include "ui/widgets/photo_grid.h"

#include "platform/accessible.h"
#include "ui/widgets/cross_button.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/overlay_scroll_bar.h"
#include "ui/widgets/photo_grid_accessible.h"
#include "util/my_custom_scroll_behavior.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace app {

using platform::ImagePipeline;
using platform::ImageSlot;
using platform::ImageSource;

namespace {

constexpr int kColumns = 5;

} // namespace

// One row per photo; the name is what screen readers announce for the cell.
class PhotoGrid::Model : public QAbstractListModel {
public:
    explicit Model(PhotoGrid* grid) : QAbstractListModel(grid), grid_(grid) {}

    QList<ImageSource> sources;

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(sources.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= sources.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return QFileInfo(sources.at(index.row()).name).fileName();
        // The item view shows it as the cell's tooltip.
        if (role == Qt::ToolTipRole && !grid_->errorCellHint_.isEmpty() &&
            grid_->cellShowsError(index.row()))
            return grid_->errorCellHint_;
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }
    void setSources(const QList<ImageSource>& list) {
        beginResetModel();
        sources = list;
        endResetModel();
    }

private:
    PhotoGrid* grid_;
};

class PhotoGrid::Delegate : public QAbstractItemDelegate {
public:
    explicit Delegate(PhotoGrid* grid) : QAbstractItemDelegate(grid), grid_(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        grid_->paintCell(painter, option.rect, index.row());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(grid_->cellSize_, grid_->cellSize_);
    }

private:
    PhotoGrid* grid_;
};

PhotoGrid::PhotoGrid(ImagePipeline& pipeline, QWidget* parent)
    : QListView(parent), pipeline_(pipeline), model_(new Model(this)) {
    setModel(model_);
    setItemDelegate(new Delegate(this));
    platform::registerAccessible("app::PhotoGrid", [](QObject* object) -> QAccessibleInterface* {
        return new PhotoGridAccessible(static_cast<PhotoGrid*>(object));
    });
    // The grid takes the keyboard to scroll its rows and to reach a photo that was not found.
    setAccessibleName(QStringLiteral("写真一覧"));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setAutoScroll(false); // only the drag behaviour scrolls the grid under the mouse
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar lies over the cells' right margin, so the cells stay a fifth of the width whether
    // the grid scrolls or not.
    OverlayScrollBarStyle::apply(this);
    // The list wraps a row that reaches its last pixel; one more pixel on the right lets five
    // cells of a fifth of the width share a row.
    setViewportMargins(0, 0, -1, 0);
    MyCustomScrollBehavior::apply(this);
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { activateCell(index.row()); });
}

PhotoGrid::~PhotoGrid() {
    // The drag behaviour filters the viewport's events and would still see some while the
    // viewport is torn down after this grid has stopped being a scroll area.
    qDeleteAll(findChildren<MyCustomScrollBehavior*>(Qt::FindDirectChildrenOnly));
    dropAllCells();
}

void PhotoGrid::setSources(const QList<ImageSource>& sources) {
    dropAllCells();
    cells_.clear();
    cells_.resize(std::size_t(sources.size()));
    model_->setSources(sources);
    relayout();
    // Build the cells now rather than on the next turn of the event loop, so that the crosses
    // are there as soon as the photos are.
    if (isVisible())
        doItemsLayout();
}

int PhotoGrid::count() const {
    return int(cells_.size());
}

ImageSource PhotoGrid::sourceAt(int index) const {
    return index >= 0 && index < model_->sources.size() ? model_->sources.at(index) : ImageSource();
}

void PhotoGrid::setCellMargin(int pixels) {
    pixels = std::max(0, pixels);
    if (pixels == margin_)
        return;
    margin_ = pixels;
    updateCells();
    viewport()->update();
}

void PhotoGrid::setPlacement(ImageSlot::Placement placement) {
    placement_ = placement;
    viewport()->update();
}

void PhotoGrid::setErrorImage(const ImageSource& source) {
    if (source == errorSource_)
        return;
    errorSource_ = source;
    for (int index : std::as_const(built_))
        cells_[std::size_t(index)].slot->setErrorImage(source);
    viewport()->update();
}

void PhotoGrid::setRemovable(bool removable) {
    if (removable == removable_)
        return;
    removable_ = removable;
    for (int index : std::as_const(built_)) {
        if (removable_)
            addCross(index);
        else
            delete cells_[std::size_t(index)].cross.data();
    }
    placeCrosses();
}

void PhotoGrid::setErrorCellHint(const QString& hint) {
    errorCellHint_ = hint;
    // The cursor follows the mouse over the cells, pressed or not.
    viewport()->setMouseTracking(!hint.isEmpty());
    if (!hint.isEmpty() && viewport()->underMouse())
        updateCursor(viewport()->mapFromGlobal(QCursor::pos()));
    else
        viewport()->unsetCursor();
}

QString PhotoGrid::errorCellHint() const {
    return errorCellHint_;
}

bool PhotoGrid::isCellActivatable(int index) const {
    return !errorCellHint_.isEmpty() && index >= 0 && index < count() && cellShowsError(index);
}

void PhotoGrid::activateCell(int index) {
    if (isCellActivatable(index))
        emit errorCellClicked(index);
}

void PhotoGrid::keyPressEvent(QKeyEvent* event) {
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                       event->key() == Qt::Key_Space;
    if (press && isCellActivatable(currentIndex().row())) {
        activateCell(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

void PhotoGrid::updateCursor(QPoint viewportPos) {
    const int index = indexAt(viewportPos).row();
    if (!errorCellHint_.isEmpty() && index >= 0 && cellShowsError(index))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

bool PhotoGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::MouseMove && !errorCellHint_.isEmpty())
        updateCursor(static_cast<QMouseEvent*>(event)->position().toPoint());
    return QListView::viewportEvent(event);
}

int PhotoGrid::cellSize() const {
    return cellSize_;
}

QAbstractButton* PhotoGrid::removeButton(int index) const {
    if (index < 0 || index >= count())
        return nullptr;
    return cells_[std::size_t(index)].cross.data();
}

bool PhotoGrid::cellShowsError(int index) const {
    if (!built_.contains(index))
        return false;
    return cells_[std::size_t(index)].slot->isShowingError();
}

bool PhotoGrid::cellShowsImage(int index) const {
    if (!built_.contains(index))
        return false;
    return cells_[std::size_t(index)].slot->isShowingImage();
}

bool PhotoGrid::isCellBuilt(int index) const {
    return built_.contains(index);
}

// The logical size of the photo inside one cell.
QSize PhotoGrid::cellArea() const {
    const int side = std::max(0, cellSize_ - 2 * margin_);
    return QSize(side, side);
}

int PhotoGrid::fittingCellSize() const {
    const QRect area = contentsRect();
    if (area.width() <= 0)
        return 0;
    const int wide = area.width() / kColumns;
    if (rowsFit(wide))
        return std::max(1, wide);
    // The list lays its rows out in the width left beside a scroll bar whenever one may be
    // needed, showing or not.
    const QScrollBar* bar = verticalScrollBar();
    const bool overlaps =
        style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, nullptr, bar);
    const int reserved =
        overlaps ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    return std::max(1, (area.width() - reserved) / kColumns);
}

bool PhotoGrid::rowsFit(int cell) const {
    const int rows = (count() + kColumns - 1) / kColumns;
    return qint64(rows) * cell <= contentsRect().height();
}

void PhotoGrid::relayout() {
    const int size = fittingCellSize();
    // Whether a scroll bar may appear depends only on the number of photos and the grid's size,
    // never on the bar itself, so showing it cannot make the rows fit and hide it again.
    const auto policy = size > 0 && rowsFit(contentsRect().width() / kColumns)
                            ? Qt::ScrollBarAlwaysOff
                            : Qt::ScrollBarAsNeeded;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
    if (size != cellSize_) {
        cellSize_ = size;
        setGridSize(QSize(size, size));
        verticalScrollBar()->setSingleStep(std::max(1, size / 4));
    }
    scheduleDelayedItemsLayout();
}

void PhotoGrid::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    relayout();
}

void PhotoGrid::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    relayout();
    updateCells();
}

void PhotoGrid::hideEvent(QHideEvent* event) {
    QListView::hideEvent(event);
    dropAllCells();
}

void PhotoGrid::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    updateCells();
}

void PhotoGrid::updateGeometries() {
    QListView::updateGeometries();
    verticalScrollBar()->setSingleStep(std::max(1, cellSize_ / 4));
    updateCells();
}

void PhotoGrid::updateCells() {
    if (!isVisible() || cells_.empty() || cellSize_ <= 0 || cellArea().isEmpty())
        return;
    const int n = count();
    const int top = verticalScrollBar()->value();
    const int height = std::max(1, viewport()->height());
    const int firstRow = top / cellSize_;
    const int lastRow = (top + height - 1) / cellSize_;
    // A screen ahead (and behind) is built too, so scrolling finds its photos decoded.
    const int ahead = (height + cellSize_ - 1) / cellSize_;
    const int visibleFrom = std::min(n - 1, firstRow * kColumns);
    const int visibleTo = std::min(n - 1, lastRow * kColumns + kColumns - 1);
    const int buildFrom = std::max(0, (firstRow - ahead) * kColumns);
    const int buildTo = std::min(n - 1, (lastRow + ahead) * kColumns + kColumns - 1);
    // Cells are kept a little further out than they are built, so that scrolling to and fro
    // does not decode the same rows again and again.
    const int keepFrom = std::max(0, (firstRow - 2 * ahead) * kColumns);
    const int keepTo = (lastRow + 2 * ahead) * kColumns + kColumns - 1;

    const auto built = built_;
    for (int index : built)
        if (index < keepFrom || index > keepTo)
            dropCell(index);

    // The view says what each cell is to it; the pipeline orders the decodes by that.
    using Need = ImagePipeline::Need;
    for (int index = buildFrom; index <= buildTo; ++index) {
        Need need{.kind = Need::OnScreen, .order = index - visibleFrom};
        if (index < visibleFrom)
            need = {.kind = Need::Ahead, .order = visibleFrom - index};
        else if (index > visibleTo)
            need = {.kind = Need::Ahead, .order = index - visibleTo};
        buildCell(index, need);
    }
    placeCrosses();
}

void PhotoGrid::buildCell(int index, ImagePipeline::Need need) {
    Cell& cell = cells_[std::size_t(index)];
    if (!cell.slot) {
        cell.slot =
            std::make_unique<ImageSlot>(pipeline_, this, [this, index](ImageSlot::Update update) {
                viewport()->update(visualRect(model_->index(index)));
                if (update != ImageSlot::Update::ErrorShown)
                    emit cellReady(index);
                // The mouse may rest on the cell that has just turned out to be missing.
                if (update != ImageSlot::Update::PhotoShown && !errorCellHint_.isEmpty() &&
                    viewport()->underMouse())
                    updateCursor(viewport()->mapFromGlobal(QCursor::pos()));
            });
        cell.slot->setSource(sourceAt(index));
        cell.slot->setErrorImage(errorSource_);
        built_.insert(index);
        if (removable_)
            addCross(index);
    }
    // A cell already built keeps its photo, and only hears how much it is needed now; a photo
    // shown at another size stays until its new decode arrives.
    cell.slot->show(cellArea(), devicePixelRatioF(), need);
}

void PhotoGrid::dropCell(int index) {
    Cell& cell = cells_[std::size_t(index)];
    delete cell.cross.data();
    cell = Cell{};
    built_.remove(index);
}

void PhotoGrid::dropAllCells() {
    const auto built = built_;
    for (int index : built)
        dropCell(index);
}

void PhotoGrid::addCross(int index) {
    Cell& cell = cells_[std::size_t(index)];
    if (cell.cross)
        return;
    auto* cross = new CrossButton(viewport());
    cross->installEventFilter(this);
    connect(cross, &QAbstractButton::clicked, this, [this, index] { emit removeRequested(index); });
    cell.cross = cross;
    cross->show();
}

bool PhotoGrid::eventFilter(QObject* watched, QEvent* event) {
    // A cross reached with Tab brings its cell into view.
    if (event->type() == QEvent::FocusIn) {
        for (int index : std::as_const(built_)) {
            if (cells_[std::size_t(index)].cross == watched) {
                scrollTo(model_->index(index));
                break;
            }
        }
    }
    return QListView::eventFilter(watched, event);
}

void PhotoGrid::placeCrosses() {
    if (!removable_)
        return;
    QList<int> order(built_.begin(), built_.end());
    std::sort(order.begin(), order.end());
    const int inner = std::max(0, cellSize_ - 2 * margin_);
    const int side =
        std::min(style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this), inner / 2);
    // Tab walks the crosses in the order of their cells, right after the grid: made as their
    // cells come into view, they would otherwise come after every other control of the page.
    QWidget* previous = this;
    for (int index : order) {
        QAbstractButton* cross = cells_[std::size_t(index)].cross;
        if (!cross)
            continue;
        const QRect cell = visualRect(model_->index(index));
        cross->setGeometry(cell.right() - margin_ - side + 1, cell.top() + margin_, side, side);
        setTabOrder(previous, cross);
        previous = cross;
    }
}

void PhotoGrid::paintCell(QPainter* painter, const QRect& rect, int index) const {
    if (!built_.contains(index))
        return;
    const QRect inner = rect.adjusted(margin_, margin_, -margin_, -margin_);
    cells_[std::size_t(index)].slot->paint(*painter, inner, placement_);
    // Where the keyboard is, on a grid whose missing photos can be located.
    if (!errorCellHint_.isEmpty() && hasFocus() && currentIndex().row() == index) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        FocusRing::paint(*painter, QRectF(rect).adjusted(1, 1, -1, -1), 6);
        painter->restore();
    }
}

} // namespace app
