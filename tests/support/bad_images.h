// BadImages: a corpus of awkward image files made on the spot (a few kilobytes in all): empty,
// cut short, misnamed, in unusual encodings, turned by their EXIF tag, a decompression bomb, and
// paths that are no readable file at all.
#pragma once

#include <QDir>
#include <QList>
#include <QSize>
#include <QString>

namespace testing {

struct BadImage {
    QString name; // the case, also the file's base name
    QString path;
    // Whether a view should show a photo for it (else: an empty place, or the error image).
    bool decodable = false;
    // The size the photo is shown at when nothing scales it (decodable cases only).
    QSize shownSize;
    // A reason the case cannot be made here (then it is left out of the views' sets).
    QString skipReason;
};

// Makes every case inside dir. The photo of "exif_rotated" is stored 80 × 40 and tagged to be
// turned a quarter clockwise: shown upright it is 40 × 80, red above and blue below.
QList<BadImage> makeBadImages(const QDir& dir);

} // namespace testing
