// RouletteScreen: the roulette over a user's photo set, the game itself.
#pragma once

#include "model/photo_model.h"
#include "ui/screens/roulette_page.h"

namespace app {

class RouletteScreenState : public RouletteState {
    Q_OBJECT
public:
    RouletteScreenState();
    // Steps every 200 ms until "ストップ", then six slow steps after 200, 400, ... 1200 ms.
    QCoro::Task<> startRoulette(int photoCount) { return spin(photoCount); }
};

class RouletteScreen : public RoulettePage {
    Q_OBJECT
public:
    explicit RouletteScreen(PhotoModelPtr photoModel, QWidget* parent = nullptr);

    const PhotoModelPtr& photoModel() const { return photoModel_; }
    RouletteScreenState* state() const { return state_; }

protected:
    platform::ImageSource photoAt(int index) const override;
    int photoCount() const override;
    void startSpin() override { state_->startRoulette(photoCount()); }
    void goBack() override;

private:
    RouletteScreen(PhotoModelPtr photoModel, RouletteScreenState* state, QWidget* parent);

    PhotoModelPtr photoModel_;
    RouletteScreenState* state_;
};

} // namespace app
