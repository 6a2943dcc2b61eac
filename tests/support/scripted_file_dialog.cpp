/*
 * Fakes the file-open dialog: openFile records its filter group and suspends on an Answer, and
 * dispatch pairs suspended requests with scripted answers first in, first out. Each pairing is
 * completed by a queued call on the event loop. A Waiter points at the result slot inside its
 * suspended Answer, which complete or the destructor fills before resuming.
 */
#include "scripted_file_dialog.h"

#include <QMetaObject>

namespace testing {

struct ScriptedFileDialog::Answer {
    ScriptedFileDialog* dialog;
    std::optional<QString> result;

    // Never ready, so even with an answer queued the request suspends and completes later.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        dialog->waiting_.emplace_back(dialog->nextId_++, Waiter{handle, &result});
        dialog->dispatch();
    }
    std::optional<QString> await_resume() { return std::move(result); }
};

ScriptedFileDialog::ScriptedFileDialog() : context_(std::make_unique<QObject>()) {}

ScriptedFileDialog::~ScriptedFileDialog() {
    context_.reset(); // drops the posted completions; they are finished here instead
    // Waiters are collected and both maps cleared before any resume, so code that runs on resuming
    // finds no stale entries; each gets nullopt, as a cancel would.
    std::vector<Waiter> left;
    for (auto& [id, waiter] : posted_)
        left.push_back(waiter);
    for (auto& [id, waiter] : waiting_)
        left.push_back(waiter);
    posted_.clear();
    waiting_.clear();
    for (Waiter& waiter : left) {
        *waiter.result = std::nullopt;
        waiter.handle.resume();
    }
}

QCoro::Task<std::optional<QString>> ScriptedFileDialog::openFile(platform::FileFilterGroup group) {
    // Recorded before waiting, so requests() includes requests still unanswered.
    requests_.push_back(std::move(group));
    co_return co_await Answer{this, std::nullopt};
}

void ScriptedFileDialog::choose(const QString& path) {
    answer(path);
}

void ScriptedFileDialog::cancel() {
    answer(std::nullopt);
}

void ScriptedFileDialog::answer(std::optional<QString> value) {
    answers_.push_back(std::move(value));
    dispatch();
}

void ScriptedFileDialog::dispatch() {
    while (!waiting_.empty() && !answers_.empty()) {
        auto [id, waiter] = waiting_.front();
        waiting_.pop_front();
        std::optional<QString> value = std::move(answers_.front());
        answers_.pop_front();
        // Kept in posted_ until the queued call runs; destroying context_ drops that call, and the
        // destructor resumes these instead.
        posted_.emplace(id, waiter);
        // Never complete inside the request: the caller sees the answer on a later turn of the
        // event loop, as with the real dialog.
        QMetaObject::invokeMethod(
            context_.get(), [this, id = id, value] { complete(id, value); }, Qt::QueuedConnection);
    }
}

void ScriptedFileDialog::complete(std::uint64_t id, std::optional<QString> value) {
    const auto found = posted_.find(id);
    // An id already gone was finished elsewhere, so there is nothing to resume.
    if (found == posted_.end())
        return;
    const Waiter waiter = found->second;
    posted_.erase(found);
    *waiter.result = std::move(value);
    waiter.handle.resume();
}

} // namespace testing
