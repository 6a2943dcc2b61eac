// PhotoStage: what the slideshow and roulette pages share: the header, a photo area W × 0.7 by
// H × 0.8 (never higher than the space below the header) beside a vertically centred column of
// controls, a white background with a W/100 margin, and the decoding ahead of the photos that
// come next, given up when the page is hidden.
#pragma once

#include "platform/image_source.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace platform {
class ImagePipeline;
class PhotoView;
} // namespace platform

namespace app {

class PageHeader;

class PhotoStage : public QWidget {
    Q_OBJECT
public:
    platform::PhotoView* photoView() const { return photo_; }

protected:
    PhotoStage(const QString& title, QWidget* parent);

    PageHeader* header() const { return header_; }
    // Adds a control to the column beside the photo, with 8 logical pixels around it.
    void addSideItem(QWidget* item);

    // The photos the next steps will show, soonest first, and how many of them are due soon.
    virtual QList<platform::ImageSource> upcomingPhotos() const = 0;
    virtual int dueSoonCount() const { return 0; }
    // Sizes the side controls for the page width w.
    virtual void fitSideTo(double w) = 0;

    // Hands the pipeline the current list of photos to decode ahead (none while hidden).
    void prefetchAhead();

    void resizeEvent(QResizeEvent* event) override;
    // Sizes everything from the window's content size, W × H; the one place that does.
    void fitTo(double w, double h);
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    platform::ImagePipeline& pipeline_;
    PageHeader* header_;
    platform::PhotoView* photo_;
    QVBoxLayout* side_;
};

} // namespace app
