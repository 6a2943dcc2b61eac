// The header row of the play and editing pages: a back arrow at the left edge, the title in the
// middle, and at the right an empty place of the back arrow's size that keeps the title centred.
#pragma once

#include <QLabel>
#include <QToolButton>
#include <QWidget>

class QHBoxLayout;
class QSpacerItem;

namespace app {

class PageHeader : public QWidget {
    Q_OBJECT
public:
    explicit PageHeader(const QString& title, QWidget* parent = nullptr);

    // iconSize in logical pixels; the button around it is 16 pixels larger, as an icon button.
    void fitTo(double iconSize, double titlePixelSize);
    QToolButton* backButton() const { return back_; }
    QLabel* titleLabel() const { return title_; }

signals:
    void backPressed();

private:
    QToolButton* back_;
    QLabel* title_;
    QSpacerItem* balance_;
    QHBoxLayout* layout_;
};

} // namespace app
