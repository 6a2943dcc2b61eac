#include "ui/widgets/set_card.h"

#include "ui/theme.h"

#include <QPainter>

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

} // namespace app
