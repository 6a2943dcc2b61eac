/*
 * Runs a timed slideshow. SlideShowState holds the index, the stop flag and an audio player, and
 * its run coroutine advances the index every five seconds. SlideShowPage redraws the photo view
 * and prefetches the photos ahead. Subclasses supply the photos, start the run and handle the
 * three ways out, each of which first sets the stop flag through stopAnd. The start button works
 * only while stopped, and run sets the flag again after the last photo's wait.
 */
#include "ui/screens/slide_show_page.h"

#include "platform/console.h"
#include "platform/photo_view.h"
#include "platform/service_registry.h"
#include "ui/page_actions.h"
#include "ui/theme.h"
#include "ui/widgets/color_button.h"
#include "ui/widgets/page_header.h"

#include <chrono>

namespace app {

namespace {
constexpr auto kSlideStep = std::chrono::microseconds(5'000'000);
const QString kCameraSound = QStringLiteral("sounds/camera.mp3");
} // namespace

SlideShowState::SlideShowState()
    : audioPlayer(platform::services().registeredAudio().createPlayer()) {}

// Example with lastIndex 2: photo 0 shows with a click, photo 1 at 5 s, photo 2 at 10 s, and at 15
// s the show resets to index 0 and stops. A lastIndex of 0 or less shows photo 0 for one step.
QCoro::Task<> SlideShowState::run(int lastIndex) {
    QPointer<SlideShowState> self(this);
    platform::Scheduler& clock = platform::services().registeredScheduler();
    photoIndex = 0;
    audioPlayer->play(kCameraSound);
    // The stop flag is read only here, before each wait.
    while (photoIndex < lastIndex && !isStopped) {
        // A false wait result or a destroyed state ends the run without resetting the index or the
        // flag.
        if (!co_await clock.wait(kSlideStep) || !self)
            co_return;
        ++photoIndex;
        audioPlayer->play(kCameraSound);
        if (page_)
            page_->redraw();
        platform::printLine(QStringLiteral("5秒後に実行される:") + QString::number(photoIndex));
    }
    // The last photo stays on show for its full 5 seconds.
    if (!co_await clock.wait(kSlideStep) || !self)
        co_return;
    photoIndex = 0;
    isStopped = true;
    if (page_)
        page_->redraw();
}

SlideShowPage::SlideShowPage(SlideShowState* state, QWidget* parent)
    : PhotoStage(QStringLiteral("スライドショー"), parent), state_(state),
      start_(new ColorButton(QStringLiteral("スライドスタート"), theme::kBlue, Qt::white, this)),
      grid_(new ColorButton(QStringLiteral("全写真を表示"), theme::kGrey, Qt::white, this)),
      roulette_(new ColorButton(QStringLiteral("ルーレット画面"), theme::kGreen, Qt::white, this)) {
    // The page owns the state through Qt parenting and gives it a back pointer, so run can ask for
    // redraws.
    state_->setParent(this);
    state_->page_ = this;
    for (ColorButton* b : {start_, grid_, roulette_})
        addSideItem(b);
    PageActions* actions = PageActions::of(this);
    actions->add(action::kMain, start_);
    actions->add(action::kAllPhotos, grid_);
    actions->add(action::kRoulette, roulette_);

    connect(header(), &PageHeader::backPressed, this, [this] { stopAnd(&SlideShowPage::goBack); });
    connect(grid_, &QPushButton::clicked, this, [this] { stopAnd(&SlideShowPage::openGrid); });
    connect(roulette_, &QPushButton::clicked, this,
            [this] { stopAnd(&SlideShowPage::openRoulette); });
    // Does nothing while a run is going. Otherwise it clears the stop flag and redraws before
    // startRun begins the run.
    connect(start_, &QPushButton::clicked, this, [this] {
        if (!state_->isStopped)
            return;
        state_->isStopped = false;
        redraw();
        startRun();
    });
}

// Setting the stop flag first clears the photo view and makes the running coroutine leave its loop
// at its next check, before the page moves away.
void SlideShowPage::stopAnd(void (SlideShowPage::*leave)()) {
    state_->isStopped = true;
    redraw();
    (this->*leave)();
}

// Shows a photo only while running with an index from 0 to photoCount() - 1; otherwise the view
// gets an empty source. For example, index 10 of 10 shows nothing.
void SlideShowPage::redraw() {
    const bool showing =
        !state_->isStopped && state_->photoIndex >= 0 && state_->photoIndex < photoCount();
    photoView()->setSource(showing ? photoAt(state_->photoIndex) : platform::ImageSource{});
    start_->setEnabled(state_->isStopped);
    if (showing)
        prefetchAhead();
}

QList<platform::ImageSource> SlideShowPage::upcomingPhotos() const {
    QList<platform::ImageSource> upcoming;
    // Four photos ahead: a large PNG or WebP takes most of a second to decode on a busy machine,
    // and the next photo is then ready however the decodes fall.
    const int next = state_->isStopped ? 0 : state_->photoIndex + 1;
    for (int i = next; i < std::min(next + 4, photoCount()); ++i)
        upcoming.append(photoAt(i));
    return upcoming;
}

// Sizes follow the given width: at w = 1000, each button is px(200) by px(66.7) with font(20).
void SlideShowPage::fitSideTo(double w) {
    for (ColorButton* b : {start_, grid_, roulette_}) {
        b->setFixedSize(theme::px(w / 5), theme::px(w / 15));
        b->setFont(theme::font(w / 50));
    }
}

} // namespace app
