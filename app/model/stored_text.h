// The stored text of one photo set, the form each set takes in the preference store.
#pragma once

#include "model/photo_model.h"

#include <QString>

namespace app::stored_text {

// Compact JSON, short escapes where JSON has them, \u00xx for the other control characters,
// every other character as itself.
QString encode(const PhotoModel& model);

// The record of one stored text: any JSON text whose value is an object that
// PhotoModel::fromJson accepts. Throws std::invalid_argument, saying why, for anything else
// (not JSON, not an object, a wrong member, nesting too deep, not valid Unicode).
PhotoModelPtr decode(const QString& text);

} // namespace app::stored_text
