// SampleRouletteScreen: the roulette over the ten built-in sample photos.
#pragma once

#include "ui/screens/roulette_page.h"

namespace app {

class SampleRouletteScreenState : public RouletteState {
    Q_OBJECT
public:
    SampleRouletteScreenState();
    // One click at once, steps every 300 ms until "ストップ", then five slow steps after 300 ...
    // 1500 ms, the one that reaches photo 5 silent.
    QCoro::Task<> startRoulette();
};

class SampleRouletteScreen : public RoulettePage {
    Q_OBJECT
public:
    explicit SampleRouletteScreen(QWidget* parent = nullptr);
    SampleRouletteScreenState* state() const { return state_; }

protected:
    platform::ImageSource photoAt(int index) const override;
    int photoCount() const override;
    void startSpin() override { state_->startRoulette(); }
    void goBack() override;

private:
    SampleRouletteScreen(SampleRouletteScreenState* state, QWidget* parent);

    SampleRouletteScreenState* state_;
};

} // namespace app
