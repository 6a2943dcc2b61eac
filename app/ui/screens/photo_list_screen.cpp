/*
 * Lets the user pick a set to play. A header sits over the list of stored sets. Choosing a set
 * pushes a SlideScreen for it, and the back arrow animates back to a new HomeScreen. Every resize
 * rescales the header and gaps, sizes the list, then reloads it.
 */
#include "ui/screens/photo_list_screen.h"

#include "platform/navigator.h"
#include "ui/page_actions.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/photo_list.h"
#include "util/back_animation.h"

#include <QResizeEvent>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <cmath>

namespace app {

PhotoListScreen::PhotoListScreen(QWidget* parent)
    : QWidget(parent), header_(new PageHeader(QStringLiteral("どのセットで遊びますか？"), this)),
      list_(new PhotoList(this)), gapTop_(new QSpacerItem(0, 0)), gapBottom_(new QSpacerItem(0, 0)),
      column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("PhotoListScreen"));
    setAutoFillBackground(true);
    // The margins here are a fixed 20 pixels, not scaled from the width as on the play pages.
    column_->setContentsMargins(20, 20, 20, 20);
    column_->setSpacing(0);
    column_->addWidget(header_);
    column_->addItem(gapTop_);
    column_->addWidget(list_, 1);
    column_->addItem(gapBottom_);
    connect(header_, &PageHeader::backPressed, this,
            [this] { backAnimation(new HomeScreen, this); });
    connect(list_, &PhotoList::setChosen, this, [this](const PhotoModelPtr& set) {
        // If no Navigator is found, choosing a set does nothing.
        if (auto* navigator = platform::Navigator::of(this))
            navigator->push(new SlideScreen(set));
    });
    PageActions* actions = PageActions::of(this);
    actions->addHeader(header_);
    actions->setArrowsMoveFocus(true);
}

void PhotoListScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitTo(width(), height());
}

void PhotoListScreen::fitTo(double w, double h) {
    // Example for w = 1200: the header gets fitTo(40, 60), the top gap is 60 and the bottom gap is
    // 40.
    header_->fitTo(w / 30, w / 20);
    gapTop_->changeSize(0, static_cast<int>(std::lround(w / 20)), QSizePolicy::Minimum,
                        QSizePolicy::Fixed);
    gapBottom_->changeSize(0, static_cast<int>(std::lround(w / 30)), QSizePolicy::Minimum,
                           QSizePolicy::Fixed);
    column_->invalidate();
    // The list is sized after the column is invalidated and is reloaded after that.
    list_->fitTo(w, h);
    // The page is built afresh at every new size, and with it the list of stored sets.
    list_->reload();
}

} // namespace app
