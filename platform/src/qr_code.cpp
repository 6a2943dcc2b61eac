/*
 * Turns bytes into a QR code picture: libqrencode encodes them at medium error correction, and
 * each dark module becomes one black pixel on a white ground. An encoding failure gives a null
 * image.
 */
#include "platform/qr_code.h"

#include <memory>
#include <qrencode.h>

namespace platform {

QImage qrCodeImage(const QByteArray& text) {
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return {};
    // The quiet zone is four modules on each side, so a 21-module code becomes a 29 × 29 image.
    constexpr int kQuiet = 4;
    const int width = code->width;
    QImage image(width + 2 * kQuiet, width + 2 * kQuiet, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width; ++x) {
            // The lowest bit of each byte says whether the module is dark.
            if (code->data[y * width + x] & 1)
                image.setPixel(x + kQuiet, y + kQuiet, 1);
        }
    }
    return image;
}

} // namespace platform
