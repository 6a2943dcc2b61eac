// A filled button with a coloured face and a label in the theme font, drawn by itself so that its
// look does not depend on the platform style.
#pragma once

#include "ui/widgets/focus_ring.h"

#include <QColor>
#include <QPushButton>

namespace app {

class ColorButton : public QPushButton {
    Q_OBJECT
public:
    ColorButton(const QString& label, QColor face, QColor labelColor, QWidget* parent = nullptr);

    void setFace(QColor face, QColor labelColor);
    QColor face() const { return face_; }
    QColor labelColor() const { return labelColor_; }

    QSize sizeHint() const override;
    // Whether the focus ring is drawn: the button has the focus and a keyboard user brought it.
    bool showsFocusRing() const { return focusRing_->shows(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRing* focusRing_ = new FocusRing(this);
    QColor face_;
    QColor labelColor_;
};

} // namespace app
