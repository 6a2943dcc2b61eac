/*
 * Builds a folder of image files, one per awkward case a photo loader can meet. For each case it
 * returns the name, the path, whether the file should decode, the size it should show and, where
 * the case cannot be set up, why it is skipped. JPEGs come from libjpeg directly so that CMYK,
 * progressive scans and an EXIF segment can be chosen. Ordinary PNGs come from Qt's writer, and
 * the oversized PNG is assembled chunk by chunk with its own CRC. Some cases are paths rather than
 * image data: a missing file, a folder, a file without read permission and, on Unix, a FIFO.
 */
#include "bad_images.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace testing {

namespace {

// One pixel of a test photo: red, green, blue.
using Paint = std::function<std::array<uchar, 3>(int x, int y)>;

// Values wrap modulo 256 through uchar; x=70 gives red 280, stored as 24. Blue stays within
// 128..191.
std::array<uchar, 3> gradient(int x, int y) {
    return {uchar(x * 4), uchar(y * 5), uchar(128 + (x ^ y) % 64)};
}

struct JpegOptions {
    bool progressive = false;
    bool cmyk = false;
    QByteArray exif; // the body of an APP1 segment, written after the JFIF header
};

// libjpeg straight, for what Qt cannot write: CMYK, and an EXIF segment.
QByteArray encodeJpeg(QSize size, const Paint& paint, const JpegOptions& options = {}) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // libjpeg's standard error manager ends the process on a fatal error rather than returning, so
    // this helper has no failure result.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    // With a null buffer, jpeg_mem_dest allocates the output with malloc and sets length when
    // compression finishes, hence the std::free after copying.
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = JDIMENSION(size.width());
    cinfo.image_height = JDIMENSION(size.height());
    // The component count and colour space must be set before jpeg_set_defaults, which chooses its
    // defaults from in_color_space.
    cinfo.input_components = options.cmyk ? 4 : 3;
    cinfo.in_color_space = options.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (options.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // A marker must be written after jpeg_start_compress and before the first scanline; it lands
    // after the JFIF header libjpeg writes itself.
    if (!options.exif.isEmpty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1,
                          reinterpret_cast<const JOCTET*>(options.exif.constData()),
                          unsigned(options.exif.size()));
    // One row buffer is reused for every scanline; it holds 3 or 4 samples per pixel.
    std::vector<JSAMPLE> row(std::size_t(size.width()) * cinfo.input_components);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < size.width(); ++x) {
            const auto [r, g, b] = paint(x, y);
            JSAMPLE* px = &row[std::size_t(x) * cinfo.input_components];
            if (options.cmyk) {
                // Adobe's inverted CMYK, as Photoshop writes it.
                const uchar k = std::max({r, g, b});
                // For r,g,b = 200,100,50: k=200, and the stored samples are 255, 128, 64, 200. The
                // k test avoids dividing by zero for black.
                px[0] = uchar(k ? 255 - (k - r) * 255 / k : 255);
                px[1] = uchar(k ? 255 - (k - g) * 255 / k : 255);
                px[2] = uchar(k ? 255 - (k - b) * 255 / k : 255);
                px[3] = k;
            } else {
                px[0] = r;
                px[1] = g;
                px[2] = b;
            }
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The bytes are copied into Qt ownership before the libjpeg buffer is freed.
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(length));
    std::free(buffer);
    return bytes;
}

// An EXIF block holding only the orientation tag (little-endian TIFF, one IFD entry).
QByteArray exifOrientation(quint16 orientation) {
    // The explicit length keeps the two NUL bytes at which the C string would otherwise end.
    QByteArray exif("Exif\0\0", 6);
    const uchar tiff[] = {'I',
                          'I',
                          42,
                          0,
                          8,
                          0,
                          0,
                          0, // header, IFD0 at offset 8
                          1,
                          0, // one entry
                          0x12,
                          0x01,
                          3,
                          0,
                          1,
                          0,
                          0,
                          0, // Orientation, SHORT, count 1
                          uchar(orientation & 0xff),
                          uchar(orientation >> 8),
                          0,
                          0, // its value
                          0,
                          0,
                          0,
                          0}; // no next IFD
    exif.append(reinterpret_cast<const char*>(tiff), sizeof(tiff));
    return exif;
}

// Bitwise CRC-32 as PNG chunks carry it: start from all ones, invert at the end. 0u - (crc & 1u)
// is all ones when the low bit is set, which selects the polynomial without a branch.
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Chunk layout: big-endian length of the data alone, then type, then data, then a CRC over type
// and data but not over the length.
QByteArray pngChunk(const char* type, const QByteArray& data) {
    QByteArray body(type, 4);
    body.append(data);
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    chunk.append(body);
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(body), crc.data());
    chunk.append(crc);
    return chunk;
}

