#include "platform/image_decoder.h"

#include "png_to_fit.h"
#include "shrink.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// Files up to this size are read into memory in one call: the JPEG decoder then reads the buffer
// directly instead of asking the file for a few kilobytes at a time.
constexpr qint64 kMaxBufferedFile = qint64(256) << 20;

// The largest size no larger than size whose 32-bit pixels fit in bytes.
QSize capToBytes(QSize size, qint64 bytes) {
    const qint64 have = qint64(size.width()) * size.height() * 4;
    if (have <= bytes)
        return size;
    const double factor = std::sqrt(double(bytes) / double(have));
    return fittedSize(size, QSize(std::max(1, int(size.width() * factor)),
                                  std::max(1, int(size.height() * factor))));
}

// image brought to target: shrunk on this thread where it is larger, as Qt would otherwise
// hand it to the global thread pool that the UI thread's drawing uses too.
QImage fitTo(QImage image, QSize target) {
    if (image.isNull() || image.size() == target)
        return image;
    if (image.width() >= target.width() && image.height() >= target.height())
        return shrinkTo(image, target);
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The size a JPEG decoder gives when it scales by 1/denominator while it decodes.
QSize dctScaled(QSize stored, int denominator) {
    return {(stored.width() + denominator - 1) / denominator,
            (stored.height() + denominator - 1) / denominator};
}

QImage readScaled(QImageReader& reader, QSize box) {
    const QSize stored = reader.size();
    if (!stored.isValid()) {
        // A format that does not tell its size before decoding: Qt's own allocation limit keeps
        // the full-size read bounded.
        QImage image = reader.read();
        if (image.isNull())
            return {};
        const QSize target = capToBytes(fittedSize(image.size(), box), kMaxImageBytes);
        return fitTo(std::move(image), target);
    }
    const qint64 pixels = qint64(stored.width()) * stored.height();
    if (pixels > kMaxSourcePixels)
        return {};
    // A decoder that cannot scale while it reads needs the whole image in memory first.
    if (!reader.supportsOption(QImageIOHandler::ScaledSize) && pixels * 4 > kMaxImageBytes)
        return {};
    // The scaled size is given in the orientation the file stores; the EXIF turn comes after.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize shown = turned ? stored.transposed() : stored;
    const QSize target = capToBytes(fittedSize(shown, box), kMaxImageBytes);
    const QSize storedTarget = turned ? target.transposed() : target;
    if (target != shown && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        if (reader.format() == "jpeg") {
            // The size the decoder reaches by itself (1/2, 1/4 or 1/8 while it decodes), so that
            // it scales no further; the rest is shrunk here.
            for (int denominator : {8, 4, 2}) {
                const QSize reached = dctScaled(stored, denominator);
                if (reached.width() >= storedTarget.width() &&
                    reached.height() >= storedTarget.height()) {
                    reader.setScaledSize(reached);
                    break;
                }
            }
        } else {
            reader.setScaledSize(storedTarget);
        }
    }
    return fitTo(reader.read(), target);
}

// A path that is no regular file (a FIFO or a device put where a photo was) is refused without
// blocking: opening or reading one could hold a worker for good.
bool openForReading(QFile& file, const ImageSource& source) {
#if defined(Q_OS_UNIX)
    if (source.kind == ImageSource::Kind::File) {
        const int fd =
            ::open(QFile::encodeName(source.name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return false;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    }
#endif
    return file.open(QIODevice::ReadOnly);
}

} // namespace

QSize fittedSize(QSize imageSize, QSize box) {
    if (imageSize.isEmpty() || box.isEmpty())
        return {};
    if (imageSize.width() <= box.width() && imageSize.height() <= box.height())
        return imageSize;
    return imageSize.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

FileStamp fileStampOf(const ImageSource& source) {
    if (source.kind == ImageSource::Kind::Asset)
        return {.exists = QFile::exists(source.openPath())};
    const QFileInfo info(source.name);
    if (source.name.isEmpty() || !info.isFile())
        return {};
    return {
        .exists = true, .size = info.size(), .modifiedMs = info.lastModified().toMSecsSinceEpoch()};
}

DecodedImage decodeImage(const ImageSource& source, QSize box) {
    DecodedImage out;
    if (source.isNull() || box.isEmpty())
        return out;
    out.stamp = fileStampOf(source);
    if (!out.stamp.exists)
        return out;
    QFile file(source.openPath());
    if (!openForReading(file, source))
        return out;
    QImage image;
    if (isPng(file)) {
        // Read as it is decoded: the file is never held whole, nor the image at full size.
        if (auto fitted = decodePngToFit(file, box, kMaxSourcePixels)) {
            if (fitted->isNull())
                return out;
            image = std::move(*fitted);
        } else if (!file.seek(0)) {
            return out;
        }
    }
    QByteArray bytes;
    QBuffer buffer;
    QIODevice* device = &file;
    if (image.isNull() && file.size() <= kMaxBufferedFile) {
        bytes = file.readAll();
        buffer.setBuffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        device = &buffer;
    }
    if (image.isNull()) {
        QImageReader reader(device);
        reader.setAutoTransform(true);
        image = readScaled(reader, box);
        if (image.isNull())
            return out;
    }
    // Phones tag their photos with wider colour spaces; the screen is taken to be sRGB.
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    // Formats that paint without a conversion on every paint.
    const QImage::Format paintable =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != paintable)
        image.convertTo(paintable);
    out.image = std::move(image);
    return out;
}

} // namespace platform
