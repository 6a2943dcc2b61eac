// EditListScreen: the entry to set editing: the stored sets by title and "新規作成".
#pragma once

#include <QWidget>

class QSpacerItem;
class QVBoxLayout;

namespace app {

class ColorButton;
class EditList;
class PageHeader;

class EditListScreen : public QWidget {
    Q_OBJECT
public:
    explicit EditListScreen(QWidget* parent = nullptr);
    EditList* list() const { return list_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Sizes everything from the window's content size, W × H; the one place that does.
    void fitTo(double w, double h);

private:
    PageHeader* header_;
    EditList* list_;
    ColorButton* create_;
    QSpacerItem* gapTop_;
    QSpacerItem* gapBottom_;
    QVBoxLayout* column_;
};

} // namespace app
