// SlideScreen: the hub of a user's photo set during play: the slideshow, and the ways to the
// roulette, the grid of all photos and back to the set chooser.
#pragma once

#include "model/photo_model.h"
#include "ui/screens/slide_show_page.h"

namespace app {

class SlideScreenState : public SlideShowState {
    Q_OBJECT
public:
    SlideScreenState() = default;
    // Shows count photos of the set, one every 5 seconds; nobody waits for it.
    QCoro::Task<> startSlide(int count) { return run(count - 1); }
};

class SlideScreen : public SlideShowPage {
    Q_OBJECT
public:
    explicit SlideScreen(PhotoModelPtr photoModel, QWidget* parent = nullptr);

    const PhotoModelPtr& photoModel() const { return photoModel_; }
    SlideScreenState* state() const { return state_; }

protected:
    platform::ImageSource photoAt(int index) const override;
    int photoCount() const override;
    void startRun() override;
    void goBack() override;
    void openGrid() override;
    void openRoulette() override;

private:
    SlideScreen(PhotoModelPtr photoModel, SlideScreenState* state, QWidget* parent);

    PhotoModelPtr photoModel_;
    SlideScreenState* state_;
};

} // namespace app
