// PhotoListScreen: the set chooser, the door to play: "どのセットで遊びますか？" over the sets.
#pragma once

#include <QWidget>

class QSpacerItem;
class QVBoxLayout;

namespace app {

class PageHeader;
class PhotoList;

class PhotoListScreen : public QWidget {
    Q_OBJECT
public:
    explicit PhotoListScreen(QWidget* parent = nullptr);
    PhotoList* list() const { return list_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Sizes everything from the window's content size, W × H; the one place that does.
    void fitTo(double w, double h);

private:
    PageHeader* header_;
    PhotoList* list_;
    QSpacerItem* gapTop_;
    QSpacerItem* gapBottom_;
    QVBoxLayout* column_;
};

} // namespace app
