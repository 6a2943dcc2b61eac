#include "ui/widgets/set_card_list.h"

#include "ui/theme.h"
#include "util/my_custom_scroll_behavior.h"

#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace app {

SetCardList::SetCardList(QWidget* parent)
    : QScrollArea(parent), content_(new QWidget), column_(new QVBoxLayout(content_)) {
    setFrameShape(QFrame::NoFrame);
    // The cards take the keyboard focus themselves and are scrolled into view when they get
    // it: the area around them would only be a Tab stop that shows and says nothing.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addStretch(1);
    setWidget(content_);
    content_->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    MyCustomScrollBehavior::apply(this);
}

void SetCardList::setTitles(const QStringList& titles) {
    for (SetCard* card : cards_)
        delete card;
    cards_.clear();
    for (int row = 0; row < titles.size(); ++row) {
        auto* card = new SetCard(titles[row], content_);
        card->setFixedHeight(rowHeight_);
        card->setFont(theme::font(fontSize_));
        connect(card, &QAbstractButton::clicked, this, [this, row] { emit rowClicked(row); });
        column_->insertWidget(row, card);
        cards_.append(card);
    }
    // Made after the page's other controls, the cards would come last in the Tab order; they
    // take the list's place in it, in their order on screen. The list is an anchor for that only
    // while it takes Tab itself.
    setFocusPolicy(Qt::TabFocus);
    QWidget* before = this;
    for (SetCard* card : cards_) {
        setTabOrder(before, card);
        before = card;
    }
    setFocusPolicy(Qt::NoFocus);
}

int SetCardList::rowCount() const {
    return static_cast<int>(cards_.size());
}

SetCard* SetCardList::card(int row) const {
    return row >= 0 && row < cards_.size() ? cards_[row] : nullptr;
}

void SetCardList::fitTo(double pageWidth, double pageHeight) {
    rowHeight_ = std::max(1, static_cast<int>(std::lround(pageHeight / 5)));
    fontSize_ = pageWidth / 20;
    for (SetCard* card : cards_) {
        card->setFixedHeight(rowHeight_);
        card->setFont(theme::font(fontSize_));
    }
}

} // namespace app
