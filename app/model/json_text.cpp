#include "model/json_text.h"

#include <QByteArray>
#include <stdexcept>
#include <utility>
#include <vector>

namespace app::json_text {

namespace {
// The deepest nesting of brackets outside strings, stopping early once it passes limit. The text
// need not be valid JSON: the parser judges that afterwards.
int bracketDepth(const QByteArray& utf8, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : utf8) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit)
                    return deepest;
            }
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}
} // namespace

nlohmann::ordered_json parse(QStringView text) {
    if (!text.isValidUtf16())
        throw std::invalid_argument("the text is not valid Unicode (an unpaired surrogate)");
    // The parser takes a NUL as the end of the text and would accept whatever follows it; JSON
    // allows no raw control character anywhere, so the text is refused instead.
    if (text.contains(QChar(u'\0')))
        throw std::invalid_argument("not JSON: the text holds a NUL character");
    const QByteArray utf8 = text.toUtf8();
    if (bracketDepth(utf8, kMaxDepth) > kMaxDepth)
        throw std::invalid_argument("the JSON nests deeper than " + std::to_string(kMaxDepth) +
                                    " levels");
    try {
        // The parser itself does not recurse, and the depth was bounded above, so neither
        // parsing nor destroying the value can exhaust the stack.
        return nlohmann::ordered_json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const nlohmann::ordered_json::exception& error) {
        throw std::invalid_argument(std::string("not JSON: ") + error.what());
    }
}

bool nestsWithin(const nlohmann::ordered_json& value, int maxDepth) {
    std::vector<std::pair<const nlohmann::ordered_json*, int>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured())
            continue;
        if (depth + 1 > maxDepth)
            return false;
        for (const auto& child : *node)
            pending.emplace_back(&child, depth + 1);
    }
    return true;
}

std::string dumpCompact(const nlohmann::ordered_json& value) {
    // Text that is not UTF-8 can only be put in by code; it is written with U+FFFD rather than
    // throwing halfway through a write.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace app::json_text
