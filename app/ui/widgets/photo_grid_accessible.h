// The photo grid as assistive technology sees it: a list of its photo cells, each named after its
// file, with the cross of each cell right after it.
#pragma once

#include <QAccessibleWidget>
#include <QPointer>
#include <vector>

namespace app {

class PhotoGrid;

class PhotoGridAccessible : public QAccessibleWidget {
public:
    explicit PhotoGridAccessible(PhotoGrid* grid);
    ~PhotoGridAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    PhotoGrid* grid() const;
    QAccessibleInterface* cell(int row) const;
    // The children in order: cell 0, its cross, cell 1, its cross, ...
    std::vector<QAccessibleInterface*> children() const;

    mutable std::vector<QAccessible::Id> cells_;
};

} // namespace app
