// A second process for the storage tests: reads or writes the photo sets through the real
// preference store, so a test sees what reached the disk rather than its own process's cache.
//   storage_probe [--file PATH] get             "absent", or "present N" and the N stored texts
//   storage_probe [--file PATH] load            "loadPhotoList", then each set's stored text
//   storage_probe [--file PATH] save TEXT...    stores the sets these texts describe
//   storage_probe [--file PATH] fill SETS PATHS TAG
//                                               stores SETS sets of PATHS paths each, named after
//                                               TAG ("TAG 0", ...): a large write for fault tests
// Without --file it uses the user's store (native format, "snapwit"). Errors: "error: ...", exit 1.
#include "model/stored_text.h"
#include "platform/console.h"
#include "platform/service_registry.h"
#include "platform/settings_preference_store.h"
#include "util/shared_preferences_utils.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

namespace {
using app::SharedPreferencesUtil;

app::PhotoModelList generatedSets(int setCount, int pathCount, const QString& tag) {
    app::PhotoModelList sets;
    for (int s = 0; s < setCount; ++s) {
        QStringList paths;
        for (int p = 0; p < pathCount; ++p)
            paths.append(
                QStringLiteral("/home/party/写真/%1/set %2/IMG_%3.jpg").arg(tag).arg(s).arg(p));
        sets.push_back(
            std::make_shared<app::PhotoModel>(QStringLiteral("%1 %2").arg(tag).arg(s), paths));
    }
    return sets;
}

QCoro::Task<int> probe(QString mode, QStringList arguments) {
    try {
        if (mode == QLatin1String("get")) {
            const std::optional<QStringList> texts = co_await SharedPreferencesUtil::getPhotoList();
            if (!texts) {
                platform::printLine(QStringLiteral("absent"));
                co_return 0;
            }
            platform::printLine(QStringLiteral("present %1").arg(texts->size()));
            for (const QString& text : *texts)
                platform::printLine(text);
        } else if (mode == QLatin1String("load")) {
            for (const app::PhotoModelPtr& set : co_await SharedPreferencesUtil::loadPhotoList())
                platform::printLine(app::stored_text::encode(*set));
        } else if (mode == QLatin1String("save")) {
            app::PhotoModelList sets;
            for (const QString& text : arguments)
                sets.push_back(app::stored_text::decode(text));
            co_await SharedPreferencesUtil::setPhotoList(sets);
            platform::printLine(QStringLiteral("saved"));
        } else if (mode == QLatin1String("fill")) {
            co_await SharedPreferencesUtil::setPhotoList(generatedSets(
                arguments.value(0).toInt(), arguments.value(1).toInt(), arguments.value(2)));
            platform::printLine(QStringLiteral("saved"));
        } else {
            platform::printLine(QStringLiteral("error: unknown mode \"%1\"").arg(mode));
            co_return 1;
        }
    } catch (const platform::PlatformError& error) {
        platform::printLine(QStringLiteral("error: ") + error.message());
        co_return 1;
    } catch (const std::exception& error) {
        platform::printLine(QStringLiteral("error: ") + QString::fromUtf8(error.what()));
        co_return 1;
    }
    co_return 0;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    auto& registry = platform::services();
    if (arguments.value(0) == QLatin1String("--file")) {
        registry.preferenceStore =
            std::make_shared<platform::SettingsPreferenceStore>(arguments.value(1));
        arguments = arguments.mid(2);
    } else {
        registry.preferenceStore = std::make_shared<platform::SettingsPreferenceStore>();
    }
    const QString mode = arguments.value(0);
    const int exitCode = QCoro::waitFor(probe(mode, arguments.mid(1)));
    // The store waits for its writes as it goes.
    registry.reset();
    return exitCode;
}
