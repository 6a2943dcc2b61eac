// PhotoModel: one photo set, a title and the ordered absolute paths of its image files.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

class PhotoModel {
public:
    PhotoModel(QString title, QStringList photoPathList)
        : title(std::move(title)), photoPathList(std::move(photoPathList)) {}

    // Builds a record from a decoded JSON object. "title" must be a string and "photoPathList"
    // an array; otherwise (missing, null or another type) it throws std::invalid_argument and no
    // record is made. Other members are ignored. The array's elements are not examined: an
    // element that is not a string (only possible in data edited outside the app) is kept as
    // opaque text (see isPathText) so that it is written back unchanged.
    static std::shared_ptr<PhotoModel> fromJson(const nlohmann::ordered_json& json);

    // {"title": title, "photoPathList": [paths...]}, members in that order.
    nlohmann::ordered_json toJson() const;

    // Whether an entry of photoPathList is a real path text. A non-text JSON element (and a text
    // that itself begins with NUL) is held as a NUL character followed by the element's JSON
    // text: no file system allows NUL in a path, so every screen treats it as a file that does
    // not exist (the error image in the editing grids, an empty place during play,
    // "が存在しません" in the set chooser).
    static bool isPathText(const QString& entry);
    // An entry as the user is shown it: a path as itself, a kept non-text element as the JSON
    // text it was stored as.
    static QString displayText(const QString& entry);

    QString title;
    QStringList photoPathList;
};

using PhotoModelPtr = std::shared_ptr<PhotoModel>;
using PhotoModelList = std::vector<PhotoModelPtr>;

} // namespace app
