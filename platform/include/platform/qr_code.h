// QR codes for the phone remote's address, drawn with libqrencode.
#pragma once

#include <QByteArray>
#include <QImage>

namespace platform {

// The QR code of text at error-correction level M: black modules on white, one pixel a module,
// with the four-module quiet zone around it. A null image when the text does not fit.
QImage qrCodeImage(const QByteArray& text);

} // namespace platform
