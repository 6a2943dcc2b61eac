// Shrinking decoded photos on the worker that decoded them: a whole-factor block reduction that
// can take the rows as a decoder hands them over, and an area-averaging shrink to the exact size.
// Qt's own smooth scaling hands a large image to the global thread pool in pieces, where the UI
// thread's drawing then waits its turn behind the workers' photos.
#pragma once

#include <QImage>
#include <QSize>
#include <vector>

namespace platform {

// Sums of k × k blocks of source pixels, one band of k rows at a time: an image reduced by the
// whole factor k while it is read, a row at a time, from the top.
class BlockReducer {
public:
    // How the rows' 0xAARRGGBB pixels are: opaque, with a straight alpha, or premultiplied.
    enum class Pixels { Opaque, Straight, Premultiplied };

    BlockReducer(int width, int height, int k, Pixels pixels);

    // False when the reduced image could not be allocated.
    bool ok() const { return !image_.isNull(); }
    void add(const quint32* row);
    // The reduced image (RGB32 for opaque pixels, else ARGB32_Premultiplied), once every row
    // was added.
    QImage take() { return std::move(image_); }

private:
    template <Pixels kPixels> void addRow(const quint32* row);
    void flush();

    const int width_;
    const int height_;
    const int k_;
    const Pixels pixels_;
    const int out_;
    QImage image_;
    std::vector<quint32> sums_; // per output column: alpha, red, green, blue
    int band_ = 0;
    int rowsInBand_ = 0;
    int row_ = 0;
};

// The whole factor, at most 128, that keeps an image of size at least as large as shown.
int wholeFactor(QSize size, QSize shown);

// image shrunk to size (no larger than its own, the aspect as the caller wants it), each pixel
// the average of the source pixels it covers. RGB32 for an opaque image, else
// ARGB32_Premultiplied. Runs on the calling thread alone.
QImage shrinkTo(const QImage& image, QSize size);

} // namespace platform
