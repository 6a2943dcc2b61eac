/*
 * Plays one user photo set. Photos come from the model's path list as file sources, and the
 * slideshow runs over every path. The grid and roulette screens are pushed as new instances
 * sharing the same model pointer, and going back slides to the photo list.
 */
#include "ui/screens/slide_screen.h"

#include "platform/navigator.h"
#include "ui/screens/all_images_screen.h"
#include "ui/screens/photo_list_screen.h"
#include "ui/screens/roulette_screen.h"
#include "util/back_animation.h"

namespace app {

SlideScreen::SlideScreen(PhotoModelPtr photoModel, QWidget* parent)
    : SlideScreen(std::move(photoModel), new SlideScreenState, parent) {}

SlideScreen::SlideScreen(PhotoModelPtr photoModel, SlideScreenState* state, QWidget* parent)
    : SlideShowPage(state, parent), photoModel_(std::move(photoModel)), state_(state) {
    setObjectName(QStringLiteral("SlideScreen"));
}

platform::ImageSource SlideScreen::photoAt(int index) const {
    // QList::value returns an empty string for an index outside the list, so such an index yields
    // an empty file path, not a crash.
    return platform::ImageSource::file(photoModel_->photoPathList.value(index));
}

int SlideScreen::photoCount() const {
    return static_cast<int>(photoModel_->photoPathList.size());
}

void SlideScreen::startRun() {
    // Passes the path count; the state runs to index count - 1.
    state_->startSlide(photoCount());
}

void SlideScreen::goBack() {
    backAnimation(new PhotoListScreen, this);
}

void SlideScreen::openGrid() {
    if (auto* navigator = platform::Navigator::of(this))
        navigator->push(new AllImagesScreen(photoModel_));
}

void SlideScreen::openRoulette() {
    if (auto* navigator = platform::Navigator::of(this))
        navigator->push(new RouletteScreen(photoModel_));
}

} // namespace app
