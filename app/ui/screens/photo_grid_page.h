// PhotoGridPage: the page of all photos of a set, shared by a user's set and the sample set: the
// header "全写真" and a grid of 5 columns of the set's photos. The two differ only in their
// photos and in where the back arrow leads.
#pragma once

#include "platform/image_source.h"

#include <QList>
#include <QWidget>

namespace app {

class PageHeader;
class PhotoGrid;

class PhotoGridPage : public QWidget {
    Q_OBJECT
public:
    PhotoGrid* grid() const { return grid_; }

protected:
    PhotoGridPage(QList<platform::ImageSource> photos, QWidget* parent);
    virtual void goBack() = 0;
    void resizeEvent(QResizeEvent* event) override;
    // Sizes everything from the window's content size, W × H; the one place that does.
    void fitTo(double w, double h);

private:
    PageHeader* header_;
    PhotoGrid* grid_;
};

} // namespace app
