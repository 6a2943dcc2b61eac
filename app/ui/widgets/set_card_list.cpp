#include "ui/widgets/set_card_list.h"

#include "ui/theme.h"
#include "util/my_custom_scroll_behavior.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace app {

SetCard::SetCard(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    // An empty title still leaves a card a screen reader can name.
    setAccessibleName(title.isEmpty() ? QStringLiteral("(無題)") : title);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize SetCard::sizeHint() const {
    return QSize(200, 80);
}

void SetCard::focusInEvent(QFocusEvent* event) {
    focusRing_.focusIn(this, event);
    QAbstractButton::focusInEvent(event);
}

void SetCard::focusOutEvent(QFocusEvent* event) {
    focusRing_.focusOut(this, event);
    QAbstractButton::focusOutEvent(event);
}

void SetCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card sits in the row with the margin of a material card, its shadow below it.
    const QRectF card = QRectF(rect()).adjusted(4, 4, -4, -6);
    const qreal radius = 4;
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 14 * (4 - i)));
        p.drawRoundedRect(card.translated(0, i).adjusted(-i * 0.5, 0, i * 0.5, i * 0.5), radius,
                          radius);
    }
    QColor face = theme::kCream;
    if (isDown())
        face = face.darker(108);
    else if (underMouse())
        face = face.darker(103);
    p.setBrush(face);
    p.drawRoundedRect(card, radius, radius);
    if (showsFocusRing())
        FocusRing::paint(p, card, radius);
    p.setPen(theme::kText);
    p.setFont(font());
    p.drawText(card, Qt::AlignCenter | Qt::TextSingleLine,
               fontMetrics().elidedText(text(), Qt::ElideRight, static_cast<int>(card.width())));
}

SetCardList::SetCardList(QWidget* parent)
    : QScrollArea(parent), content_(new QWidget), column_(new QVBoxLayout(content_)) {
    setFrameShape(QFrame::NoFrame);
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
