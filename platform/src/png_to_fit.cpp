#include "png_to_fit.h"

#include "platform/image_decoder.h"
#include "shrink.h"

#include <QColorSpace>
#include <QSysInfo>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <vector>

#include <png.h>

namespace platform {

namespace {

void readFromDevice(png_structp png, png_bytep data, png_size_t length) {
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    if (device->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
        png_error(png, "the file ended early");
}

void quietWarning(png_structp, png_const_charp) {}

// What the decode needs that must outlive a longjmp out of libpng: owned by the caller.
struct Decode {
    QIODevice* device;
    QSize box;
    qint64 maxPixels;
    QSize shown; // the size the image is shown at
    std::optional<BlockReducer> reducer;
    std::vector<quint32> row;
    QByteArray profile;
    bool general = false; // leave it to the general decoder
    bool refused = false; // beyond the limits
};

// Everything that touches libpng, with no object here that has a destructor: libpng reports an
// error by a longjmp back to the setjmp below.
bool run(png_structp png, png_infop info, Decode& decode) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, decode.device, readFromDevice);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ||
        png_get_valid(png, info, PNG_INFO_eXIf) ||
        (!png_get_valid(png, info, PNG_INFO_sRGB) && !png_get_valid(png, info, PNG_INFO_iCCP) &&
         (png_get_valid(png, info, PNG_INFO_gAMA) || png_get_valid(png, info, PNG_INFO_cHRM)))) {
        decode.general = true;
        return false;
    }
    if (width == 0 || height == 0 || qint64(width) * qint64(height) > decode.maxPixels) {
        decode.refused = true;
        return false;
    }
    if (png_get_valid(png, info, PNG_INFO_iCCP) && !png_get_valid(png, info, PNG_INFO_sRGB)) {
        png_charp name = nullptr;
        int compression = 0;
        png_bytep data = nullptr;
        png_uint_32 length = 0;
        if (png_get_iCCP(png, info, &name, &compression, &data, &length))
            decode.profile = QByteArray(reinterpret_cast<const char*>(data), qsizetype(length));
    }
    const int type = png_get_color_type(png, info);
    png_set_expand(png); // palette and low bit depths to 8 bits, transparency to alpha
    png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png); // B, G, R, A in memory: 0xAARRGGBB read as a little-endian word
    const bool alpha =
        (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    if (!alpha)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_size_t(width) * 4) {
        decode.general = true;
        return false;
    }
    // Reduced by a whole factor while it is read; the remainder is averaged at the end.
    const QSize shown = fittedSize(QSize(int(width), int(height)), decode.box);
    decode.shown = shown;
    if (qint64(shown.width()) * shown.height() * 4 > kMaxImageBytes) {
        decode.general = true;
        return false;
    }
    const int k = wholeFactor(QSize(int(width), int(height)), shown);
    decode.reducer.emplace(int(width), int(height), k,
                           alpha ? BlockReducer::Pixels::Straight : BlockReducer::Pixels::Opaque);
    if (!decode.reducer->ok()) {
        decode.refused = true;
        return false;
    }
    decode.row.resize(width);
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, reinterpret_cast<png_bytep>(decode.row.data()), nullptr);
        decode.reducer->add(decode.row.data());
    }
    png_read_end(png, nullptr);
    return true;
}

} // namespace

bool isPng(QIODevice& device) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    return device.peek(8) == signature;
}

std::optional<QImage> decodePngToFit(QIODevice& device, QSize box, qint64 maxPixels) {
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian || box.isEmpty())
        return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quietWarning);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    Decode decode{.device = &device,
                  .box = box,
                  .maxPixels = maxPixels,
                  .shown = {},
                  .reducer = {},
                  .row = {},
                  .profile = {}};
    const bool done = run(png, info, decode);
    png_destroy_read_struct(&png, &info, nullptr);
    if (decode.refused)
        return QImage();
    if (!done)
        return std::nullopt;
    QImage image = decode.reducer->take();
    if (image.size() != decode.shown)
        image = shrinkTo(image, decode.shown);
    if (!decode.profile.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(decode.profile));
    return image;
}

} // namespace platform
