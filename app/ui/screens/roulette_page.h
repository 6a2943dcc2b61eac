// RoulettePage: the roulette that a user's set and the sample set share: the photo area, the
// start/stop, pass and fail buttons, and the spin, which steps through the photos in order and
// runs out over ever slower steps after "ストップ". The two pages differ in their photos and in
// the timing table below.
#pragma once

#include "platform/audio_player.h"
#include "platform/image_source.h"
#include "platform/scheduler.h"
#include "ui/screens/photo_stage.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

#include <qcoro/qcorotask.h>

class QLabel;

namespace platform {
class PhotoView;
}

namespace app {

class ColorButton;
class RoulettePage;

struct RouletteTiming {
    platform::Micros interval; // the running phase's step, and the unit of the slow-down waits
    int slowSteps;             // slow step i comes i × interval after the one before
    bool clickAtStart;         // one click the moment the spin starts
    QString runningPlayerId;   // identifier of each running step's new player
    QString slowingPlayerId;   // identifier of each slow step's new player
    int silentSlowIndex; // a slow step that brings photoIndex to this plays no click (-1: none)
};

// The changing state of a roulette page, made with the page, owned by it and never reset.
class RouletteState : public QObject {
    Q_OBJECT
public:
    explicit RouletteState(const RouletteTiming& timing);

    int photoIndex = 0;
    bool isStartEnabled = true;
    bool isPhotoShown = false;
    bool isStopped = true;
    // The page's own player: the closing, pass and fail sounds.
    std::shared_ptr<platform::AudioPlayer> audioPlayer;

protected:
    // The spin over photoCount photos; completes when the roulette has come to rest.
    QCoro::Task<> spin(int photoCount);

private:
    friend class RoulettePage;
    void step(int photoCount, bool slowing);

    const RouletteTiming& timing_;
    QPointer<RoulettePage> page_;
};

class RoulettePage : public PhotoStage {
    Q_OBJECT
public:
    RouletteState* rouletteState() const { return state_; }

    // Applies the state: the photo, and the start/stop button's text, colour and enabling.
    void redraw();

protected:
    // The page takes state over; its widgets start as the fresh state shows them.
    RoulettePage(RouletteState* state, QWidget* parent);

    virtual platform::ImageSource photoAt(int index) const = 0;
    virtual int photoCount() const = 0;
    virtual void startSpin() = 0;
    // Pushes the new slideshow page that the back arrow leads to.
    virtual void goBack() = 0;

    // The photo on show and every one after it, at the photo area's size; the first few are
    // due within moments at the running pace.
    QList<platform::ImageSource> upcomingPhotos() const override;
    int dueSoonCount() const override { return kDueSoon; }
    void fitSideTo(double w) override;

private:
    friend class RouletteState;
    static constexpr int kDueSoon = 4;

    void startOrStop();
    void back();

    RouletteState* state_;
    QLabel* heading_;
    ColorButton* startStop_;
    ColorButton* pass_;
    ColorButton* fail_;
};

} // namespace app
