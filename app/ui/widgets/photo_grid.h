// PhotoGrid: the lazily built grid of photos: 5 columns of square cells without gaps, scrolling
// vertically; only the cells in view (and a little ahead) are decoded, at cell size.
#pragma once

#include "platform/image_pipeline.h"
#include "platform/image_slot.h"
#include "platform/image_source.h"

#include <QList>
#include <QListView>
#include <QPointer>
#include <QSet>
#include <memory>
#include <vector>

class QAbstractButton;

namespace app {

class PhotoGrid : public QListView {
    Q_OBJECT
public:
    PhotoGrid(platform::ImagePipeline& pipeline, QWidget* parent = nullptr);
    ~PhotoGrid() override;

    // Rebuilds the cells, one per source, in order.
    void setSources(const QList<platform::ImageSource>& sources);
    int count() const;
    platform::ImageSource sourceAt(int index) const;

    // Inner margin of every cell (8 logical pixels by default) and where the photo sits in it.
    void setCellMargin(int pixels);
    void setPlacement(platform::ImageSlot::Placement placement);
    // Shown in a cell whose photo cannot be read (the editing grids); none by default.
    void setErrorImage(const platform::ImageSource& source);
    // Whether each cell carries a red circle with a black cross at its top right.
    void setRemovable(bool removable);
    // With a hint, a cell that shows the error image can be clicked: it has a pointing cursor
    // and the hint as its tooltip and accessible description, and a click, Return or Space on
    // it (the grid's current cell, ringed while the grid has focus), or its accessible press,
    // emits errorCellClicked. None by default.
    void setErrorCellHint(const QString& hint);
    QString errorCellHint() const;
    // Whether the cell at index can be clicked to locate its photo, and doing so.
    bool isCellActivatable(int index) const;
    void activateCell(int index);

    // The side of one square cell in logical pixels.
    int cellSize() const;
    // The cross of the cell at index (a real button, accessible name "写真を削除"), when the
    // grid is removable and the cell is built.
    QAbstractButton* removeButton(int index) const;
    // Whether the cell at index shows the error image / an image at all (after decoding).
    bool cellShowsError(int index) const;
    bool cellShowsImage(int index) const;
    // Whether the cell at index is built (in view or just ahead of it).
    bool isCellBuilt(int index) const;

signals:
    // The cross of the cell at index was pressed.
    void removeRequested(int index);
    // The cell at index, which shows the error image, was clicked (see setErrorCellHint).
    void errorCellClicked(int index);
    // The decode of the cell at index is done: it shows its photo, or its photo cannot be read.
    void cellReady(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A hidden grid drops its decoded images; it builds its cells again when it is shown.
    void hideEvent(QHideEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateGeometries() override;

private:
    class Delegate;
    class Model;

    // A built cell: its photo, and its cross when the grid is removable.
    struct Cell {
        std::unique_ptr<platform::ImageSlot> slot;
        QPointer<QAbstractButton> cross;
    };

    QSize cellArea() const;
    int fittingCellSize() const;
    bool rowsFit(int cell) const;
    void relayout();
    // Builds the cells in view and a screen around it, and drops those far away.
    void updateCells();
    void buildCell(int index, platform::ImagePipeline::Need need);
    void dropCell(int index);
    void dropAllCells();
    void addCross(int index);
    void placeCrosses();
    void paintCell(QPainter* painter, const QRect& rect, int index) const;
    // The pointing cursor over a cell that can be clicked, the usual one elsewhere.
    void updateCursor(QPoint viewportPos);

    platform::ImagePipeline& pipeline_;
    Model* model_;
    std::vector<Cell> cells_;
    QSet<int> built_;
    int cellSize_ = 0;
    int margin_ = 8;
    platform::ImageSlot::Placement placement_ = platform::ImageSlot::Placement::Centered;
    platform::ImageSource errorSource_;
    bool removable_ = false;
    QString errorCellHint_;
};

} // namespace app
