/*
 * Draws a round red button with a black cross, a darker red while pressed, reached only by Tab,
 * with the shared focus ring when the keyboard focused it.
 */
#include "ui/widgets/cross_button.h"

#include <QPainter>
#include <algorithm>

namespace app {

CrossButton::CrossButton(QWidget* parent) : QAbstractButton(parent) {
    setAccessibleName(QStringLiteral("写真を削除"));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void CrossButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? QColor(0xC6, 0x28, 0x28) : QColor(Qt::red));
    painter.drawEllipse(circle);
    // The cross spans the middle 40% of the circle, inset 30% on each side; its stroke is a
    // twelfth of the width, never under 1.5 px.
    const qreal inset = circle.width() * 0.3;
    const QRectF cross = circle.adjusted(inset, inset, -inset, -inset);
    painter.setPen(
        QPen(Qt::black, std::max(1.5, circle.width() / 12), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
    if (showsFocusRing())
        FocusRing::paint(painter, circle, circle.width() / 2);
}

} // namespace app
