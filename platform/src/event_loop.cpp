/*
 * Resumes the coroutine through a queued call on the application object, so it goes on from the
 * event loop; with no application it resumes at once.
 */
#include "platform/event_loop.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace platform {

void resumeFromEventLoop(std::coroutine_handle<> handle) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        handle.resume();
        return;
    }
    QMetaObject::invokeMethod(
        application, [handle] { handle.resume(); }, Qt::QueuedConnection);
}

} // namespace platform
