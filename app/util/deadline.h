#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

// Signals that a raced task has finished; used by withDeadline.
class DeadlineRace : public QObject {
    Q_OBJECT
public:
    bool finished = false;
    std::exception_ptr error;

    void finish();

signals:
    void done();
};

namespace detail {

template<typename T>
struct RaceState {
    DeadlineRace race;
    std::optional<T> value;
};

template<>
struct RaceState<void> {
    DeadlineRace race;
};

template<typename T>
QCoro::Task<> runRace(QCoro::Task<T> task, std::shared_ptr<RaceState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            state->value = co_await task;
    } catch (...) {
        state->race.error = std::current_exception();
    }
    state->race.finish();
}

} // namespace detail

// Waits for task at most limit. Yields its value (for a void task: true), or
// nothing (false) when the limit passed first; the task then runs on unwatched.
// An exception of the task reaches the caller.
template<typename T>
auto withDeadline(QCoro::Task<T> task, std::chrono::milliseconds limit)
    -> QCoro::Task<std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>>
{
    auto state = std::make_shared<detail::RaceState<T>>();
    detail::runRace(std::move(task), state);
    if (!state->race.finished)
        co_await qCoro(&state->race, &DeadlineRace::done, limit);
    if (!state->race.finished) {
        if constexpr (std::is_void_v<T>)
            co_return false;
        else
            co_return std::nullopt;
    }
    if (state->race.error)
        std::rethrow_exception(state->race.error);
    if constexpr (std::is_void_v<T>)
        co_return true;
    else
        co_return std::move(state->value);
}
