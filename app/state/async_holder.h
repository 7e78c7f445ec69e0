#pragma once

#include "state/async_value.h"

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
// overtaken by a later one drops its result.
template<typename T>
class AsyncHolder : public AsyncHolderSignals {
public:
    using AsyncHolderSignals::AsyncHolderSignals;

    const AsyncValue<T> &state() const { return _state; }

protected:
    void _setState(AsyncValue<T> state)
    {
        ++_generation;
        _state = std::move(state);
        emit changed();
    }

    // Puts the holder into loading (value kept), then data or error. Errors
    // are rethrown to the caller when rethrow is set.
    QCoro::Task<> _load(std::function<QCoro::Task<T>()> fetch, bool rethrow = false)
    {
        _setState(_state.toLoading());
        const quint64 generation = _generation;
        QPointer<AsyncHolder> self(this);
        std::exception_ptr failure;
        try {
            T value = co_await fetch();
            if (self && self->_generation == generation)
                self->_setState(AsyncValue<T>::data(std::move(value)));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && self && self->_generation == generation)
            self->_setState(AsyncValue<T>::error(failure, self->_state.value()));
        if (failure && rethrow)
            std::rethrow_exception(failure);
    }

private:
    AsyncValue<T> _state = AsyncValue<T>::loading();
    quint64 _generation = 0;
};
