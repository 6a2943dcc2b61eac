/*
 * The concrete roulette over a user's set. It supplies the timing table, reads photos from the
 * set's path list, and goes back to a new SlideShow page for the same set.
 */
#include "ui/screens/roulette_screen.h"

#include "ui/screens/slide_screen.h"
#include "util/back_animation.h"

namespace app {

namespace {
// Slow step i waits i × 200 ms, so the six slow steps take 200 + 400 + … + 1200 = 4200 ms in all.
// There is no click at the start and no silent slow step.
const RouletteTiming kRouletteTiming{
    .interval = std::chrono::milliseconds(200),
    .slowSteps = 6,
    .clickAtStart = false,
    .runningPlayerId = QStringLiteral("2"),
    .slowingPlayerId = QStringLiteral("3"),
    .silentSlowIndex = -1,
};
}

// RouletteState stores the timing as a const reference; a namespace-scope constant lives as long
// as the program.
RouletteScreenState::RouletteScreenState() : RouletteState(kRouletteTiming) {}

RouletteScreen::RouletteScreen(PhotoModelPtr photoModel, QWidget* parent)
    : RouletteScreen(std::move(photoModel), new RouletteScreenState, parent) {}

RouletteScreen::RouletteScreen(PhotoModelPtr photoModel, RouletteScreenState* state,
                               QWidget* parent)
    : RoulettePage(state, parent), photoModel_(std::move(photoModel)), state_(state) {
    setObjectName(QStringLiteral("RouletteScreen"));
}

platform::ImageSource RouletteScreen::photoAt(int index) const {
    // QList::value returns an empty string for an index out of range, so photoAt never reads past
    // the list.
    return platform::ImageSource::file(photoModel_->photoPathList.value(index));
}

int RouletteScreen::photoCount() const {
    return static_cast<int>(photoModel_->photoPathList.size());
}

void RouletteScreen::goBack() {
    backAnimation(new SlideScreen(photoModel_), this);
}

} // namespace app
