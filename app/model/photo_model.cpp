#include "model/photo_model.h"

#include "model/json_text.h"

#include <stdexcept>

namespace app {

namespace {
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

std::shared_ptr<PhotoModel> PhotoModel::fromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object())
        throw std::invalid_argument("a photo set must be a JSON object");
    const auto title = json.find("title");
    if (title == json.end() || !title->is_string())
        throw std::invalid_argument("\"title\" must be a string");
    const auto paths = json.find("photoPathList");
    if (paths == json.end() || !paths->is_array())
        throw std::invalid_argument("\"photoPathList\" must be an array");

    QStringList photoPathList;
    photoPathList.reserve(static_cast<qsizetype>(paths->size()));
    for (const auto& element : *paths) {
        if (element.is_string()) {
            QString path = fromUtf8(element.get_ref<const std::string&>());
            if (isPathText(path)) {
                photoPathList.append(std::move(path));
                continue;
            }
            // A text that begins with NUL would read as the mark of a kept element ("\u00001"
            // would be written back as the number 1), so it is kept the same way, as its JSON
            // text, and comes back as the text it was.
        }
        // Only data edited outside the app gets here. The element is kept as it is so that the
        // next write gives it back unchanged; a value built in code could nest without bound,
        // and its text is only made once that is ruled out.
        if (!json_text::nestsWithin(element, json_text::kMaxDepth))
            throw std::invalid_argument("an element of \"photoPathList\" nests too deeply");
        photoPathList.append(QChar(u'\0') + fromUtf8(json_text::dumpCompact(element)));
    }
    return std::make_shared<PhotoModel>(fromUtf8(title->get_ref<const std::string&>()),
                                        std::move(photoPathList));
}

nlohmann::ordered_json PhotoModel::toJson() const {
    nlohmann::ordered_json paths = nlohmann::ordered_json::array();
    for (const QString& entry : photoPathList) {
        if (!isPathText(entry)) {
            try {
                paths.push_back(json_text::parse(QStringView(entry).mid(1)));
                continue;
            } catch (const std::invalid_argument&) {
                // Not something fromJson made: it is written as the text it is.
            }
        }
        paths.push_back(entry.toStdString());
    }
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["title"] = title.toStdString();
    json["photoPathList"] = std::move(paths);
    return json;
}

bool PhotoModel::isPathText(const QString& entry) {
    return entry.isEmpty() || entry.front() != QChar(u'\0');
}

QString PhotoModel::displayText(const QString& entry) {
    return isPathText(entry) ? entry : entry.mid(1);
}

} // namespace app
