/*
 * Builds the header row: a flat back button with an arrow icon, the plain-text title between two
 * equal stretches, and a fixed spacer on the right that always takes the button's size, so the
 * stretches stay equal and the title stays centred. fitTo resizes the icon, the button, the spacer
 * and the title font together; the constructor calls it with 24 and 20. The arrow is painted on a
 * 24-unit grid scaled to the icon size, and cached for each size and device pixel ratio.
 */
#include "ui/widgets/page_header.h"

#include "ui/theme.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSpacerItem>
#include <cmath>

namespace app {

namespace {
// The left-pointing arrow of the back control, drawn once per size and shared by every page.
QIcon drawArrowIcon(int size, qreal dpr) {
    // The pixmap holds device pixels; with its ratio set it paints at the logical size.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The path's points lie on a 24 by 24 grid: at size 36 the scale is 1.5.
    p.scale(size / 24.0, size / 24.0);
    QPainterPath path;
    path.moveTo(20, 11);
    path.lineTo(7.83, 11);
    path.lineTo(13.42, 5.41);
    path.lineTo(12, 4);
    path.lineTo(4, 12);
    path.lineTo(12, 20);
    path.lineTo(13.41, 18.59);
    path.lineTo(7.83, 13);
    path.lineTo(20, 13);
    path.closeSubpath();
    p.fillPath(path, theme::kText);
    return QIcon(pm);
}
QIcon arrowIcon(int size, qreal dpr) {
    // Entries are never removed, one per pair of size and ratio that has been asked for.
    static QHash<QPair<int, qreal>, QIcon> drawn;
    auto it = drawn.find({size, dpr});
    if (it == drawn.end())
        it = drawn.insert({size, dpr}, drawArrowIcon(size, dpr));
    return *it;
}
} // namespace

PageHeader::PageHeader(const QString& title, QWidget* parent)
    : QWidget(parent), back_(new QToolButton(this)), title_(new QLabel(title, this)),
      balance_(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum)),
      layout_(new QHBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    back_->setAutoRaise(true);
    back_->setAccessibleName(QStringLiteral("戻る"));
    back_->setFocusPolicy(Qt::TabFocus);
    back_->setCursor(Qt::PointingHandCursor);
    title_->setAlignment(Qt::AlignCenter);
    title_->setTextFormat(Qt::PlainText);
    // The right-hand balance is no control at all: nothing to press, nothing for a screen reader.
    layout_->addWidget(back_, 0, Qt::AlignVCenter);
    layout_->addStretch(1);
    layout_->addWidget(title_, 0, Qt::AlignVCenter);
    layout_->addStretch(1);
    layout_->addItem(balance_);
    connect(back_, &QToolButton::clicked, this, &PageHeader::backPressed);
    fitTo(24, 20);
}

void PageHeader::fitTo(double iconSize, double titlePixelSize) {
    // Rounded, never below 1: 23.6 gives a 24 pixel icon in a 40 pixel button.
    const int icon = std::max(1, static_cast<int>(std::lround(iconSize)));
    const int button = icon + 16;
    back_->setIcon(arrowIcon(icon, devicePixelRatioF()));
    back_->setIconSize(QSize(icon, icon));
    back_->setFixedSize(button, button);
    // The spacer follows the button, so the title stays centred at every size.
    balance_->changeSize(button, button, QSizePolicy::Fixed, QSizePolicy::Fixed);
    title_->setFont(theme::font(titlePixelSize, 900));
    // Needed because the layout does not see a spacer's size change by itself.
    layout_->invalidate();
}

} // namespace app
