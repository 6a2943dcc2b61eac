#include "ui/widgets/roulette_page.h"

#include "platform/image_pipeline.h"
#include "platform/photo_view.h"
#include "platform/service_registry.h"
#include "ui/theme.h"
#include "ui/widgets/color_button.h"
#include "ui/widgets/page_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

namespace app {

namespace {
const QString kStepSound = QStringLiteral("sounds/po.mp3");
const QString kRestSound = QStringLiteral("sounds/kime.mp3");
// The photos decoded ahead of the one on show, and how many of them are due within moments at
// the running pace (200 ms a step).
constexpr int kPrefetchAhead = 8;
constexpr int kDueSoon = 4;
int px(double v) {
    return std::max(0, static_cast<int>(std::lround(v)));
}
} // namespace

RouletteState::RouletteState(RoulettePage* page, const RouletteTiming& timing)
    : QObject(page), audioPlayer(platform::services().audioOrSilent().createPlayer()),
      timing_(timing), page_(page) {}

void RouletteState::step(int photoCount, bool slowing) {
    ++photoIndex;
    const bool silent = slowing && photoIndex == timing_.silentSlowIndex;
    if (!silent) {
        // Each step sounds on a player of its own, which nobody keeps.
        platform::services()
            .audioOrSilent()
            .createPlayer(slowing ? timing_.slowingPlayerId : timing_.runningPlayerId)
            ->play(kStepSound);
    }
    if (photoIndex == photoCount)
        photoIndex = 0;
    if (page_)
        page_->redraw();
}

QCoro::Task<> RouletteState::spin(int photoCount) {
    QPointer<RouletteState> self(this);
    platform::Scheduler& clock = platform::services().schedulerOrDefault();
    if (timing_.clickAtStart)
        platform::services().audioOrSilent().createPlayer()->play(kStepSound);
    // isStopped is read before each wait and never during one, so the wait in progress when
    // "ストップ" is pressed still ends in one more running step.
    while (!isStopped) {
        if (!co_await clock.wait(timing_.interval) || !self)
            co_return;
        step(photoCount, false);
    }
    for (int i = 1; i <= timing_.slowSteps; ++i) {
        if (!co_await clock.wait(timing_.interval * i) || !self)
            co_return;
        step(photoCount, true);
    }
    isStartEnabled = true;
    if (page_)
        page_->redraw();
    audioPlayer->play(kRestSound);
}

RoulettePage::RoulettePage(QWidget* parent)
    : QWidget(parent), header_(new PageHeader(QStringLiteral("ルーレット画面"), this)),
      photoArea_(new platform::PhotoView(this)),
      heading_(new QLabel(QStringLiteral("写真で一言"), this)),
      startStop_(new ColorButton(QStringLiteral("スタート"), theme::kYellow, Qt::black, this)),
      pass_(new ColorButton(QStringLiteral("合格"), theme::kRed, Qt::white, this)),
      fail_(new ColorButton(QStringLiteral("残念"), theme::kBlue, Qt::white, this)) {
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    photoArea_->setPlacement(platform::PhotoView::Placement::Centered);
    photoArea_->setAccessibleName(QStringLiteral("写真"));
    heading_->setTextFormat(Qt::PlainText);
    heading_->setAlignment(Qt::AlignCenter);

    auto* side = new QVBoxLayout;
    side->setSpacing(0);
    side->addStretch(1);
    for (QWidget* item : std::initializer_list<QWidget*>{heading_, startStop_, pass_, fail_}) {
        auto* cell = new QHBoxLayout;
        cell->setContentsMargins(8, 8, 8, 8);
        cell->addWidget(item, 0, Qt::AlignHCenter);
        side->addLayout(cell);
    }
    side->addStretch(1);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(photoArea_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addLayout(side);
    row->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addWidget(header_);
    column->addLayout(row, 1);

    connect(header_, &PageHeader::backPressed, this, [this] { back(); });
    connect(startStop_, &QPushButton::clicked, this, [this] { startOrStop(); });
    connect(pass_, &QPushButton::clicked, this,
            [this] { state_->audioPlayer->play(QStringLiteral("sounds/migoto.mp3")); });
    connect(fail_, &QPushButton::clicked, this,
            [this] { state_->audioPlayer->play(QStringLiteral("sounds/zanen.mp3")); });
}

void RoulettePage::attachState(RouletteState* state) {
    state_ = state;
    redraw();
}

void RoulettePage::startOrStop() {
    if (!state_->isStopped) {
        // A stop only sets the flag; the button changes with the next step.
        state_->isStopped = true;
        return;
    }
    // A set without photos has nothing to spin over: the press changes nothing.
    if (!state_->isStartEnabled || photoCount() == 0)
        return;
    state_->isStartEnabled = false;
    state_->isStopped = false;
    state_->isPhotoShown = true;
    redraw();
    startSpin();
}

void RoulettePage::back() {
    // A spin still in its running phase is asked to stop, so that it runs out beneath the new
    // page over its slow steps instead of turning for good where nobody can reach it.
    state_->isStopped = true;
    state_->isStartEnabled = true;
    redraw();
    goBack();
}

void RoulettePage::redraw() {
    if (!state_)
        return;
    const int count = photoCount();
    const bool showing =
        state_->isPhotoShown && state_->photoIndex >= 0 && state_->photoIndex < count;
    photoArea_->setSource(showing ? photoAt(state_->photoIndex) : platform::ImageSource{});
    if (state_->isStopped) {
        startStop_->setText(QStringLiteral("スタート"));
        startStop_->setFace(theme::kYellow, Qt::black);
        startStop_->setEnabled(state_->isStartEnabled);
    } else {
        startStop_->setText(QStringLiteral("ストップ"));
        startStop_->setFace(Qt::white, Qt::black);
        startStop_->setEnabled(true);
    }
    prefetchAhead();
}

void RoulettePage::prefetchAhead() {
    QList<platform::ImageSource> upcoming;
    const int count = photoCount();
    if (isVisible() && count > 0 && state_) {
        const int ahead = std::min(kPrefetchAhead, count);
        for (int i = 0; i < ahead; ++i)
            upcoming.append(photoAt((state_->photoIndex + i) % count));
    }
    // A hidden page asks for nothing: its list is given up.
    platform::ImagePipeline::instance().prefetch(
        this, upcoming, photoArea_->size() * devicePixelRatioF(), kDueSoon);
}

void RoulettePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    prefetchAhead();
}

void RoulettePage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    prefetchAhead();
}

void RoulettePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const double w = width();
    const double h = height();
    const int margin = px(w / 100);
    layout()->setContentsMargins(margin, margin, margin, margin);
    header_->setSizes(24, w / 30);
    const int below = height() - 2 * margin - header_->sizeHint().height();
    photoArea_->setFixedSize(px(w * 0.7), std::max(0, std::min(px(h * 0.8), below)));
    heading_->setFont(theme::font(w / 30, 900));
    for (ColorButton* b : {startStop_, pass_, fail_}) {
        b->setFixedSize(px(w / 5), px(w / 15));
        b->setFont(theme::font(w / 30));
    }
    layout()->invalidate();
    prefetchAhead();
}

} // namespace app
