// SlideShowPage: the slideshow hub that a user's set and the sample set share: the header, the
// photo box, the three buttons, and the run that shows the photos one every 5 seconds with a
// camera sound. The two pages differ only in where photos come from, the run's last index and
// where their buttons lead.
#pragma once

#include "platform/audio_player.h"
#include "platform/image_source.h"
#include "ui/screens/photo_stage.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

#include <qcoro/qcorotask.h>

namespace platform {
class PhotoView;
}

namespace app {

class ColorButton;
class SlideShowPage;

// The changing state of a slideshow page, made with the page, owned by it and living as long as it.
class SlideShowState : public QObject {
    Q_OBJECT
public:
    SlideShowState();

    int photoIndex = 0;
    bool isStopped = true;
    // Every sound of the page; never stopped or released before the page.
    std::shared_ptr<platform::AudioPlayer> audioPlayer;

protected:
    // The run: photo 0 at once, then every 5 seconds the next one while photoIndex < lastIndex
    // and no stop was requested; the last photo is held 5 seconds, then the page resets.
    QCoro::Task<> run(int lastIndex);

private:
    friend class SlideShowPage;
    QPointer<SlideShowPage> page_;
};

class SlideShowPage : public PhotoStage {
    Q_OBJECT
public:
    SlideShowState* slideState() const { return state_; }

    // Applies the state: the photo on show (none while stopped) and the start button's state.
    void redraw();

protected:
    // The page takes state over; its widgets start as the fresh state shows them.
    SlideShowPage(SlideShowState* state, QWidget* parent);

    virtual platform::ImageSource photoAt(int index) const = 0;
    virtual int photoCount() const = 0;
    virtual void startRun() = 0;
    virtual void goBack() = 0;
    virtual void openGrid() = 0;
    virtual void openRoulette() = 0;

    // The next two photos of the run (the first two before it starts).
    QList<platform::ImageSource> upcomingPhotos() const override;
    void fitSideTo(double w) override;

private:
    friend class SlideShowState;
    // Every way out first requests a stop of the run and redraws.
    void stopAnd(void (SlideShowPage::*leave)());

    SlideShowState* state_;
    ColorButton* start_;
    ColorButton* grid_;
    ColorButton* roulette_;
};

} // namespace app
