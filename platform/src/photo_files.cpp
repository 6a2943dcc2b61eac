#include "platform/photo_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <algorithm>

namespace platform {

const QList<QByteArray>& photoFormats() {
    static const QList<QByteArray> formats{"jpeg", "png",  "webp", "gif",  "bmp",
                                           "tiff", "heic", "heif", "avif", "jp2"};
    return formats;
}

bool isPhotoFile(const QString& path) {
    // Only regular files: a FIFO or a device put among the photos would block the read.
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray format = QImageReader::imageFormat(&file);
    if (!photoFormats().contains(format))
        return false;
    file.seek(0);
    QImageReader reader(&file, format);
    if (!reader.canRead())
        return false;
    // A header that gives no size is a file cut short or damaged where it matters.
    if (reader.supportsOption(QImageIOHandler::Size)) {
        const QSize size = reader.size();
        return size.isValid() && !size.isEmpty();
    }
    return true;
}

namespace {

// Compares two names as people count: runs of digits by their value, the rest letter by letter
// without regard to case. The system's collation is not asked: it ignores numbers in some
// locales (the C locale among them) and differs from system to system.
int compareNaturally(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype endA = i;
            while (endA < a.size() && a.at(endA).isDigit())
                ++endA;
            qsizetype endB = j;
            while (endB < b.size() && b.at(endB).isDigit())
                ++endB;
            // Leading zeros count for nothing; then the longer number is the larger.
            qsizetype startA = i;
            while (startA + 1 < endA && a.at(startA).digitValue() == 0)
                ++startA;
            qsizetype startB = j;
            while (startB + 1 < endB && b.at(startB).digitValue() == 0)
                ++startB;
            const qsizetype lengthA = endA - startA;
            const qsizetype lengthB = endB - startB;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            for (qsizetype k = 0; k < lengthA; ++k) {
                const int da = a.at(startA + k).digitValue();
                const int db = b.at(startB + k).digitValue();
                if (da != db)
                    return da < db ? -1 : 1;
            }
            i = endA;
            j = endB;
            continue;
        }
        const char16_t ca = a.at(i).toCaseFolded().unicode();
        const char16_t cb = b.at(j).toCaseFolded().unicode();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return 0;
}

} // namespace

void sortNaturally(QStringList& names) {
    // Names equal but for case or leading zeros ("a.jpg", "A.jpg") keep one order from run to
    // run.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = compareNaturally(a, b);
        return order != 0 ? order < 0 : a < b;
    });
}

QStringList expandDroppedPaths(const QStringList& paths) {
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.isDir()) {
            files.append(path);
            continue;
        }
        const QDir folder(path);
        QStringList names = folder.entryList(QDir::Files);
        sortNaturally(names);
        for (const QString& name : std::as_const(names))
            files.append(folder.filePath(name));
    }
    return files;
}

QStringList movedPhotosIn(const QStringList& paths, const QString& folder) {
    const QDir dir(folder);
    QHash<QString, QString> answers;
    QStringList found;
    found.reserve(paths.size());
    for (const QString& path : paths) {
        auto known = answers.constFind(path);
        if (known == answers.cend()) {
            QString moved;
            const QString name = QFileInfo(path).fileName();
            if (!name.isEmpty() && !QFileInfo(path).isFile()) {
                const QString candidate = dir.filePath(name);
                if (QFileInfo(candidate).isFile())
                    moved = candidate;
            }
            known = answers.insert(path, moved);
        }
        found.append(*known);
    }
    return found;
}

} // namespace platform
