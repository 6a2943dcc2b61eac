#include "ui/screens/roulette_page.h"

#include "platform/photo_view.h"
#include "platform/service_registry.h"
#include "ui/page_actions.h"
#include "ui/theme.h"
#include "ui/widgets/color_button.h"
#include "ui/widgets/page_header.h"

#include <QLabel>

namespace app {

namespace {
const QString kStepSound = QStringLiteral("sounds/po.mp3");
const QString kRestSound = QStringLiteral("sounds/kime.mp3");
} // namespace

RouletteState::RouletteState(const RouletteTiming& timing)
    : audioPlayer(platform::services().registeredAudio().createPlayer()), timing_(timing) {}

void RouletteState::step(int photoCount, bool slowing) {
    ++photoIndex;
    const bool silent = slowing && photoIndex == timing_.silentSlowIndex;
    if (!silent) {
        // Each step sounds on a player of its own, which nobody keeps.
        platform::services()
            .registeredAudio()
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
    platform::Scheduler& clock = platform::services().registeredScheduler();
    if (timing_.clickAtStart)
        platform::services().registeredAudio().createPlayer()->play(kStepSound);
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

RoulettePage::RoulettePage(RouletteState* state, QWidget* parent)
    : PhotoStage(QStringLiteral("ルーレット画面"), parent), state_(state),
      heading_(new QLabel(QStringLiteral("写真で一言"), this)),
      startStop_(new ColorButton(QStringLiteral("スタート"), theme::kYellow, Qt::black, this)),
      pass_(new ColorButton(QStringLiteral("合格"), theme::kRed, Qt::white, this)),
      fail_(new ColorButton(QStringLiteral("残念"), theme::kBlue, Qt::white, this)) {
    state_->setParent(this);
    state_->page_ = this;
    heading_->setTextFormat(Qt::PlainText);
    heading_->setAlignment(Qt::AlignCenter);
    for (QWidget* item : std::initializer_list<QWidget*>{heading_, startStop_, pass_, fail_})
        addSideItem(item);
    PageActions* actions = PageActions::of(this);
    actions->add(action::kMain, startStop_);
    actions->add(action::kPass, pass_);
    actions->add(action::kFail, fail_);

    connect(header(), &PageHeader::backPressed, this, [this] { back(); });
    connect(startStop_, &QPushButton::clicked, this, [this] { startOrStop(); });
    connect(pass_, &QPushButton::clicked, this,
            [this] { state_->audioPlayer->play(QStringLiteral("sounds/migoto.mp3")); });
    connect(fail_, &QPushButton::clicked, this,
            [this] { state_->audioPlayer->play(QStringLiteral("sounds/zanen.mp3")); });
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
    const int count = photoCount();
    const bool showing =
        state_->isPhotoShown && state_->photoIndex >= 0 && state_->photoIndex < count;
    photoView()->setSource(showing ? photoAt(state_->photoIndex) : platform::ImageSource{});
    if (state_->isStopped) {
        startStop_->setText(QStringLiteral("スタート"));
        startStop_->setFace(theme::kYellow, Qt::black);
        startStop_->setEnabled(state_->isStartEnabled);
    } else {
        startStop_->setText(QStringLiteral("ストップ"));
        startStop_->setFace(Qt::white, Qt::black);
        startStop_->setEnabled(true);
    }
    PageActions::of(this)->refresh();
    prefetchAhead();
}

QList<platform::ImageSource> RoulettePage::upcomingPhotos() const {
    QList<platform::ImageSource> upcoming;
    const int count = photoCount();
    if (count == 0)
        return upcoming;
    // The whole set, in the order the spin reaches it: decoding starts when the page opens, so
    // even the first spin finds its photos ready; the pipeline keeps as many as its cache holds.
    for (int i = 0; i < count; ++i)
        upcoming.append(photoAt((state_->photoIndex + i) % count));
    return upcoming;
}

void RoulettePage::fitSideTo(double w) {
    heading_->setFont(theme::font(w / 30, 900));
    for (ColorButton* b : {startStop_, pass_, fail_}) {
        b->setFixedSize(theme::px(w / 5), theme::px(w / 15));
        b->setFont(theme::font(w / 30));
    }
}

} // namespace app
