// PhotoView: shows one photo from a file path or an asset, drawn whole, scaled down to fit and
// never enlarged, centred or at the top left; empty (or an error image) when it cannot be read.
#pragma once

#include "platform/image_pipeline.h"
#include "platform/image_slot.h"
#include "platform/image_source.h"

#include <QWidget>

namespace platform {

class PhotoView : public QWidget {
    Q_OBJECT
public:
    using Placement = ImageSlot::Placement;

    explicit PhotoView(ImagePipeline& pipeline, QWidget* parent = nullptr);

    void setPlacement(Placement placement);
    Placement placement() const { return placement_; }
    // What the view is asked to show; it shows it as soon as it is decoded (at once when the
    // pipeline has it already). A null source empties the view.
    void setSource(const ImageSource& source);
    ImageSource source() const { return slot_.source(); }
    void clear() { setSource({}); }
    // Shown instead of a photo that cannot be read (none by default: the place stays empty).
    void setErrorImage(const ImageSource& source);
    ImageSource errorImage() const { return slot_.errorImage(); }
    // Assistive technology hears the photo's file name, and this name while no photo is set.
    void setEmptyName(const QString& name);

    // Whether a decoded image (the photo or the error image) is on show.
    bool isShowingImage() const { return slot_.isShowingImage(); }
    bool isShowingError() const { return slot_.isShowingError(); }
    // Whether a decode for the view is still on its way.
    bool isPending() const { return slot_.isPending(); }

signals:
    // The photo (or the error image) is on screen.
    void imageShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A hidden view drops its decoded image; it decodes again when it is shown.
    void hideEvent(QHideEvent* event) override;

private:
    void showSource();

    ImageSlot slot_;
    Placement placement_ = Placement::Centered;
    QString emptyName_;
};

} // namespace platform
