#include "platform/event_loop.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace platform {

void ResumeLater::await_suspend(std::coroutine_handle<> handle) const {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        // Without an event loop there is nothing to come back from.
        handle.resume();
        return;
    }
    QMetaObject::invokeMethod(
        application, [handle] { handle.resume(); }, Qt::QueuedConnection);
}

} // namespace platform
