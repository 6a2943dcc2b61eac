// FakePreferenceStore: an in-memory stand-in for the platform's preference store that tests can
// script (a slow first read, failing reads and writes) and inspect (what reached the platform).
#pragma once

#include "platform/cached_preference_store.h"

#include <coroutine>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace testing {

// It behaves as the real store does (same in-memory copy, same ordering), but its "platform" is
// the map below, and everything it does completes from the event loop (posted), so
// AppHarness::settle() or a short event-loop run finishes it. make() of setStringListMadeBy runs
// on the UI thread, not on a worker thread, so tests stay deterministic. Settle before a test
// ends: an operation still pending when the store goes away ends later with an error.
class FakePreferenceStore : public platform::CachedPreferenceStore {
public:
    ~FakePreferenceStore() override;

    // What the platform holds: what the next run of the app would read. Fill it before the first
    // operation to stand for what earlier runs stored.
    std::map<QString, QStringList> platformValues;
    std::optional<QStringList> platformValue(const QString& key) const;

    // Every write that reached the platform, in the order it landed (failed ones are not here).
    std::vector<std::pair<QString, QStringList>> writes;
    // How many times the platform was read (attempts, failed ones included).
    int platformReads = 0;

    // Scripting. Reads from the platform wait from holdReads() until releaseReads(), and writes
    // likewise (a slow disk).
    void holdReads();
    void releaseReads();
    void holdWrites();
    void releaseWrites();
    // The next n reads from the platform fail.
    int failingReads = 0;
    // While set, writes reach the platform and fail there (a full disk).
    bool failWrites = false;
    // Taken one per write that reaches the platform, before failWrites is asked: true refuses
    // that write.
    std::deque<bool> refuseWrites;
    // What location() says.
    QString where;

    QString location() const override { return where; }

protected:
    QCoro::Task<Values> readFromPlatform() override;
    QCoro::Task<> writeToPlatform(QString key, QStringList value) override;
    QCoro::Task<QStringList> makeValue(std::function<QStringList()> make) override;

private:
    struct Gate {
        bool closed = false;
        std::vector<std::coroutine_handle<>> waiting;
        void open();
    };
    struct Pass {
        Gate* gate;
        bool await_ready() const noexcept { return !gate->closed; }
        void await_suspend(std::coroutine_handle<> handle) const {
            gate->waiting.push_back(handle);
        }
        void await_resume() const noexcept {}
    };

    Gate reads_;
    Gate writes_;
};

} // namespace testing
