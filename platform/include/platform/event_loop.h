// Handing a coroutine back to the UI thread's event loop, so that an asynchronous operation never
// completes inside the call that started it.
#pragma once

#include <coroutine>

namespace platform {

struct ResumeLater {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const;
    void await_resume() const noexcept {}
};

// co_await resumeLater(): the coroutine goes on from the event loop, after the events already
// posted. Call it on the UI thread.
inline ResumeLater resumeLater() {
    return {};
}

} // namespace platform