// A PNG whose header claims side × side RGBA pixels (gigabytes once decoded) while the file
// holds a few kilobytes: the compressed zeros of its first rows.
QByteArray decompressionBomb(quint32 side) {
    // The IHDR bytes for compression, filter and interlace stay zero.
    QByteArray header(13, '\0');
    qToBigEndian(side, header.data());
    qToBigEndian(side, header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 6; // RGBA
    // Eight rows, each a filter byte plus side*4 sample bytes; for side 30000 that is 120001*8 =
    // 960008 zero bytes.
    const QByteArray rows(qsizetype(side * 4 + 1) * 8, '\0');
    const QByteArray zlib = qCompress(rows, 9).mid(4); // qCompress puts the length first
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlib) +
           pngChunk("IEND", {});
}

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage painted(QSize size, QImage::Format format, const Paint& paint) {
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const auto [r, g, b] = paint(x, y);
            image.setPixelColor(x, y, QColor(r, g, b));
        }
    return image;
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

QList<BadImage> makeBadImages(const QDir& dir) {
    QList<BadImage> cases;
    const QSize size(64, 48);
    // Appends a case and returns its path so the file can be written right after. shown stays an
    // empty size for cases that should not decode, and skipReason starts empty. cases.last() below
    // relies on the latest add.
    auto add = [&](const QString& name, const QString& file, bool decodable, QSize shown = {}) {
        cases.append({name, dir.filePath(file), decodable, shown, {}});
        return cases.last().path;
    };

    const QByteArray photo = encodeJpeg(size, [](int x, int y) {
        // Noise keeps the scan long enough to cut it in the middle.
        const auto [r, g, b] = gradient(x, y);
        // n stays within 0..30; for x=1, y=0 it is 7919 % 31 = 14.
        const uchar n = uchar((x * 7919 + y * 104729) % 31);
        return std::array<uchar, 3>{uchar(r ^ n), uchar(g ^ n), b};
    });
    write(add("empty", "empty.jpg", false), {});
    // Only the first 100 bytes of the full photo are kept.
    write(add("truncated_header", "truncated_header.jpg", false), photo.left(100));
    // libjpeg shows what arrived and greys the rest, as browsers do.
    write(add("truncated_scan", "truncated_scan.jpg", true, size),
          photo.left(photo.size() * 2 / 3));
    // PNG content under a .jpg name is expected to decode by content, not by extension.
    write(add("png_named_jpg", "png_named_jpg.jpg", true, size),
          pngOf(painted(size, QImage::Format_RGB32, gradient)));
    write(add("text_named_jpg", "text_named_jpg.jpg", false), "This is not a photo.\n");
    // JpegOptions is filled by aggregate order (progressive, cmyk, exif), so reordering its fields
    // changes these cases.
    write(add("progressive", "progressive.jpg", true, size),
          encodeJpeg(size, gradient, {true, false, {}}));
    write(add("cmyk", "cmyk.jpg", true, size), encodeJpeg(size, gradient, {false, true, {}}));
    // The stored image is 80×40, red on the left and blue on the right. EXIF orientation 6 means a
    // 90° clockwise turn for display, giving 40×80 with red on top.
    write(add("exif_rotated", "exif_rotated.jpg", true, QSize(40, 80)),
          encodeJpeg(QSize(80, 40),
                     [](int x, int) {
                         return x < 40 ? std::array<uchar, 3>{230, 20, 20}
                                       : std::array<uchar, 3>{20, 20, 230};
                     },
                     {false, false, exifOrientation(6)}));
    write(add("png_16bit", "png_16bit.png", true, size),
          pngOf(painted(size, QImage::Format_RGBA64, gradient)));
    // The header promises 30000 × 30000 × 4 = 3.6 billion bytes of pixels.
    write(add("decompression_bomb", "decompression_bomb.png", false), decompressionBomb(30000));
    // No file is written, so the path does not exist.
    add("missing", "missing.jpg", false);
    // A directory carries the image name, so the path exists but is not a file.
    dir.mkdir(QStringLiteral("folder.jpg"));
    add("folder_named_jpg", "folder.jpg", false);

    const QString unreadable = add("unreadable", "unreadable.jpg", false);
    write(unreadable, photo);
    // An empty permission set removes read access for everyone, including the owner.
    QFile::setPermissions(unreadable, QFileDevice::Permissions());
#if defined(Q_OS_UNIX)
    // cases.last() is still the unreadable case here, because the fifo case is added only after
    // this check.
    if (geteuid() == 0)
        cases.last().skipReason = QStringLiteral(
            "running as root: file permissions do not stop reads (folder and FIFO cases "
            "stand in for an unreadable path)");
    // Under POSIX, opening a FIFO for reading blocks until a writer appears. This case exposes a
    // loader that would wait on it.
    const QString fifo = add("fifo", "fifo.jpg", false);
    if (mkfifo(QFile::encodeName(fifo).constData(), 0644) != 0)
        cases.last().skipReason = QStringLiteral("mkfifo failed");
#endif
    return cases;
}

} // namespace testing
