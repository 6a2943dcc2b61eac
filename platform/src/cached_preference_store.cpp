#include "platform/cached_preference_store.h"

#include "platform/event_loop.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <variant>

#include <qcoro/qcorofuture.h>

namespace platform {

namespace {
PlatformError closedError() {
    return PlatformError(QStringLiteral("the preference store was closed"));
}

void throwIfGone(const std::shared_ptr<bool>& alive) {
    if (!*alive)
        throw closedError();
}
} // namespace

CachedPreferenceStore::CachedPreferenceStore() = default;

CachedPreferenceStore::~CachedPreferenceStore() {
    *alive_ = false;
    // Operations still waiting for their turn end with an error instead of hanging forever. They
    // are resumed from the event loop, where they find the store gone and touch nothing of it.
    if (!QCoreApplication::instance())
        return;
    for (std::coroutine_handle<> handle : waiting_)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    waiting_.clear();
}

bool CachedPreferenceStore::Turn::await_ready() const noexcept {
    if (store->busy_)
        return false;
    store->busy_ = true;
    return true;
}

void CachedPreferenceStore::Turn::await_suspend(std::coroutine_handle<> handle) const {
    store->waiting_.push_back(handle);
}

void CachedPreferenceStore::TurnHolder::pass() {
    if (store_ && *alive_)
        store_->passTurn();
    store_ = nullptr;
}

void CachedPreferenceStore::passTurn() {
    if (waiting_.empty()) {
        busy_ = false;
        return;
    }
    // The turn goes straight to the next operation (busy_ stays set), which goes on from the
    // event loop: a long queue never nests one operation inside another.
    const std::coroutine_handle<> next = waiting_.front();
    waiting_.pop_front();
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application, [next] { next.resume(); }, Qt::QueuedConnection);
    else
        next.resume();
}

QCoro::Task<> CachedPreferenceStore::loadOnce(std::shared_ptr<bool> alive) {
    if (loaded_)
        co_return;
    Values values = co_await readFromPlatform();
    throwIfGone(alive);
    values_ = values;
    onPlatform_ = std::move(values);
    loaded_ = true;
}

QCoro::Task<std::optional<QStringList>> CachedPreferenceStore::getStringList(QString key) {
    auto returned = std::make_shared<bool>(false);
    QCoro::Task<std::optional<QStringList>> task = read(std::move(key), returned);
    *returned = true;
    return task;
}

QCoro::Task<std::optional<QStringList>>
CachedPreferenceStore::read(QString key, std::shared_ptr<bool> returned) {
    const std::shared_ptr<bool> alive = alive_;
    std::optional<QStringList> value;
    std::exception_ptr failure;
    try {
        co_await Turn{this};
        throwIfGone(alive);
        TurnHolder turn(this, alive);
        co_await loadOnce(alive);
        if (const auto found = values_.find(key); found != values_.end())
            value = found->second;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*returned)
        co_await resumeLater();
    if (failure)
        std::rethrow_exception(failure);
    co_return value;
}

QCoro::Task<> CachedPreferenceStore::setStringList(QString key, QStringList value) {
    auto returned = std::make_shared<bool>(false);
    QCoro::Task<> task = write(std::move(key), std::move(value), nullptr, returned);
    *returned = true;
    return task;
}

QCoro::Task<> CachedPreferenceStore::setStringListMadeBy(QString key,
                                                         std::function<QStringList()> make) {
    auto returned = std::make_shared<bool>(false);
    QCoro::Task<> task = write(std::move(key), {}, std::move(make), returned);
    *returned = true;
    return task;
}

QCoro::Task<> CachedPreferenceStore::write(QString key, QStringList value,
                                           std::function<QStringList()> make,
                                           std::shared_ptr<bool> returned) {
    const std::shared_ptr<bool> alive = alive_;
    std::exception_ptr failure;
    try {
        co_await Turn{this};
        throwIfGone(alive);
        std::optional<QCoro::Task<>> writeThrough;
        std::uint64_t serial = 0;
        {
            TurnHolder turn(this, alive);
            co_await loadOnce(alive);
            if (make) {
                value = co_await makeValue(std::move(make));
                throwIfGone(alive);
            }
            values_[key] = value;
            serial = ++writeSerial_;
            latestWrite_[key] = serial;
            // Started while this operation still has the turn, so the platform gets the writes
            // in the order they were started.
            writeThrough.emplace(writeToPlatform(key, value));
        }
        try {
            co_await std::move(*writeThrough);
        } catch (...) {
            if (*alive)
                undoRefusedWrite(key, serial);
            throw;
        }
        if (*alive)
            onPlatform_[key] = std::move(value);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*returned)
        co_await resumeLater();
    if (failure)
        std::rethrow_exception(failure);
}

void CachedPreferenceStore::undoRefusedWrite(const QString& key, std::uint64_t serial) {
    // A later write of the key changed the copy again; its own outcome decides what it shows.
    if (latestWrite_[key] != serial)
        return;
    if (const auto held = onPlatform_.find(key); held != onPlatform_.end())
        values_[key] = held->second;
    else
        values_.erase(key);
}

QCoro::Task<QStringList> CachedPreferenceStore::makeValue(std::function<QStringList()> make) {
    using Outcome = std::variant<QStringList, QString>;
    // The job is named, not written inside the co_await: GCC 12 destroys a lambda made within a
    // co_await expression twice.
    auto job = [make = std::move(make)]() -> Outcome {
        try {
            return make();
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
    };
    QFuture<Outcome> made = QtConcurrent::run(std::move(job));
    const Outcome outcome = co_await made;
    if (const auto* failure = std::get_if<QString>(&outcome))
        throw PlatformError(*failure);
    co_return std::get<QStringList>(outcome);
}

} // namespace platform
