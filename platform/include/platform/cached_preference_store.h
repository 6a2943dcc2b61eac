// CachedPreferenceStore: a preference store that answers from an in-memory copy of the
// platform's values, read once, and writes every change through behind the caller's back.
#pragma once

#include "platform/preference_store.h"

#include <coroutine>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>

namespace platform {

// Operations take effect in the order they are started: a read started after a write sees the
// value as written, even while the platform write is still under way. The copy is read from the
// platform at the first operation of a run; if that read fails, the operation fails and the next
// one tries again. A write changes the copy when its turn comes and then writes through; it
// completes when the platform has the value. When the platform refuses a write, the copy goes
// back to what the platform really holds (unless a later write of the same key is under way,
// whose outcome then decides), so nothing shows a change that the next start would not find.
// Values are copied in and out. Every operation completes from the UI thread's event loop, never
// inside the call that started it.
class CachedPreferenceStore : public PreferenceStore {
public:
    CachedPreferenceStore();
    ~CachedPreferenceStore() override;

    QCoro::Task<std::optional<QStringList>> getStringList(QString key) override;
    QCoro::Task<> setStringList(QString key, QStringList value) override;
    QCoro::Task<> setStringListMadeBy(QString key, std::function<QStringList()> make) override;

    // Whether the copy has been read from the platform yet.
    bool isLoaded() const { return loaded_; }

protected:
    using Values = std::map<QString, QStringList>;

    // Every value the platform holds. Throws PlatformError when the platform cannot be read.
    virtual QCoro::Task<Values> readFromPlatform() = 0;
    // Writes one value through. Calls come in start order and must land in that order. Throws
    // PlatformError when the platform reports a failure.
    virtual QCoro::Task<> writeToPlatform(QString key, QStringList value) = 0;
    // Runs make off the UI thread (a worker of the global pool unless overridden) and completes
    // on the UI thread with its value, or throws what it threw as PlatformError.
    virtual QCoro::Task<QStringList> makeValue(std::function<QStringList()> make);

    // False once the store is gone. A subclass's coroutine that may be resumed after that holds a
    // copy and checks it after every co_await before it touches the store.
    const std::shared_ptr<bool>& aliveToken() const { return alive_; }

private:
    struct Turn {
        CachedPreferenceStore* store;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> handle) const;
        void await_resume() const noexcept {}
    };
    // Hands the turn to the next waiting operation when it leaves scope, unless released first.
    class TurnHolder {
    public:
        TurnHolder(CachedPreferenceStore* store, std::shared_ptr<bool> alive)
            : store_(store), alive_(std::move(alive)) {}
        TurnHolder(const TurnHolder&) = delete;
        TurnHolder& operator=(const TurnHolder&) = delete;
        ~TurnHolder() { pass(); }
        void pass();

    private:
        CachedPreferenceStore* store_;
        std::shared_ptr<bool> alive_;
    };

    // The operations themselves; the public calls complete them later when they end inside
    // the call (see completeLater), while one that has waited completes at once and saves a
    // round.
    QCoro::Task<std::optional<QStringList>> read(QString key);
    QCoro::Task<> write(QString key, QStringList value, std::function<QStringList()> make);
    QCoro::Task<> loadOnce(std::shared_ptr<bool> alive);
    void passTurn();
    // The platform refused the write with this serial: the copy shows what the platform holds.
    void undoRefusedWrite(const QString& key, std::uint64_t serial);

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Values values_;
    // What the platform holds as far as this store knows: what it read, then every write that
    // landed.
    Values onPlatform_;
    // The serial of the latest write of each key that changed the copy.
    std::map<QString, std::uint64_t> latestWrite_;
    std::uint64_t writeSerial_ = 0;
    bool loaded_ = false;
    bool busy_ = false;
    std::deque<std::coroutine_handle<>> waiting_;
};

} // namespace platform
