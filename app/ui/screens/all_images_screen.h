// AllImagesScreen: every photo of one set at once, as a grid of 5 columns.
#pragma once

#include "model/photo_model.h"
#include "ui/screens/photo_grid_page.h"

namespace app {

class AllImagesScreen : public PhotoGridPage {
    Q_OBJECT
public:
    explicit AllImagesScreen(PhotoModelPtr photoModel, QWidget* parent = nullptr);
    const PhotoModelPtr& photoModel() const { return photoModel_; }

protected:
    void goBack() override;

private:
    PhotoModelPtr photoModel_;
};

} // namespace app
