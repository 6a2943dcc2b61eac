/*
 * Paints a QPushButton itself: a rounded face in its colour over a soft shadow, darker while
 * pressed, lighter under the mouse, a grey veil when disabled, and the shared focus ring when the
 * keyboard brought the focus.
 */
#include "ui/widgets/color_button.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

namespace app {

ColorButton::ColorButton(const QString& label, QColor face, QColor labelColor, QWidget* parent)
    : QPushButton(label, parent), face_(face), labelColor_(labelColor) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // With autoDefault on, a focused button inside a dialog would become the default one that
    // Enter presses.
    setAutoDefault(false);
}

void ColorButton::setFace(QColor face, QColor labelColor) {
    if (face == face_ && labelColor == labelColor_)
        return;
    face_ = face;
    labelColor_ = labelColor;
    update();
}

QSize ColorButton::sizeHint() const {
    const QFontMetrics fm(font());
    // The text's width plus 16 px on each side, and its line height plus 8 px above and below.
    return QSize(fm.horizontalAdvance(text()) + 32, fm.height() + 16);
}

void ColorButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -2);
    // Corners are 6 px, but at most a quarter of the face's height: a face 20 px tall gets 5.
    const qreal radius = std::min<qreal>(6.0, r.height() / 4);

    QColor face = face_;
    QColor label = labelColor_;
    if (!isEnabled()) {
        face = QColor(0, 0, 0, 0x1F);
        label = QColor(0, 0, 0, 0x61);
    } else if (isDown()) {
        face = face_.darker(115);
    } else if (underMouse()) {
        face = face_.lighter(106);
    }
    if (isEnabled()) {
        // A soft shadow below the face, as on a raised button.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, isDown() ? 60 : 40));
        p.drawRoundedRect(r.translated(0, 1.5), radius, radius);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawRoundedRect(r, radius, radius);
    if (showsFocusRing())
        FocusRing::paint(p, r, radius);
    p.setPen(label);
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace app
