/*
 * Base for the slideshow and roulette pages. The header sits above a row of stretch, photo,
 * stretch, side column, stretch. The side column centres the controls that subclasses add between
 * its two stretches. Subclasses supply the upcoming photos, how many of them are due soon, and how
 * the side controls are sized. prefetchAhead passes that list to the image pipeline on show, on
 * hide, on each resize, and whenever a subclass calls it.
 */
#include "ui/screens/photo_stage.h"

#include "platform/accessible.h"
#include "platform/image_pipeline.h"
#include "platform/photo_view.h"
#include "ui/page_actions.h"
#include "ui/theme.h"
#include "ui/widgets/page_header.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace app {

PhotoStage::PhotoStage(const QString& title, QWidget* parent)
    : QWidget(parent), pipeline_(platform::ImagePipeline::instance()),
      header_(new PageHeader(title, this)), photo_(new platform::PhotoView(pipeline_, this)),
      side_(new QVBoxLayout) {
    theme::useWhiteBackground(this);
    photo_->setPlacement(platform::PhotoView::Placement::Centered);
    platform::setAccessibleRole(photo_, QAccessible::Graphic);
    photo_->setEmptyName(QStringLiteral("写真"));

    side_->setSpacing(0);
    // The two stretches start with nothing between them; addSideItem puts each control just before
    // the second one.
    side_->addStretch(1);
    side_->addStretch(1);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(photo_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addLayout(side_);
    row->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addWidget(header_);
    column->addLayout(row, 1);

    PageActions* actions = PageActions::of(this);
    actions->addHeader(header_);
    actions->setPlayPage(true);
}

void PhotoStage::addSideItem(QWidget* item) {
    auto* cell = new QHBoxLayout;
    cell->setContentsMargins(8, 8, 8, 8);
    cell->addWidget(item, 0, Qt::AlignHCenter);
    // Between the two stretches that centre the column.
    side_->insertLayout(side_->count() - 1, cell);
}

void PhotoStage::prefetchAhead() {
    // A hidden page asks for nothing: its list is given up.
    const QList<platform::ImageSource> upcoming =
        isVisible() ? upcomingPhotos() : QList<platform::ImageSource>{};
    // The size is given in device pixels: a 700 × 400 photo area at ratio 2 asks for 1400 × 800.
    pipeline_.prefetch(this, upcoming, photo_->size() * devicePixelRatioF(), dueSoonCount());
}

void PhotoStage::showEvent(QShowEvent* event) {
    // The base handler runs first, and isVisible already reads true during showEvent, so
    // prefetchAhead sends the real list.
    QWidget::showEvent(event);
    prefetchAhead();
}

void PhotoStage::hideEvent(QHideEvent* event) {
    // isVisible reads false here, so prefetchAhead sends the empty list.
    QWidget::hideEvent(event);
    prefetchAhead();
}

void PhotoStage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitTo(width(), height());
}

void PhotoStage::fitTo(double w, double h) {
    const int margin = theme::px(w / 100);
    layout()->setContentsMargins(margin, margin, margin, margin);
    header_->fitTo(24, w / 30);
    // The photo area never grows beyond the space below the header.
    const int below = height() - 2 * margin - header_->sizeHint().height();
    photo_->setFixedSize(theme::px(w * 0.7), std::max(0, std::min(theme::px(h * 0.8), below)));
    fitSideTo(w);
    layout()->invalidate();
    // Prefetching after the resize sends the new photo size to the pipeline.
    prefetchAhead();
}

} // namespace app
