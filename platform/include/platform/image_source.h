// Where a photo comes from: a file on disk (absolute path) or an asset that ships with the app.
#pragma once

#include <QHashFunctions>
#include <QString>

namespace platform {

struct ImageSource {
    enum class Kind { None, File, Asset };
    Kind kind = Kind::None;
    QString name; // the absolute path, or the asset name such as "assets/images/0.jpg"

    static ImageSource file(const QString& path) { return {Kind::File, path}; }
    static ImageSource asset(const QString& assetName) { return {Kind::Asset, assetName}; }

    bool isNull() const { return kind == Kind::None; }
    // What QFile/QImageReader open: the path itself, or ":/" + the asset name.
    QString openPath() const { return kind == Kind::Asset ? QStringLiteral(":/") + name : name; }
    friend bool operator==(const ImageSource&, const ImageSource&) = default;
};

inline size_t qHash(const ImageSource& s, size_t seed = 0) {
    return qHashMulti(seed, static_cast<int>(s.kind), s.name);
}

} // namespace platform
