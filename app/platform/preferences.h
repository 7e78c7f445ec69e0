#pragma once

#include <QString>
#include <optional>

// Plain, non-secret preferences (booleans and texts under keys) in the
// platform's own store.
class Preferences {
public:
    virtual ~Preferences() = default;

    virtual std::optional<bool> boolValue(const QString &key) const = 0;
    virtual std::optional<QString> textValue(const QString &key) const = 0;
    // Each write reaches the store before it returns; false when the store
    // could not keep it.
    virtual bool setBool(const QString &key, bool value) = 0;
    virtual bool setText(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;
};
