/*
 * Base page for showing all of a set's photos: a header above a grid that fills the remaining
 * height. Subclasses supply the photos once, at construction, and decide in goBack where the back
 * arrow leads. Each resize recomputes the margin and the header size from the width.
 */
#include "ui/screens/photo_grid_page.h"

#include "ui/page_actions.h"
#include "ui/theme.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/photo_grid.h"

#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

namespace app {

PhotoGridPage::PhotoGridPage(QList<platform::ImageSource> photos, QWidget* parent)
    : QWidget(parent), header_(new PageHeader(QStringLiteral("全写真"), this)),
      grid_(new PhotoGrid(platform::ImagePipeline::instance(), this)) {
    theme::useWhiteBackground(this);
    grid_->setPlacement(platform::ImageSlot::Placement::Centered);
    grid_->setCellMargin(8);
    // The number of cells is the number of photos when the page is built.
    grid_->setSources(photos);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addWidget(header_);
    column->addWidget(grid_, 1);
    // The back arrow calls the subclass's goBack.
    connect(header_, &PageHeader::backPressed, this, [this] { goBack(); });
    PageActions* actions = PageActions::of(this);
    actions->addHeader(header_);
    actions->setPlayPage(true);
}

void PhotoGridPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitTo(width(), height());
}

void PhotoGridPage::fitTo(double w, double) {
    // For example, w = 1000 gives a 10-pixel margin on every side; max keeps the margin at zero or
    // above.
    const int margin = std::max(0, static_cast<int>(std::lround(w / 100)));
    layout()->setContentsMargins(margin, margin, margin, margin);
    // The first argument stays 24 whatever the width; only the second scales, at w / 30.
    header_->fitTo(24, w / 30);
    layout()->invalidate();
}

} // namespace app
