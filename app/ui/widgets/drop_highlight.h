// DropHighlight: the veil over an editing page while files are dragged over it, saying that a
// drop adds them as photos. It lets every mouse event through to the page beneath.
#pragma once

#include <QWidget>

class QLabel;

namespace app {

class DropHighlight : public QWidget {
    Q_OBJECT
public:
    explicit DropHighlight(QWidget* page);

    // The text size follows the page's width, like the page's own texts.
    void setTextSize(double pixelSize);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* label_;
};

} // namespace app
