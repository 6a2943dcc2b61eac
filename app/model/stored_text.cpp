#include "model/stored_text.h"

#include "model/json_text.h"

#include <bit>
#include <optional>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace app::stored_text {

namespace {

// Every stored text the app writes has one shape; the common case is read and written here
// directly on the UTF-16 text, without a detour through UTF-8 and a generic JSON tree (a few
// milliseconds instead of a hundred for a thousand sets). Anything else (escapes, white space,
// other member orders, non-text elements, damaged data) goes to the full JSON parser, which
// also gives the errors.

bool needsCare(char16_t c) {
    return c < 0x20 || c == u'"' || c == u'\\' || (c & 0xF800) == 0xD800;
}

#if defined(__SSE2__)
// Where the first character that needs care lies among the eight at p; 8 when none does.
int firstCareOfEight(const char16_t* p) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i control = _mm_cmpeq_epi16(
        _mm_and_si128(chars, _mm_set1_epi16(static_cast<short>(0xFFE0))), _mm_setzero_si128());
    const __m128i quote = _mm_cmpeq_epi16(chars, _mm_set1_epi16(u'"'));
    const __m128i backslash = _mm_cmpeq_epi16(chars, _mm_set1_epi16(u'\\'));
    const __m128i surrogate =
        _mm_cmpeq_epi16(_mm_and_si128(chars, _mm_set1_epi16(static_cast<short>(0xF800))),
                        _mm_set1_epi16(static_cast<short>(0xD800)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(control, quote), _mm_or_si128(backslash, surrogate))));
    return mask ? std::countr_zero(mask) / 2 : 8;
}
#else
// Written without early exits so that the compiler checks the eight characters at once; the
// caller finds the exact place.
int firstCareOfEight(const char16_t* p) {
    unsigned found = 0;
    for (int k = 0; k < 8; ++k) {
        const char16_t c = p[k];
        found |= unsigned(c < 0x20) | unsigned(c == u'"') | unsigned(c == u'\\') |
                 unsigned((c & 0xF800) == 0xD800);
    }
    return found ? 0 : 8;
}
#endif

// Moves p past the characters that need no care. At a surrogate pair it steps over the pair;
// returns false at an unpaired surrogate.
bool skipPlain(const char16_t*& p, const char16_t* end) {
    for (;;) {
        while (end - p >= 8) {
            const int plain = firstCareOfEight(p);
            p += plain;
            if (plain < 8)
                break;
        }
        while (p != end && !needsCare(*p))
            ++p;
        if (p == end || (*p & 0xF800) != 0xD800)
            return true;
        if (*p >= 0xDC00 || end - p < 2 || (p[1] & 0xFC00) != 0xDC00)
            return false;
        p += 2;
    }
}

// Appends s as a JSON string; false when s holds an unpaired surrogate.
bool appendJsonString(QString& out, QStringView s) {
    static constexpr char16_t hex[] = u"0123456789abcdef";
    const char16_t* p = s.utf16();
    const char16_t* const end = p + s.size();
    out.append(u'"');
    for (;;) {
        const char16_t* run = p;
        if (!skipPlain(p, end))
            return false;
        out.append(QStringView(run, p - run));
        if (p == end)
            break;
        const char16_t c = *p++;
        out.append(u'\\');
        switch (c) {
        case u'"':
        case u'\\':
            out.append(QChar(c));
            break;
        case u'\b':
            out.append(u'b');
            break;
        case u'\f':
            out.append(u'f');
            break;
        case u'\n':
            out.append(u'n');
            break;
        case u'\r':
            out.append(u'r');
            break;
        case u'\t':
            out.append(u't');
            break;
        default:
            out.append(u"u00");
            out.append(QChar(hex[c >> 4]));
            out.append(QChar(hex[c & 0xF]));
            break;
        }
    }
    out.append(u'"');
    return true;
}

std::optional<QString> encodeCommonShape(const PhotoModel& model) {
    qsizetype size = 40 + model.title.size();
    for (const QString& path : model.photoPathList) {
        if (!PhotoModel::isPathText(path))
            return std::nullopt;
        size += path.size() + 3;
    }
    QString out;
    out.reserve(size);
    out.append(u"{\"title\":");
    if (!appendJsonString(out, model.title))
        return std::nullopt;
    out.append(u",\"photoPathList\":[");
    bool first = true;
    for (const QString& path : model.photoPathList) {
        if (!first)
            out.append(u',');
        first = false;
        if (!appendJsonString(out, path))
            return std::nullopt;
    }
    out.append(u"]}");
    return out;
}

bool takeLiteral(const char16_t*& p, const char16_t* end, std::u16string_view literal) {
    if (end - p < static_cast<std::ptrdiff_t>(literal.size()) ||
        std::u16string_view(p, literal.size()) != literal)
        return false;
    p += literal.size();
    return true;
}

// A string without escapes or control characters; false when the full parser must judge it.
bool takePlainString(const char16_t*& p, const char16_t* end, QString& out) {
    if (p == end || *p != u'"')
        return false;
    const char16_t* start = ++p;
    if (!skipPlain(p, end) || p == end || *p != u'"')
        return false;
    out = QString(reinterpret_cast<const QChar*>(start), p - start);
    ++p;
    return true;
}

PhotoModelPtr decodeCommonShape(QStringView text) {
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    QString title;
    if (!takeLiteral(p, end, u"{\"title\":") || !takePlainString(p, end, title) ||
        !takeLiteral(p, end, u",\"photoPathList\":["))
        return nullptr;
    QStringList paths;
    if (!takeLiteral(p, end, u"]")) {
        for (;;) {
            QString path;
            if (!takePlainString(p, end, path))
                return nullptr;
            paths.append(std::move(path));
            if (takeLiteral(p, end, u","))
                continue;
            if (takeLiteral(p, end, u"]"))
                break;
            return nullptr;
        }
    }
    if (!takeLiteral(p, end, u"}") || p != end)
        return nullptr;
    return std::make_shared<PhotoModel>(std::move(title), std::move(paths));
}

} // namespace

QString encode(const PhotoModel& model) {
    if (std::optional<QString> text = encodeCommonShape(model))
        return *std::move(text);
    return QString::fromStdString(json_text::dumpCompact(model.toJson()));
}

PhotoModelPtr decode(const QString& text) {
    if (PhotoModelPtr model = decodeCommonShape(text))
        return model;
    const nlohmann::ordered_json json = json_text::parse(text);
    if (!json.is_object())
        throw std::invalid_argument("the JSON value is not an object");
    return PhotoModel::fromJson(json);
}

} // namespace app::stored_text
