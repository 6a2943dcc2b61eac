// Decoding a PNG straight to the size it is shown, a band of rows at a time: PNG has no
// reduced-size decode, and a 24 MP one read whole takes 96 MB and a second pass to scale it.
#pragma once

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <optional>

namespace platform {

// Whether the device (at its start) holds a PNG; peeks without reading.
bool isPng(QIODevice& device);

// Decodes the PNG on device, from its start, to fit inside box (aspect kept, never enlarged),
// refusing images of more than maxPixels (a null image). nullopt for the PNGs this path leaves
// to the general decoder (interlaced ones, those with gamma or chromaticities but no profile,
// those with an EXIF block) and for damaged ones: the caller rewinds the device and decodes them
// the general way. The image carries the file's colour profile, if any.
std::optional<QImage> decodePngToFit(QIODevice& device, QSize box, qint64 maxPixels);

} // namespace platform
