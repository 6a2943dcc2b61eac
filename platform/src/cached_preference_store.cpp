#include "platform/cached_preference_store.h"

#include "platform/event_loop.h"
#include "platform/worker_job.h"

#include <QCoreApplication>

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
        resumeFromEventLoop(handle);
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
    resumeFromEventLoop(next);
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
    return completeLater(read(std::move(key)));
}

QCoro::Task<std::optional<QStringList>> CachedPreferenceStore::read(QString key) {
    const std::shared_ptr<bool> alive = alive_;
    std::optional<QStringList> value;
    co_await Turn{this};
    throwIfGone(alive);
    TurnHolder turn(this, alive);
    co_await loadOnce(alive);
    if (const auto found = values_.find(key); found != values_.end())
        value = found->second;
    co_return value;
}

QCoro::Task<> CachedPreferenceStore::setStringList(QString key, QStringList value) {
    return completeLater(write(std::move(key), std::move(value), nullptr));
}

QCoro::Task<> CachedPreferenceStore::setStringListMadeBy(QString key,
                                                         std::function<QStringList()> make) {
    return completeLater(write(std::move(key), {}, std::move(make)));
}

QCoro::Task<> CachedPreferenceStore::write(QString key, QStringList value,
                                           std::function<QStringList()> make) {
    const std::shared_ptr<bool> alive = alive_;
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
    return runOnWorker(nullptr, std::move(make));
}

} // namespace platform
