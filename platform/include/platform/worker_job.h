// runOnWorker: a job run away from the UI thread whose value, or the message of what it threw,
// comes back to the coroutine that awaits it.
#pragma once

#include "platform/platform_error.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace platform {

// Runs job on pool (Qt's global pool when null) and completes with what it returned. A job that
// throws completes with a PlatformError carrying the message; nothing of the exception itself
// crosses the threads. The job must not touch anything the UI thread may change meanwhile.
template <typename Job>
QCoro::Task<std::invoke_result_t<Job&>> runOnWorker(QThreadPool* pool, Job job) {
    using Value = std::invoke_result_t<Job&>;
    using Outcome = std::variant<Value, QString>;
    // The guarded job is named rather than written inside the co_await: GCC 12 destroys a lambda
    // made within a co_await expression twice.
    auto guarded = [job = std::move(job)]() mutable -> Outcome {
        try {
            return Outcome(std::in_place_index<0>, job());
        } catch (const PlatformError& error) {
            return Outcome(std::in_place_index<1>, error.message());
        } catch (const std::exception& error) {
            return Outcome(std::in_place_index<1>, QString::fromUtf8(error.what()));
        }
    };
    QFuture<Outcome> running =
        pool ? QtConcurrent::run(pool, std::move(guarded)) : QtConcurrent::run(std::move(guarded));
    Outcome outcome = co_await running;
    // Only values from here on: whoever started the job may be gone by the time it answers.
    if (auto* failure = std::get_if<1>(&outcome))
        throw PlatformError(*failure);
    Value value = std::get<0>(std::move(outcome));
    co_return value;
}

} // namespace platform
