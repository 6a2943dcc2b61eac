#include "ui/screens/sample_roulette_screen.h"

#include "ui/screens/sample_slide_screen.h"
#include "util/back_animation.h"

namespace app {

namespace {
const RouletteTiming kSampleRouletteTiming{
    std::chrono::milliseconds(300), 5, true, QString(), QString(), 5};
}

SampleRouletteScreenState::SampleRouletteScreenState(SampleRouletteScreen* page)
    : RouletteState(page, kSampleRouletteTiming) {}

QCoro::Task<> SampleRouletteScreenState::startRoulette() {
    return spin(kSamplePhotoCount);
}

SampleRouletteScreen::SampleRouletteScreen(QWidget* parent)
    : RoulettePage(parent), state_(new SampleRouletteScreenState(this)) {
    setObjectName(QStringLiteral("SampleRouletteScreen"));
    attachState(state_);
}

platform::ImageSource SampleRouletteScreen::photoAt(int index) const {
    return samplePhoto(index);
}

int SampleRouletteScreen::photoCount() const {
    return kSamplePhotoCount;
}

void SampleRouletteScreen::goBack() {
    backAnimation(new SampleSlideScreen, this);
}

} // namespace app
