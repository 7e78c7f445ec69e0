#pragma once

#include <exception>
#include <optional>
#include <utility>

// The value of an asynchronous holder: loading, data or error. While loading
// or after an error the previous value stays readable through value().
template<typename T>
class AsyncValue {
public:
    enum class Kind { loading, data, error };

    static AsyncValue loading(std::optional<T> previous = std::nullopt)
    {
        return AsyncValue(Kind::loading, std::move(previous), nullptr);
    }
    static AsyncValue data(T value) { return AsyncValue(Kind::data, std::move(value), nullptr); }
    static AsyncValue error(std::exception_ptr error, std::optional<T> previous = std::nullopt)
    {
        return AsyncValue(Kind::error, std::move(previous), std::move(error));
    }

    Kind kind() const { return _kind; }
    bool isLoading() const { return _kind == Kind::loading; }
    bool hasError() const { return _kind == Kind::error; }
    // The current value, or the previous one while loading or after an error.
    const std::optional<T> &value() const { return _value; }
    std::exception_ptr error() const { return _error; }

    // Back to loading, keeping the value readable.
    AsyncValue toLoading() const { return loading(_value); }

    bool operator==(const AsyncValue &) const = default;

private:
    AsyncValue(Kind kind, std::optional<T> value, std::exception_ptr error)
        : _kind(kind)
        , _value(std::move(value))
        , _error(std::move(error))
    {
    }

    Kind _kind;
    std::optional<T> _value;
    std::exception_ptr _error;
};
