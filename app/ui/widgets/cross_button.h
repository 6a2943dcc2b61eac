// CrossButton: the cross of a removable photo cell, a red circle with a black cross; a real
// button that the keyboard reaches with Tab, while a click leaves the focus where it is.
#pragma once

#include "ui/widgets/focus_ring.h"

#include <QAbstractButton>

namespace app {

class CrossButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CrossButton(QWidget* parent = nullptr);
    bool showsFocusRing() const { return focusRing_->shows(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRing* focusRing_ = new FocusRing(this);
};

} // namespace app
