// ScriptedFileDialog: the file-open dialog of tests. Each request is recorded and answered from
// a queue of scripted answers (a chosen path, or a cancel) through the event loop, as the real
// dialog completes later on the UI thread.
#pragma once

#include "platform/file_dialog.h"

#include <QObject>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace testing {

class ScriptedFileDialog : public platform::FileDialog {
public:
    ScriptedFileDialog();
    // Requests still waiting complete as cancelled, so no caller is left suspended.
    ~ScriptedFileDialog() override;

    QCoro::Task<std::optional<QString>> openFile(platform::FileFilterGroup group) override;

    // Scripts the answer to the next request that has none yet: the user picks path, or
    // cancels. A request made while no answer is queued waits until one is.
    void choose(const QString& path);
    void cancel();

    // Every request made so far, in order.
    const std::vector<platform::FileFilterGroup>& requests() const { return requests_; }
    // Requests that have no answer yet.
    int pendingCount() const { return static_cast<int>(waiting_.size()); }
    // Answers not yet taken by a request.
    int queuedCount() const { return static_cast<int>(answers_.size()); }

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        std::optional<QString>* result;
    };
    struct Answer; // the awaitable of one request
    void answer(std::optional<QString> value);
    void dispatch();
    void complete(std::uint64_t id, std::optional<QString> value);

    std::vector<platform::FileFilterGroup> requests_;
    std::deque<std::optional<QString>> answers_;
    std::deque<std::pair<std::uint64_t, Waiter>> waiting_;
    // Answered, their completion posted to the event loop but not yet run.
    std::map<std::uint64_t, Waiter> posted_;
    std::uint64_t nextId_ = 0;
    std::unique_ptr<QObject> context_;
};

} // namespace testing
