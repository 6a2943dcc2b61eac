/*
 * Presents a PhotoGrid to assistive technology as a list whose children are interfaces for its
 * painted photo cells, each followed by that cell's remove button when the grid has one. Cell
 * interfaces are created lazily by cell(), registered with QAccessible to get an id, and kept by
 * row in cells_, and the destructor deletes each registered id. Every child query rebuilds the
 * ordered list through children(), so counts and indices follow the grid's current count and
 * buttons. A cell reads its grid through a guarded pointer, so it turns invalid once the grid is
 * gone or its row falls past the count.
 */
#include "ui/widgets/photo_grid_accessible.h"

#include "ui/widgets/photo_grid.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QWindow>

namespace app {

namespace {
// One photo cell; cells are painted, not widgets, so they get an interface of their own.
// A cell whose photo is missing can be pressed to locate it, like a click.
class PhotoCellAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PhotoCellAccessible(PhotoGrid* grid, int row) : grid_(grid), row_(row) {}

    // Rows past the current count stay registered in cells_ but report invalid, so after the grid
    // shrinks their extra cells answer with empty text, no actions and an invisible state.
    bool isValid() const override { return grid_ && row_ < grid_->count(); }
    // No QObject backs a cell, which is why the grid's interface registers the cells itself and
    // deletes their ids.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Description))
            return {};
        // The description says what a press does, where it does something; the name alone is
        // not read twice.
        if (t == QAccessible::Description)
            return grid_->isCellActivatable(row_) ? grid_->errorCellHint() : QString();
        // Only the file part of the source's name is read, so a name such as a/b/c.jpg is spoken
        // as c.jpg.
        return QFileInfo(grid_->sourceAt(row_).name).fileName();
    }
    // Only the action interface is offered; any other type yields null.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override {
        // A cell that cannot be activated lists no action at all.
        return isValid() && grid_->isCellActivatable(row_) ? QStringList{pressAction()}
                                                           : QStringList{};
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid())
            grid_->activateCell(row_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        // visualRect is in viewport coordinates, so its top-left is mapped to global screen
        // coordinates as rect() must report them; the size carries over unchanged.
        const QRect r = grid_->visualRect(grid_->model()->index(row_, 0));
        return QRect(grid_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid() || !grid_->isVisible()) {
            s.invisible = true;
            return s;
        }
        const QRect r = grid_->visualRect(grid_->model()->index(row_, 0));
        // A cell scrolled out of the viewport is flagged both invisible and offscreen, which lets
        // childAt skip it.
        s.invisible = !grid_->viewport()->rect().intersects(r);
        s.offscreen = s.invisible;
        s.readOnly = true;
        return s;
    }

private:
    QPointer<PhotoGrid> grid_;
    int row_;
};
} // namespace

PhotoGridAccessible::PhotoGridAccessible(PhotoGrid* grid)
    : QAccessibleWidget(grid, QAccessible::List) {}

// Cell interfaces have no QObject to die with, so each id registered in cell() is deleted here.
PhotoGridAccessible::~PhotoGridAccessible() {
    for (QAccessible::Id id : cells_)
        QAccessible::deleteAccessibleInterface(id);
}

PhotoGrid* PhotoGridAccessible::grid() const {
    return static_cast<PhotoGrid*>(widget());
}

QAccessibleInterface* PhotoGridAccessible::cell(int row) const {
    // Interfaces are made for every row up to the one asked for, so cells_[i] always belongs to
    // row i; asking for row 3 with two cached makes rows 2 and 3.
    while (static_cast<int>(cells_.size()) <= row) {
        auto* iface = new PhotoCellAccessible(grid(), static_cast<int>(cells_.size()));
        cells_.push_back(QAccessible::registerAccessibleInterface(iface));
    }
    // The interface is looked up by its id each time instead of being held as a pointer.
    return QAccessible::accessibleInterface(cells_[static_cast<size_t>(row)]);
}

std::vector<QAccessibleInterface*> PhotoGridAccessible::children() const {
    std::vector<QAccessibleInterface*> list;
    // Rebuilt on every call from the grid's current state: with two rows and a button only on row
    // 1, the list is cell 0, cell 1, cross of row 1.
    for (int row = 0; row < grid()->count(); ++row) {
        list.push_back(cell(row));
        if (QAbstractButton* cross = grid()->removeButton(row))
            list.push_back(QAccessible::queryAccessibleInterface(cross));
    }
    return list;
}

int PhotoGridAccessible::childCount() const {
    return static_cast<int>(children().size());
}

QAccessibleInterface* PhotoGridAccessible::child(int index) const {
    // An index outside the freshly built list yields null.
    const auto list = children();
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)]
                                                               : nullptr;
}

int PhotoGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto list = children();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == child)
            return static_cast<int>(i);
    return -1;
}

QAccessibleInterface* PhotoGridAccessible::childAt(int x, int y) const {
    // Crosses lie over their cells: ask them first.
    const auto list = children();
    // Walking from the end tests each cross before the cell it follows and later rows before
    // earlier ones.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->rect().contains(x, y) && !(*it)->state().invisible)
            return *it;
    return nullptr;
}

} // namespace app
