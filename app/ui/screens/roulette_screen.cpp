#include "ui/screens/roulette_screen.h"

#include "ui/screens/slide_screen.h"
#include "util/back_animation.h"

namespace app {

namespace {
const RouletteTiming kRouletteTiming{
    std::chrono::milliseconds(200), 6, false, QStringLiteral("2"), QStringLiteral("3"), -1};
}

RouletteScreenState::RouletteScreenState(RouletteScreen* page)
    : RouletteState(page, kRouletteTiming) {}

RouletteScreen::RouletteScreen(PhotoModelPtr photoModel, QWidget* parent)
    : RoulettePage(parent), photoModel_(std::move(photoModel)),
      state_(new RouletteScreenState(this)) {
    setObjectName(QStringLiteral("RouletteScreen"));
    attachState(state_);
}

platform::ImageSource RouletteScreen::photoAt(int index) const {
    return platform::ImageSource::file(photoModel_->photoPathList.value(index));
}

int RouletteScreen::photoCount() const {
    return static_cast<int>(photoModel_->photoPathList.size());
}

void RouletteScreen::goBack() {
    backAnimation(new SlideScreen(photoModel_), this);
}

} // namespace app
