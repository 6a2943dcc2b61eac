/*
 * Shows one photo set as a slide show. SlideShowState::run moves photoIndex on every five seconds,
 * plays a camera sound and asks the page to redraw, until the last index has had its time or the
 * stop flag is set. The page reads that state in redraw to choose the photo and to enable the
 * start button, and it prefetches the coming photos on show, hide, resize and each redraw that
 * shows a photo. Each of the three ways off the page sets the stop flag first. Nothing is shown
 * until attachState has given the page a state.
 */
#include "ui/widgets/slide_show_page.h"

#include "platform/console.h"
#include "platform/image_pipeline.h"
#include "platform/photo_view.h"
#include "platform/service_registry.h"
#include "ui/theme.h"
#include "ui/widgets/color_button.h"
#include "ui/widgets/page_header.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>

namespace app {

namespace {
// With lastIndex 2, photos 0, 1 and 2 each stay for five seconds, fifteen seconds in all, with
// three camera sounds.
constexpr auto kSlideStep = std::chrono::microseconds(5'000'000);
const QString kCameraSound = QStringLiteral("sounds/camera.mp3");
// Rounds to the nearest whole pixel and clamps at zero: 66.67 gives 67, and a negative size gives
// 0.
int px(double v) {
    return std::max(0, static_cast<int>(std::lround(v)));
}
} // namespace

SlideShowState::SlideShowState(SlideShowPage* page)
    : QObject(page), audioPlayer(platform::services().audioOrSilent().createPlayer()), page_(page) {
}

QCoro::Task<> SlideShowState::run(int lastIndex) {
    // The state may be destroyed while run waits, so self is checked after every wait before any
    // member is used.
    QPointer<SlideShowState> self(this);
    platform::Scheduler& clock = platform::services().schedulerOrDefault();
    photoIndex = 0;
    audioPlayer->play(kCameraSound);
    // The stop flag is read only here, before each wait.
    while (photoIndex < lastIndex && !isStopped) {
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
    // Back to the first photo and stopped, so the redraw enables the start button again.
    photoIndex = 0;
    isStopped = true;
    if (page_)
        page_->redraw();
}

SlideShowPage::SlideShowPage(QWidget* parent)
    : QWidget(parent), header_(new PageHeader(QStringLiteral("スライドショー"), this)),
      photoBox_(new platform::PhotoView(this)),
      start_(new ColorButton(QStringLiteral("スライドスタート"), theme::kBlue, Qt::white, this)),
      grid_(new ColorButton(QStringLiteral("全写真を表示"), theme::kGrey, Qt::white, this)),
      roulette_(new ColorButton(QStringLiteral("ルーレット画面"), theme::kGreen, Qt::white, this)),
      buttonColumn_(new QWidget(this)) {
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    photoBox_->setPlacement(platform::PhotoView::Placement::Centered);
    photoBox_->setAccessibleName(QStringLiteral("写真"));

    auto* buttons = new QVBoxLayout(buttonColumn_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    // Equal stretches above and below keep the buttons centred vertically.
    buttons->addStretch(1);
    for (ColorButton* b : {start_, grid_, roulette_}) {
        auto* cell = new QHBoxLayout;
        cell->setContentsMargins(8, 8, 8, 8);
        cell->addWidget(b);
        buttons->addLayout(cell);
    }
    buttons->addStretch(1);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(photoBox_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(buttonColumn_);
    row->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addWidget(header_);
    column->addLayout(row, 1);

    connect(header_, &PageHeader::backPressed, this, [this] { stopAnd(&SlideShowPage::goBack); });
    connect(grid_, &QPushButton::clicked, this, [this] { stopAnd(&SlideShowPage::openGrid); });
    connect(roulette_, &QPushButton::clicked, this,
            [this] { stopAnd(&SlideShowPage::openRoulette); });
    // The flag is cleared before the redraw, so the start button is disabled and later presses
    // return at the check.
    connect(start_, &QPushButton::clicked, this, [this] {
        if (!state_ || !state_->isStopped)
            return;
        state_->isStopped = false;
        redraw();
        startRun();
    });
}

void SlideShowPage::attachState(SlideShowState* state) {
    state_ = state;
    redraw();
}

void SlideShowPage::stopAnd(void (SlideShowPage::*leave)()) {
    state_->isStopped = true;
    redraw();
    (this->*leave)();
}

void SlideShowPage::redraw() {
    if (!state_)
        return;
    // A photo shows only while running with an index inside the set: with 3 photos, index 3 shows
    // nothing, and the empty source clears the box.
    const bool showing =
        !state_->isStopped && state_->photoIndex >= 0 && state_->photoIndex < photoCount();
    photoBox_->setSource(showing ? photoAt(state_->photoIndex) : platform::ImageSource{});
    start_->setEnabled(state_->isStopped);
    if (showing)
        prefetchAhead();
}

void SlideShowPage::prefetchAhead() {
    QList<platform::ImageSource> upcoming;
    if (isVisible() && state_) {
        // While stopped, the first photo is fetched, ready for a start. Otherwise up to two photos
        // after the shown one are fetched: at index 4 of 6, only 5.
        const int next = state_->isStopped ? 0 : state_->photoIndex + 1;
        for (int i = next; i < std::min(next + 2, photoCount()); ++i)
            upcoming.append(photoAt(i));
    }
    // A hidden page asks for nothing: its list is given up.
    platform::ImagePipeline::instance().prefetch(this, upcoming,
                                                 photoBox_->size() * devicePixelRatioF());
}

void SlideShowPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    prefetchAhead();
}

void SlideShowPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    prefetchAhead();
}

void SlideShowPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const double w = width();
    const double h = height();
    const int margin = px(w / 100);
    layout()->setContentsMargins(margin, margin, margin, margin);
    // This is set before sizeHint is read below, so the space under the header uses the header's
    // new height.
    header_->setSizes(24, w / 30);
    // The box never grows beyond the space below the header.
    const int below = height() - 2 * margin - header_->sizeHint().height();
    // With W 1000 and H 700: margin 10, box 700 wide, buttons 200×67 with font 20.
    photoBox_->setFixedSize(px(w * 0.7), std::max(0, std::min(px(h * 0.8), below)));
    for (ColorButton* b : {start_, grid_, roulette_}) {
        b->setFixedSize(px(w / 5), px(w / 15));
        b->setFont(theme::font(w / 50));
    }
    // Prefetches again because the target size has changed.
    layout()->invalidate();
    prefetchAhead();
}

} // namespace app
