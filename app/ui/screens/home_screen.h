// HomeScreen: the first page, the hub to playing a set, editing sets and the sample set.
#pragma once

#include <QWidget>

class QLabel;
class QSpacerItem;
class QVBoxLayout;

namespace app {

class ColorButton;

class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Sizes everything from the window's content size, W × H; the one place that does.
    void fitTo(double w, double h);

    QLabel* title_;
    QSpacerItem* gapTitle_;
    QSpacerItem* gap1_;
    QSpacerItem* gap2_;
    ColorButton* toList_;
    ColorButton* toEdit_;
    ColorButton* toSample_;
    QVBoxLayout* column_;
};

} // namespace app
