/*
 * Builds the page for creating and editing stored sets: a header, the set list and a create button
 * stacked in one column, with two spacers between them. Every size follows the page width.
 * Choosing a set pushes its edit screen, the create button pushes the named register screen, and
 * back animates to a new home screen. Each resize refits the column and reloads the list.
 */
#include "ui/screens/edit_list_screen.h"

#include "platform/navigator.h"
#include "ui/page_actions.h"
#include "ui/screens/edit_screen.h"
#include "ui/screens/home_screen.h"
#include "ui/theme.h"
#include "ui/widgets/color_button.h"
#include "ui/widgets/edit_list.h"
#include "ui/widgets/page_header.h"
#include "util/back_animation.h"

#include <QResizeEvent>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <cmath>

namespace app {

EditListScreen::EditListScreen(QWidget* parent)
    : QWidget(parent), header_(new PageHeader(QStringLiteral("セットを作成・編集"), this)),
      list_(new EditList(this)),
      create_(new ColorButton(QStringLiteral("新規作成"), theme::kGrey, Qt::white, this)),
      gapTop_(new QSpacerItem(0, 0)), gapBottom_(new QSpacerItem(0, 0)),
      column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("EditListScreen"));
    setAutoFillBackground(true);
    column_->setSpacing(0);
    column_->addWidget(header_);
    column_->addItem(gapTop_);
    column_->addWidget(list_, 1);
    column_->addItem(gapBottom_);
    column_->addWidget(create_, 0, Qt::AlignHCenter);
    connect(header_, &PageHeader::backPressed, this,
            [this] { backAnimation(new HomeScreen, this); });
    // The list reports the chosen set with its row. When no navigator holds this page, the choice
    // is dropped.
    connect(list_, &EditList::setChosen, this, [this](const PhotoModelPtr& set, int row) {
        if (auto* navigator = platform::Navigator::of(this))
            navigator->push(new EditScreen(set, row));
    });
    PageActions* actions = PageActions::of(this);
    actions->addHeader(header_);
    // Arrow keys move the focus among this page's visible buttons instead of acting as game keys.
    actions->setArrowsMoveFocus(true);
    connect(create_, &QPushButton::clicked, this, [this] {
        if (auto* navigator = platform::Navigator::of(this))
            navigator->pushNamed(QStringLiteral("register_screen"));
    });
}

void EditListScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitTo(width(), height());
}

// Each size is a fraction of the width. At w = 1600: margins 20, gaps 80 and 32, create button
// 533×107, font 53.
void EditListScreen::fitTo(double w, double h) {
    const int margin = static_cast<int>(std::lround(w / 80));
    column_->setContentsMargins(margin, margin, margin, margin);
    header_->fitTo(w / 30, w / 20);
    gapTop_->changeSize(0, static_cast<int>(std::lround(w / 20)), QSizePolicy::Minimum,
                        QSizePolicy::Fixed);
    gapBottom_->changeSize(0, static_cast<int>(std::lround(w / 50)), QSizePolicy::Minimum,
                           QSizePolicy::Fixed);
    create_->setFixedSize(static_cast<int>(std::lround(w / 3)),
                          static_cast<int>(std::lround(w / 15)));
    create_->setFont(theme::font(w / 30, 900));
    // A spacer resized after it joined a layout takes its new height only once the layout is
    // invalidated.
    column_->invalidate();
    list_->fitTo(w, h);
    // The page is built afresh at every new size, and with it the list of stored sets.
    list_->reload();
}

} // namespace app
