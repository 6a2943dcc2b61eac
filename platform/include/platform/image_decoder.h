// Decoding a photo at the size it is shown: pure functions the pipeline's workers call, safe on
// any thread.
#pragma once

#include "platform/image_source.h"

#include <QImage>
#include <QSize>

namespace platform {

// Photos larger than this (by the size their header claims) are refused: a decompression bomb
// must not hold a worker for seconds or ask for gigabytes.
inline constexpr qint64 kMaxSourcePixels = qint64(256) << 20;
// No decoded image (nor what a decoder needs before scaling) may be larger than this.
inline constexpr qint64 kMaxImageBytes = qint64(128) << 20;

// What a file looked like when it was read: another size or time means another photo.
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedMs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct DecodedImage {
    QImage image; // null when the file is missing or cannot be decoded
    FileStamp stamp;
};

// The size an image of imageSize is shown at inside box: aspect kept, never enlarged.
QSize fittedSize(QSize imageSize, QSize box);
// The file's stamp now (assets exist or not; they never change).
FileStamp fileStampOf(const ImageSource& source);
// Decodes source to fit inside box with its EXIF orientation applied, in the sRGB colour space
// and a format that paints without conversion. Never blocks on a FIFO or device put where a photo
// was, and refuses images beyond the limits above.
DecodedImage decodeImage(const ImageSource& source, QSize box);

} // namespace platform
