/*
 * Shows the built-in sample photos as a PhotoGridPage grid, passing it the whole sample list at
 * construction; going back slides to the sample slideshow.
 */
#include "ui/screens/sample_all_images_screen.h"

#include "ui/screens/sample_slide_screen.h"
#include "util/back_animation.h"

namespace app {

namespace {
// Builds one asset source per index from 0 to kSamplePhotoCount - 1, in index order.
QList<platform::ImageSource> samplePhotos() {
    QList<platform::ImageSource> sources;
    for (int n = 0; n < kSamplePhotoCount; ++n)
        sources.append(samplePhoto(n));
    return sources;
}
} // namespace

SampleAllImagesScreen::SampleAllImagesScreen(QWidget* parent)
    : PhotoGridPage(samplePhotos(), parent) {
    setObjectName(QStringLiteral("SampleAllImagesScreen"));
}

void SampleAllImagesScreen::goBack() {
    backAnimation(new SampleSlideScreen, this);
}

} // namespace app
