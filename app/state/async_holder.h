#pragma once

#include "state/async_value.h"
#include "util/generation.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>

// The changed signal of every asynchronous holder (templates cannot declare signals).
class AsyncHolderSignals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();
};

// A holder of one AsyncValue<T>. Only the newest load may publish: a load
// overtaken by a later load, or by any state set meanwhile (signing out sets
// an empty value), drops its result.
template<typename T>
class AsyncHolder : public AsyncHolderSignals {
public:
    using AsyncHolderSignals::AsyncHolderSignals;

    const AsyncValue<T> &state() const { return _state; }

protected:
    void _setState(AsyncValue<T> state)
    {
        _generation.next();
        _state = std::move(state);
        emit changed();
    }

    // Puts the holder into loading (value kept unless forget is set), then
    // data or error. Errors are rethrown to the caller when rethrow is set.
    QCoro::Task<> _load(std::function<QCoro::Task<T>()> fetch, bool rethrow = false,
                        bool forget = false)
    {
        _setState(forget ? AsyncValue<T>::loading() : _state.toLoading());
        const Generation::Token token = _generation.current();
        QPointer<AsyncHolder> self(this);
        std::exception_ptr failure;
        try {
            T value = co_await fetch();
            if (self && self->_generation.isCurrent(token))
                self->_setState(AsyncValue<T>::data(std::move(value)));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && self && self->_generation.isCurrent(token))
            self->_setState(AsyncValue<T>::error(failure, self->_state.value()));
        if (failure && rethrow)
            std::rethrow_exception(failure);
    }

    // Fetches without showing loading and publishes the value, unless a load
    // or a state came in between (it joins the round under way, so a build
    // still loading is not cancelled by it). A failure changes nothing.
    QCoro::Task<> _reloadQuietly(std::function<QCoro::Task<T>()> fetch)
    {
        const Generation::Token token = _generation.current();
        QPointer<AsyncHolder> self(this);
        try {
            T value = co_await fetch();
            if (self && self->_generation.isCurrent(token))
                self->_setState(AsyncValue<T>::data(std::move(value)));
        } catch (...) {
            // A quiet reload keeps what is shown.
        }
    }

private:
    AsyncValue<T> _state = AsyncValue<T>::loading();
    Generation _generation;
};
