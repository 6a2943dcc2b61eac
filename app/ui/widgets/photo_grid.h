// PhotoGrid: the lazily built grid of photos: 5 columns of square cells without gaps, scrolling
// vertically; only the cells in view (and a little ahead) are decoded, at cell size.
#pragma once

#include "platform/image_source.h"
#include "platform/photo_view.h"

#include <QList>
#include <QListView>

class QAbstractButton;

namespace app {

class PhotoGrid : public QListView {
    Q_OBJECT
public:
    explicit PhotoGrid(QWidget* parent = nullptr);

    // Rebuilds the cells, one per source, in order.
    void setSources(const QList<platform::ImageSource>& sources);
    int count() const;
    platform::ImageSource sourceAt(int index) const;

    // Inner margin of every cell (8 logical pixels by default) and where the photo sits in it.
    void setCellMargin(int pixels);
    void setPlacement(platform::PhotoView::Placement placement);
    // Shown in a cell whose photo cannot be read (the editing grids); none by default.
    void setErrorImage(const platform::ImageSource& source);
    // Whether each cell carries a red circle with a black cross at its top right.
    void setRemovable(bool removable);

    // The side of one square cell in logical pixels.
    int cellSize() const;
    // The cross of the cell at index (a real button, accessible name "写真を削除"), when the
    // grid is removable and the cell is built.
    QAbstractButton* removeButton(int index) const;
    // Whether the cell at index shows the error image / an image at all (after decoding).
    bool cellShowsError(int index) const;
    bool cellShowsImage(int index) const;

signals:
    // The cross of the cell at index was pressed.
    void removeRequested(int index);
};

} // namespace app
