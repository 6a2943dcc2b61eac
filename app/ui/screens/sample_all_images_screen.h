// SampleAllImagesScreen: the ten sample photos as a grid of 5 columns.
#pragma once

#include "ui/screens/photo_grid_page.h"

namespace app {

class SampleAllImagesScreen : public PhotoGridPage {
    Q_OBJECT
public:
    explicit SampleAllImagesScreen(QWidget* parent = nullptr);

protected:
    void goBack() override;
};

} // namespace app
