/*
 * Lays out one set's photos as a grid page, with one file image source per stored path; going back
 * opens that set's slide show.
 */
#include "ui/screens/all_images_screen.h"

#include "ui/screens/slide_screen.h"
#include "util/back_animation.h"

namespace app {

namespace {
QList<platform::ImageSource> filesOf(const PhotoModel& set) {
    QList<platform::ImageSource> sources;
    for (const QString& path : set.photoPathList)
        sources.append(platform::ImageSource::file(path));
    return sources;
}
} // namespace

AllImagesScreen::AllImagesScreen(PhotoModelPtr photoModel, QWidget* parent)
    : PhotoGridPage(filesOf(*photoModel), parent), photoModel_(std::move(photoModel)) {
    setObjectName(QStringLiteral("AllImagesScreen"));
}

// Back builds a new slide screen over the same shared set.
void AllImagesScreen::goBack() {
    backAnimation(new SlideScreen(photoModel_), this);
}

} // namespace app
