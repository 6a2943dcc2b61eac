// SampleSlideScreen: the slideshow of the ten built-in sample photos, the hub of the sample set.
#pragma once

#include "ui/screens/slide_show_page.h"

namespace app {

// The ten sample photos: the assets "assets/images/0.jpg" to "assets/images/9.jpg".
constexpr int kSamplePhotoCount = 10;
platform::ImageSource samplePhoto(int n);

class SampleSlideScreenState : public SlideShowState {
    Q_OBJECT
public:
    SampleSlideScreenState() = default;
    // Shows sample photos 0 to 9, one every 5 seconds.
    QCoro::Task<> startSlide() { return run(9); }
};

class SampleSlideScreen : public SlideShowPage {
    Q_OBJECT
public:
    explicit SampleSlideScreen(QWidget* parent = nullptr);
    SampleSlideScreenState* state() const { return state_; }

protected:
    platform::ImageSource photoAt(int index) const override { return samplePhoto(index); }
    int photoCount() const override { return kSamplePhotoCount; }
    void startRun() override { state_->startSlide(); }
    void goBack() override;
    void openGrid() override;
    void openRoulette() override;

private:
    SampleSlideScreen(SampleSlideScreenState* state, QWidget* parent);

    SampleSlideScreenState* state_;
};

} // namespace app
