#include "util/shared_preferences_utils.h"

#include "model/stored_text.h"
#include "platform/console.h"
#include "platform/event_loop.h"
#include "platform/service_registry.h"

#include <exception>

namespace app {

namespace {

platform::PlatformError missingStore() {
    return platform::PlatformError(QStringLiteral("no preference store was registered"));
}

} // namespace

QCoro::Task<std::optional<QStringList>> SharedPreferencesUtil::getPhotoList() {
    std::shared_ptr<platform::PreferenceStore> store = platform::services().preferenceStore;
    if (!store) {
        co_await platform::resumeLater();
        throw missingStore();
    }
    // The store is asked inside this call, so the read takes its place behind the writes
    // started before it.
    co_return co_await platform::completeLater(store->getStringList(kPhotoListKey));
}

QCoro::Task<PhotoModelList> SharedPreferencesUtil::loadPhotoList() {
    platform::printLine(QStringLiteral("loadPhotoList"));
    const std::optional<QStringList> texts = co_await getPhotoList();
    PhotoModelList list;
    if (!texts)
        co_return list;
    list.reserve(static_cast<std::size_t>(texts->size()));
    for (qsizetype i = 0; i < texts->size(); ++i) {
        try {
            list.push_back(stored_text::decode(texts->at(i)));
        } catch (const std::invalid_argument& error) {
            // No partial list and no repair: one damaged set fails the whole load.
            throw platform::PlatformError(
                QStringLiteral("loadPhotoList: element %1 of \"%2\" is not a photo set: %3")
                    .arg(QString::number(i), kPhotoListKey, QString::fromUtf8(error.what())));
        }
    }
    co_return list;
}

QCoro::Task<> SharedPreferencesUtil::setPhotoList(PhotoModelList list) {
    std::exception_ptr failure;
    std::optional<QCoro::Task<>> write;
    try {
        // A copy of the sets as they are now: the caller goes on changing its records while the
        // texts are made on a worker thread. The copies share the strings, so this is cheap.
        auto sets = std::make_shared<std::vector<PhotoModel>>();
        sets->reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i])
                throw platform::PlatformError(
                    QStringLiteral("set %1 of the list is missing").arg(i));
            sets->push_back(*list[i]);
        }
        std::shared_ptr<platform::PreferenceStore> store = platform::services().preferenceStore;
        if (!store)
            throw missingStore();
        std::function<QStringList()> makeTexts = [sets] {
            QStringList texts;
            texts.reserve(static_cast<qsizetype>(sets->size()));
            for (const PhotoModel& set : *sets)
                texts.append(stored_text::encode(set));
            return texts;
        };
        write.emplace(platform::completeLater(
            store->setStringListMadeBy(kPhotoListKey, std::move(makeTexts))));
    } catch (...) {
        failure = std::current_exception();
    }
    if (write) {
        try {
            co_await std::move(*write);
        } catch (...) {
            failure = std::current_exception();
        }
    } else {
        co_await platform::resumeLater();
    }
    if (!failure)
        co_return;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        // Nobody waits for a write, so the console is the only place the failure can show.
        platform::printLine(QStringLiteral("setPhotoList: the write failed: %1")
                                .arg(QString::fromUtf8(error.what())));
        throw;
    }
}

} // namespace app
