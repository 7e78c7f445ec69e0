#pragma once

#include "util/deadline.h"

#include <QEventLoop>
#include <chrono>
#include <stdexcept>

// Runs task to its end in a nested event loop and yields its value, or
// rethrows its exception. A task still running after limit fails the test
// instead of hanging it. (QCoro's own waitFor swallows exceptions and hangs.)
template<typename T>
T awaitTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    QEventLoop loop;
    bool finished = false;
    std::exception_ptr error;
    using Raced = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;
    std::optional<Raced> outcome;
    auto run = [](QCoro::Task<Raced> raced, QEventLoop &loop, bool &finished,
                  std::exception_ptr &error, std::optional<Raced> &outcome) -> QCoro::Task<> {
        try {
            outcome = co_await raced;
        } catch (...) {
            error = std::current_exception();
        }
        finished = true;
        loop.quit();
    };
    run(withDeadline(std::move(task), limit), loop, finished, error, outcome);
    if (!finished)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (std::is_void_v<T>) {
        if (!*outcome)
            throw std::runtime_error("task did not finish in time");
    } else {
        if (!*outcome)
            throw std::runtime_error("task did not finish in time");
        return std::move(**outcome);
    }
}
