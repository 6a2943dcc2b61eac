/*
 * Maps sample indices to bundled asset paths and wires the sample slideshow into the shared
 * slideshow page. Going back slides to the home screen. The grid and roulette are opened by route
 * name through the navigator found for this widget.
 */
#include "ui/screens/sample_slide_screen.h"

#include "platform/navigator.h"
#include "ui/screens/home_screen.h"
#include "util/back_animation.h"

namespace app {

// n goes into the file name unchecked: 3 gives "assets/images/3.jpg", and no range check is made
// here.
platform::ImageSource samplePhoto(int n) {
    return platform::ImageSource::asset(QStringLiteral("assets/images/") + QString::number(n) +
                                        QStringLiteral(".jpg"));
}

SampleSlideScreen::SampleSlideScreen(QWidget* parent)
    : SampleSlideScreen(new SampleSlideScreenState, parent) {}

SampleSlideScreen::SampleSlideScreen(SampleSlideScreenState* state, QWidget* parent)
    : SlideShowPage(state, parent), state_(state) {
    setObjectName(QStringLiteral("SampleSlideScreen"));
}

void SampleSlideScreen::goBack() {
    backAnimation(new HomeScreen, this);
}

// Nothing happens when no navigator is found for this widget. The roulette below follows the same
// rule.
void SampleSlideScreen::openGrid() {
    if (auto* navigator = platform::Navigator::of(this))
        navigator->pushNamed(QStringLiteral("sample_all_screen"));
}

void SampleSlideScreen::openRoulette() {
    if (auto* navigator = platform::Navigator::of(this))
        navigator->pushNamed(QStringLiteral("sample_roulette_screen"));
}

} // namespace app
