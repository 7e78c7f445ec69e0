/*
 * Runs a QCoro task to its end from synchronous test code. A wrapper coroutine awaits the task,
 * stores its value or exception, marks it finished and quits a local event loop. runTask spins
 * that loop only when the task has not finished yet.
 */
#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>
#include <type_traits>

namespace detail {

template<typename T>
QCoro::Task<> runInto(QCoro::Task<T> task, std::optional<T> &value, std::exception_ptr &error,
                      bool &finished, QEventLoop &loop) {
    try {
        // The value goes into an optional, so T does not have to be default-constructible.
        value = co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    // finished lets runTask skip exec for a task that completed before the loop ran, since the
    // quit below would already have happened by then.
    finished = true;
    loop.quit();
}

inline QCoro::Task<> runVoid(QCoro::Task<> task, std::exception_ptr &error, bool &finished,
                             QEventLoop &loop) {
    try {
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    finished = true;
    loop.quit();
}

} // namespace detail

// Runs a task to its end in a nested event loop and hands back its value,
// rethrowing its exception (QCoro::waitFor would hang on one).
template<typename T>
T runTask(QCoro::Task<T> task) {
    QEventLoop loop;
    std::exception_ptr error;
    bool finished = false;
    if constexpr (std::is_void_v<T>) {
        detail::runVoid(std::move(task), error, finished, loop);
        if (!finished)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> value;
        detail::runInto(std::move(task), value, error, finished, loop);
        if (!finished)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
        // Reached only without an exception, so value holds the result here.
        return std::move(*value);
    }
}
