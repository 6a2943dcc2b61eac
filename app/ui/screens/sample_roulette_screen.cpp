/*
 * Sets up the roulette page for the built-in sample photos. A state object built from one fixed
 * timing spins over kSamplePhotoCount photos. The screen serves each index from samplePhoto and
 * slides back to the sample slideshow when it leaves.
 */
#include "ui/screens/sample_roulette_screen.h"

#include "ui/screens/sample_slide_screen.h"
#include "util/back_animation.h"

namespace app {

namespace {
// One timing value shared by every sample roulette state. Both player ids are left as empty
// QStrings.
const RouletteTiming kSampleRouletteTiming{
    .interval = std::chrono::milliseconds(300),
    .slowSteps = 5,
    .clickAtStart = true,
    .runningPlayerId = QString(),
    .slowingPlayerId = QString(),
    .silentSlowIndex = 5,
};
}

SampleRouletteScreenState::SampleRouletteScreenState() : RouletteState(kSampleRouletteTiming) {}

QCoro::Task<> SampleRouletteScreenState::startRoulette() {
    return spin(kSamplePhotoCount);
}

SampleRouletteScreen::SampleRouletteScreen(QWidget* parent)
    : SampleRouletteScreen(new SampleRouletteScreenState, parent) {}

// Keeps a typed pointer to the same state the base receives, so startSpin can call startRoulette
// without a cast.
SampleRouletteScreen::SampleRouletteScreen(SampleRouletteScreenState* state, QWidget* parent)
    : RoulettePage(state, parent), state_(state) {
    setObjectName(QStringLiteral("SampleRouletteScreen"));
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
