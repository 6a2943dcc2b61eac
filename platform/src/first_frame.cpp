/*
 * Runs a job once, after the first paint of any widget in the window of the given widget. A
 * watcher parented to that widget filters all application events, stops filtering at the first
 * matching paint and queues the job, then deletes itself. If the widget is destroyed first, the
 * watcher and its job go with it.
 */
#include "platform/first_frame.h"

#include <QApplication>
#include <QPointer>

namespace platform {

namespace {
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget* window, std::function<void()> job)
        : QObject(window), window_(window), job_(std::move(job)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !job_ || !watched->isWidgetType() || !window_ ||
            static_cast<QWidget*>(watched)->window() != window_->window())
            return false;
        qApp->removeEventFilter(this);
        // Queued: the job runs once this paint and the frame it belongs to are done.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Moved out into a local first, so the job still runs after the watcher has been
                // queued for deletion.
                auto job = std::exchange(job_, nullptr);
                deleteLater();
                job();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QPointer<QWidget> window_;
    std::function<void()> job_;
};
} // namespace

void runAfterFirstFrame(QWidget* window, std::function<void()> job) {
    new FirstFrameWatch(window, std::move(job));
}

} // namespace platform
