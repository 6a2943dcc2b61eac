// SetCard: one row of a SetCardList, a raised pale-cream card with the set's title; the whole
// row reacts to a click.
#pragma once

#include "ui/widgets/focus_ring.h"

#include <QAbstractButton>
#include <QString>

namespace app {

class SetCard : public QAbstractButton {
    Q_OBJECT
public:
    explicit SetCard(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool showsFocusRing() const { return focusRing_->shows(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRing* focusRing_ = new FocusRing(this);
};

} // namespace app
