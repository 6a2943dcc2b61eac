/*
 * Stands in for the platform preference store, with platformValues as the platform. Each read or
 * write first awaits platform::resumeLater, then passes a Gate that holdReads or holdWrites can
 * close, and only then applies its scripted failures. Each coroutine takes the alive token before
 * its first suspension and checks it after every resumption, so work resumed after the store is
 * destroyed throws instead of touching members.
 */
#include "fake_preference_store.h"

#include "platform/event_loop.h"

#include <QCoreApplication>

namespace testing {

namespace {
void throwIfGone(const std::shared_ptr<bool>& alive) {
    if (!*alive)
        throw platform::PlatformError(QStringLiteral("the preference store was closed"));
}
} // namespace

FakePreferenceStore::~FakePreferenceStore() {
    // Reads and writes still held find the store gone and end with an error.
    reads_.open();
    writes_.open();
}

std::optional<QStringList> FakePreferenceStore::platformValue(const QString& key) const {
    const auto found = platformValues.find(key);
    if (found == platformValues.end())
        return std::nullopt;
    return found->second;
}

void FakePreferenceStore::holdReads() {
    reads_.closed = true;
}

void FakePreferenceStore::releaseReads() {
    reads_.open();
}

void FakePreferenceStore::holdWrites() {
    writes_.closed = true;
}

void FakePreferenceStore::releaseWrites() {
    writes_.open();
}

void FakePreferenceStore::Gate::open() {
    closed = false;
    // Waiters are resumed from the event loop, not here, so open() returns before any held read or
    // write runs; closed is cleared first, so a Pass met afterwards goes straight through.
    for (std::coroutine_handle<> handle : waiting)
        platform::resumeFromEventLoop(handle);
    waiting.clear();
}

QCoro::Task<platform::CachedPreferenceStore::Values> FakePreferenceStore::readFromPlatform() {
    const std::shared_ptr<bool> alive = aliveToken();
    co_await platform::resumeLater();
    throwIfGone(alive);
    co_await Pass{&reads_};
    throwIfGone(alive);
    ++platformReads;
    // Counted before the failure, so platformReads includes failed attempts; failingReads set to 2
    // makes the next two reads throw and the third succeed.
    if (failingReads > 0) {
        --failingReads;
        throw platform::PlatformError(QStringLiteral("the preferences cannot be read (scripted)"));
    }
    // A named copy: QCoro 0.8 moves from any lvalue handed to co_return, members included.
    Values copy = platformValues;
    co_return copy;
}

QCoro::Task<> FakePreferenceStore::writeToPlatform(QString key, QStringList value) {
    const std::shared_ptr<bool> alive = aliveToken();
    co_await platform::resumeLater();
    throwIfGone(alive);
    co_await Pass{&writes_};
    throwIfGone(alive);
    bool refuse = failWrites;
    // A queued refuseWrites entry decides the write even when failWrites is set: with failWrites
    // true and a front entry of false, the write lands.
    if (!refuseWrites.empty()) {
        refuse = refuseWrites.front();
        refuseWrites.pop_front();
    }
    if (refuse)
        throw platform::PlatformError(
            QStringLiteral("the preferences cannot be written (scripted)"));
    platformValues[key] = value;
    writes.emplace_back(std::move(key), std::move(value));
}

QCoro::Task<QStringList> FakePreferenceStore::makeValue(std::function<QStringList()> make) {
    // At once, on the UI thread: the store still completes later, and tests stay deterministic.
    co_return make();
}

} // namespace testing
