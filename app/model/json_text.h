// Reading JSON text that may come from outside the app: deep nesting and text that is not valid
// Unicode are refused with an error instead of exhausting the stack or being silently altered.
#pragma once

#include <QStringView>

#include <nlohmann/json.hpp>

namespace app::json_text {

// Deeper than this is never a photo set: the app writes two levels.
constexpr int kMaxDepth = 64;

// Parses one JSON text (RFC 8259, nothing around it but white space). Throws
// std::invalid_argument, saying why, when the text is not JSON, is not valid Unicode or nests
// deeper than kMaxDepth.
nlohmann::ordered_json parse(QStringView text);

// Whether value nests no deeper than maxDepth (a scalar has depth 0), found without recursion.
bool nestsWithin(const nlohmann::ordered_json& value, int maxDepth);

// Compact JSON text: no white space, short escapes where JSON has them, \u00xx for the other
// control characters, every other character as itself. value must have passed nestsWithin.
std::string dumpCompact(const nlohmann::ordered_json& value);

} // namespace app::json_text
