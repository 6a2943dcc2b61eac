// libFuzzer target over the load path of the photo sets: whatever an outside editor may have left
// under "photoListKey" goes through SharedPreferencesUtil::loadPhotoList to the end, and whatever
// loads must survive a write and a second load unchanged.
//
// Input: the first byte chooses how the rest becomes texts. Bit 0 clear: the rest is split at
// every 0xFF byte (never part of UTF-8) and each piece is read as UTF-8, so broken sequences
// become U+FFFD as they would in the settings file. Bit 0 set: the rest is read as UTF-16LE and
// split at every U+FFFF, which reaches unpaired surrogates. An empty input leaves the key absent;
// the first byte alone stores an empty list.
//
// A failure is reported by abort(), which libFuzzer records as a crash with its input.
#include "fake_preference_store.h"
#include "model/stored_text.h"
#include "platform/service_registry.h"
#include "util/shared_preferences_utils.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace {
using app::PhotoModelList;
using app::SharedPreferencesUtil;
using Json = nlohmann::ordered_json;

[[noreturn]] void fail(const char* what, const QString& detail = {}) {
    std::fprintf(stderr, "fuzz_photo_store: %s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

std::optional<QStringList> textsOf(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return std::nullopt;
    QStringList texts;
    if (size == 1)
        return texts;
    if ((data[0] & 1) == 0) {
        const QByteArray rest(reinterpret_cast<const char*>(data + 1),
                              static_cast<qsizetype>(size - 1));
        for (const QByteArray& piece : rest.split('\xFF'))
            texts.append(QString::fromUtf8(piece));
    } else {
        QString units;
        for (std::size_t i = 1; i + 1 < size; i += 2)
            units.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
        texts = units.split(QChar(0xFFFF));
    }
    return texts;
}

// How deep a parsed value nests (a scalar is 0), without recursion.
int depthOf(const Json& value) {
    int deepest = 0;
    std::vector<std::pair<const Json*, int>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured())
            continue;
        deepest = std::max(deepest, depth + 1);
        for (const auto& child : *node)
            pending.emplace_back(&child, depth + 1);
    }
    return deepest;
}

// The set a stored text holds, judged straight by the JSON library: nothing when the store must
// refuse the text.
std::optional<Json> expectedSet(const QString& text) {
    // JSON has no raw control characters (the library would stop reading at a NUL).
    if (!text.isValidUtf16() || text.contains(QChar(u'\0')))
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    Json json = Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (json.is_discarded() || depthOf(json) > 64 || !json.is_object())
        return std::nullopt;
    const auto title = json.find("title");
    const auto paths = json.find("photoPathList");
    if (title == json.end() || !title->is_string() || paths == json.end() || !paths->is_array())
        return std::nullopt;
    Json set = Json::object();
    set["title"] = *title;
    set["photoPathList"] = *paths;
    return set;
}

std::shared_ptr<testing::FakePreferenceStore> freshStore(const std::optional<QStringList>& texts) {
    auto store = std::make_shared<testing::FakePreferenceStore>();
    if (texts)
        store->platformValues[SharedPreferencesUtil::kPhotoListKey] = *texts;
    platform::services().preferenceStore = store;
    return store;
}

// What became of an operation, run to its end. QCoro::waitFor would never return from one that
// throws (QCoro 0.8), so the completions are delivered here by hand; they are all posted events.
template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

template <typename T> using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <typename T> QCoro::Task<> capture(QCoro::Task<T> task, Outcome<Stored<T>>& outcome) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome.value.emplace();
        } else {
            outcome.value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    outcome.done = true;
}

template <typename T> Outcome<Stored<T>> runToEnd(QCoro::Task<T> task) {
    Outcome<Stored<T>> outcome;
    QCoro::Task<> running = capture<T>(std::move(task), outcome);
    for (int round = 0; !outcome.done; ++round) {
        if (round == 100000)
            fail("an operation never completed");
        QCoreApplication::sendPostedEvents();
    }
    return outcome;
}

// The loaded sets, or nothing and why in *why.
std::optional<PhotoModelList> load(QString* why = nullptr) {
    const auto outcome = runToEnd(SharedPreferencesUtil::loadPhotoList());
    if (outcome.value)
        return outcome.value;
    try {
        std::rethrow_exception(outcome.error);
    } catch (const platform::PlatformError& error) {
        if (!error.message().startsWith(QStringLiteral("loadPhotoList: element ")))
            fail("a load failed for another reason than a damaged element", error.message());
        if (why)
            *why = error.message();
    } catch (const std::exception& error) {
        fail("a load threw something other than PlatformError", QString::fromUtf8(error.what()));
    } catch (...) {
        fail("a load threw something that is not an exception");
    }
    return std::nullopt;
}

void save(const PhotoModelList& list) {
    if (!runToEnd(SharedPreferencesUtil::setPhotoList(list)).value)
        fail("a write into the in-memory store failed");
}

bool sameRecords(const PhotoModelList& a, const PhotoModelList& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i]->title != b[i]->title || a[i]->photoPathList != b[i]->photoPathList)
            return false;
    return true;
}

void check(const std::optional<QStringList>& texts) {
    const auto store = freshStore(texts);
    QString refusal;
    const std::optional<PhotoModelList> loaded = load(&refusal);

    // The store loads exactly what the JSON library accepts as a set, and nothing else.
    std::vector<Json> expected;
    bool allReadable = true;
    for (const QString& text : texts.value_or(QStringList())) {
        std::optional<Json> set = expectedSet(text);
        if (!set) {
            allReadable = false;
            break;
        }
        expected.push_back(*std::move(set));
    }
    if (loaded.has_value() != allReadable)
        fail(loaded ? "a damaged list loaded" : "a readable list was refused",
             texts.value_or(QStringList()).join(u'\n') + u'\n' + refusal);
    // A load never changes or repairs what is stored.
    if (!store->writes.empty() ||
        store->platformValue(SharedPreferencesUtil::kPhotoListKey) != texts)
        fail("a load changed the stored list");
    if (!loaded)
        return;
    if (loaded->size() != expected.size())
        fail("a load gave another number of sets than were stored");

    // Written back, every set holds the same title and the same elements, in compact form.
    save(*loaded);
    const std::optional<QStringList> stored =
        store->platformValue(SharedPreferencesUtil::kPhotoListKey);
    if (!stored || stored->size() != qsizetype(expected.size()))
        fail("the write stored another number of sets");
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const QString& text = stored->at(qsizetype(i));
        if (text != app::stored_text::encode(*loaded->at(i)))
            fail("the stored text is not the set's encoding", text);
        const QByteArray utf8 = text.toUtf8();
        const Json written = Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
        if (written.is_discarded() || written != expected[i])
            fail("a set came back changed", texts->at(qsizetype(i)) + u'\n' + text);
        if (QString::fromStdString(written.dump(-1, ' ', false)) != text)
            fail("the stored text is not compact JSON", text);
    }

    // And the second round gives the same records and the very same texts.
    const std::optional<PhotoModelList> reloaded = load();
    if (!reloaded || !sameRecords(*loaded, *reloaded))
        fail("what was written does not load back to the same sets");
    save(*reloaded);
    if (store->platformValue(SharedPreferencesUtil::kPhotoListKey) != stored)
        fail("a second write stored other texts");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static int argc = 1;
    static char name[] = "fuzz_photo_store";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    // "loadPhotoList" at every run would drown the fuzzer's own output.
    platform::services().consoleSink = [](const QString&) {};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check(textsOf(data, size));
    return 0;
}
