/*
 * Builds the first page: a centred title and three buttons in one column, each button opening
 * another page through the Navigator. The column is centred vertically by equal stretches at its
 * top and bottom. Every size is set in fitTo on each resize and is scaled from the width only.
 */
#include "ui/screens/home_screen.h"

#include "platform/console.h"
#include "platform/navigator.h"
#include "ui/page_actions.h"
#include "ui/screens/photo_list_screen.h"
#include "ui/theme.h"
#include "ui/widgets/color_button.h"
#include "util/number_text.h"

#include <QLabel>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace app {

// The spacers start at zero size; fitTo gives them their heights.
HomeScreen::HomeScreen(QWidget* parent)
    : QWidget(parent), title_(new QLabel(QStringLiteral("写真で一言・ルーレットソフト"), this)),
      gapTitle_(new QSpacerItem(0, 0)), gap1_(new QSpacerItem(0, 0)), gap2_(new QSpacerItem(0, 0)),
      toList_(new ColorButton(QStringLiteral("セット一覧へ"), theme::kBlue, Qt::white, this)),
      toEdit_(new ColorButton(QStringLiteral("セットを作成・編集"), theme::kGrey, Qt::white, this)),
      toSample_(new ColorButton(QStringLiteral("サンプルセット"), theme::kGreen, Qt::white, this)),
      column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("HomeScreen"));
    setAutoFillBackground(true);
    title_->setAlignment(Qt::AlignCenter);
    title_->setTextFormat(Qt::PlainText);

    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addStretch(1);
    column_->addWidget(title_, 0, Qt::AlignHCenter);
    column_->addItem(gapTitle_);
    column_->addWidget(toList_, 0, Qt::AlignHCenter);
    column_->addItem(gap1_);
    column_->addWidget(toEdit_, 0, Qt::AlignHCenter);
    column_->addItem(gap2_);
    column_->addWidget(toSample_, 0, Qt::AlignHCenter);
    column_->addStretch(1);

    PageActions* actions = PageActions::of(this);
    actions->setTitle(title_->text());
    actions->setArrowsMoveFocus(true);

    // This button pushes a PhotoListScreen object directly, while the other two push by route
    // name. If no Navigator is found, the press does nothing.
    connect(toList_, &QPushButton::clicked, this, [this] {
        if (auto* nav = platform::Navigator::of(this))
            nav->push(new PhotoListScreen);
    });
    connect(toEdit_, &QPushButton::clicked, this, [this] {
        if (auto* nav = platform::Navigator::of(this))
            nav->pushNamed(QStringLiteral("edit_list_screen"));
    });
    connect(toSample_, &QPushButton::clicked, this, [this] {
        if (auto* nav = platform::Navigator::of(this))
            nav->pushNamed(QStringLiteral("sample_slide_screen"));
    });
}

void HomeScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitTo(width(), height());
}

void HomeScreen::fitTo(double w, double h) {
    // Width and height are printed to the console on every resize.
    platform::printLine(QStringLiteral("width") + realNumberText(w));
    platform::printLine(QStringLiteral("height") + realNumberText(h));

    // Example for w = 900: title font 50, title gap 60, the two other gaps 30 each, buttons 450 ×
    // 90 with font 30.
    title_->setFont(theme::font(w / 18, 900));
    gapTitle_->changeSize(0, static_cast<int>(std::lround(w / 15)), QSizePolicy::Minimum,
                          QSizePolicy::Fixed);
    gap1_->changeSize(0, static_cast<int>(std::lround(w / 30)), QSizePolicy::Minimum,
                      QSizePolicy::Fixed);
    gap2_->changeSize(0, static_cast<int>(std::lround(w / 30)), QSizePolicy::Minimum,
                      QSizePolicy::Fixed);
    const QSize buttonSize(static_cast<int>(std::lround(w / 2)),
                           static_cast<int>(std::lround(w / 10)));
    for (ColorButton* button : {toList_, toEdit_, toSample_}) {
        button->setFixedSize(buttonSize);
        button->setFont(theme::font(w / 30, 900));
    }
    // changeSize does not tell the layout that anything changed, so the layout is invalidated to
    // apply the new spacer heights.
    column_->invalidate();
}

} // namespace app
