// Handing a coroutine back to the UI thread's event loop, so that an asynchronous operation never
// completes inside the call that started it.
#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include <qcoro/qcorotask.h>

namespace platform {

// Resumes handle from the event loop, after the events already posted; at once when there is no
// application object (and so no loop to come back from). Call it on the UI thread.
void resumeFromEventLoop(std::coroutine_handle<> handle);

struct ResumeLater {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const { resumeFromEventLoop(handle); }
    void await_resume() const noexcept {}
};

// co_await resumeLater(): the coroutine goes on from the event loop, after the events already
// posted. Call it on the UI thread.
inline ResumeLater resumeLater() {
    return {};
}

// The outcome of task, which completes from the event loop even when task had already ended
// inside the call that made it; a task that waited for something completes as soon as it ends.
template <typename T> QCoro::Task<T> completeLater(QCoro::Task<T> task) {
    const bool endedAtOnce = task.isReady();
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            value.emplace(co_await std::move(task));
    } catch (...) {
        failure = std::current_exception();
    }
    if (endedAtOnce)
        co_await resumeLater();
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*value);
}

} // namespace platform
