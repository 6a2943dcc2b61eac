// PhotoView: shows one photo from a file path or an asset, drawn whole, scaled down to fit and
// never enlarged, centred or at the top left; empty (or an error image) when it cannot be read.
#pragma once

#include "platform/image_pipeline.h"
#include "platform/image_source.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace platform {

class PhotoView : public QWidget {
    Q_OBJECT
public:
    enum class Placement { Centered, TopLeft };

    explicit PhotoView(QWidget* parent = nullptr);
    ~PhotoView() override;

    void setPlacement(Placement placement);
    Placement placement() const { return placement_; }
    // What the view is asked to show; it shows it as soon as it is decoded (at once when the
    // pipeline has it already). A null source empties the view.
    void setSource(const ImageSource& source);
    ImageSource source() const;
    void clear() { setSource({}); }
    // Shown instead of a photo that cannot be read (none by default: the place stays empty).
    void setErrorImage(const ImageSource& source);
    ImageSource errorImage() const { return errorSource_; }

    // Whether a decoded image (the photo or the error image) is on show.
    bool isShowingImage() const;
    bool isShowingError() const;
    // Whether a decode for the view is still on its way.
    bool isPending() const { return ticket_ != 0; }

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
    enum class Showing { Nothing, Photo, Error };

    // The decode box: the view's size in device pixels.
    QSize box() const;
    // Shows the source from the cache at once, or asks the pipeline for it.
    void refresh();
    void requestImage(const ImageSource& source, bool isError);
    void decoded(const QImage& image, bool isError);
    void showImage(const QImage& image, Showing showing);
    // Forgets the decoded image and any decode on its way.
    void release();
    void cancelRequest();
    ImagePipeline& pipeline();

    ImageSource source_;
    ImageSource errorSource_;
    Placement placement_ = Placement::Centered;
    QImage image_;
    qreal imageRatio_ = 1.0; // device pixels per logical pixel of image_
    Showing showing_ = Showing::Nothing;
    QPointer<ImagePipeline> pipeline_;
    QMetaObject::Connection sourceChanged_;
    ImagePipeline::Ticket ticket_ = 0;
};

} // namespace platform
