// Photo files as the editing screens take them in: dropped files and folders turned into a list
// of photos (told by their content, not their names), and moved photos found again.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// What a drop of files and folders holds.
struct PhotoScan {
    // The photos, in the order dropped; a folder's own photos in its place, in natural order.
    QStringList photos;
    // Files that are no photos (nor readable), and dropped things that are no local files.
    int skipped = 0;
};

// The image formats, as Qt's image plugins name them, that count as photos here. Formats whose
// content cannot be told from ordinary text files (XBM, XPM, TGA, the PBM family) are left out,
// so a folder's notes are never taken for photos.
const QList<QByteArray>& photoFormats();

// Whether the file at path is a photo: its content is in one of photoFormats() and its header
// gives a size. Nothing is decoded. Reads the file: call it off the UI thread.
bool isPhotoFile(const QString& path);

// Sorts file names as people count: "IMG_2" before "IMG_10", case-insensitively.
void sortNaturally(QStringList& names);

// The files a drop of paths stands for: each file itself, each folder's own files (not its
// subfolders, nor hidden files) in natural order. Reads the disk: call it off the UI thread.
QStringList expandDroppedPaths(const QStringList& paths);

// For each entry of paths: the file of the same name in folder when the entry's own file is
// missing and that one exists; otherwise an empty text. Reads the disk: off the UI thread.
QStringList movedPhotosIn(const QStringList& paths, const QString& folder);

} // namespace platform
